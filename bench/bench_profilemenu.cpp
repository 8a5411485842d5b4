// The profile menu with 200 stored profiles, offscreen, with the built skin
// set: opening it from the main window's profile button until it is painted,
// and switching profile from the click on an entry until the main window has
// loaded the profile and painted itself. Both are meant to stay under 30 ms.
#include "mainwindow/velkorconfigdlg.h"
#include "platform/services.h"
#include "profiles/profilemenu.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "skin/skinwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace q5;

namespace {

constexpr int kProfiles = 200;
const QString kProgramFolder = QStringLiteral(Q5_BIN_DIR "/");

QString NameOf(int i)
{
    return QStringLiteral("Profile %1").arg(i + 1, 3, 10, QLatin1Char('0'));
}

// A data folder of 200 copies of the factory profile, the first current.
class Setup
{
public:
    Setup()
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        const DataFolder data(m_data.path());
        QDir().mkpath(data.profilesDir());
        QDir().mkpath(data.macrosDir());
        const QString factory = kProgramFolder + QStringLiteral("config.ini");
        CIniFile manage(data.profileManagePath());
        manage.Edit([&](IniDocument& doc) {
            doc.WriteInt(QStringLiteral("PROILE_COUNT"), QStringLiteral("1"), kProfiles);
            for (int i = 0; i < kProfiles; ++i)
                doc.WriteString(QStringLiteral("PROILE_LIST"), QString::number(i + 1), NameOf(i));
            doc.WriteString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"), NameOf(0));
            doc.WriteInt(QStringLiteral("MOUSE_PLUG_IN"), QStringLiteral("1"), 1);
            return true;
        });
        for (int i = 0; i < kProfiles; ++i)
            QFile::copy(factory, *data.profilePath(NameOf(i)));

        SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
        MainWindowServices services;
        services.folders = DataFolders{kProgramFolder, data};
        services.fileDialogs = &m_dialogs;
        services.pointerSettings = &m_pointer;
        services.openWithDesktop = [](const QString&) { return true; };
        services.startDetached = [](const QString&, const QStringList&) { return true; };
        services.hookLibraryPath = QString();
        window = std::make_unique<CVELKORConfigDlg>(services);
        if (!window->OnInitDialog())
            std::fprintf(stderr, "the main window did not start\n");
        window->show();
        QCoreApplication::processEvents();
    }

    ~Setup() { window.reset(); }

    CBitmapBtn* ProfileButton() const { return window->Control(CVELKORConfigDlg::kProfile); }

    void CloseMenu()
    {
        if (window->ProfileMenu())
            ProfileButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CVELKORConfigDlg> window;

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_data;
    platform::ScriptedFileDialogs m_dialogs;
    NullPointerSettingsWriter m_pointer;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void Click(QWidget* target, QPoint pos)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}

void BM_OpenProfileMenu(benchmark::State& state)
{
    Setup& setup = TheSetup();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        setup.ProfileButton()->click();
        CProfileMenu* menu = setup.window->ProfileMenu();
        menu->repaint();
        const qint64 ns = timer.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        if (menu->List()->count() != kProfiles)
            state.SkipWithError("the menu does not list every profile");
        setup.CloseMenu();
    }
}

void BM_SwitchProfile(benchmark::State& state)
{
    Setup& setup = TheSetup();
    int next = 1;
    for (auto _ : state) {
        setup.ProfileButton()->click();
        CProfileMenu* menu = setup.window->ProfileMenu();
        menu->repaint();
        const QString target = NameOf(next);

        QElapsedTimer timer;
        timer.start();
        Click(menu->List()->viewport(), QPoint(40, CListBoxEx::kEntryHeight * next + 7));
        while (setup.window->ProfileName() != target)
            QCoreApplication::processEvents();
        setup.window->repaint();
        const qint64 ns = timer.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);

        setup.CloseMenu();
        next = next == 1 ? 2 : 1;
    }
}

} // namespace

BENCHMARK(BM_OpenProfileMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SwitchProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TheSetup().window.reset();
    benchmark::Shutdown();
    return 0;
}
