// The application object: one instance at a time, the plug-in check before
// anything is shown, and the run from the first start to the tray program.
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "mainwindow/app.h"
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/services.h"
#include "platform/singleinstance.h"
#include "platform/windowbus.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "skin/skinwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace q5;
using test::WaitFor;

namespace {

const QString kProgramFolder = QStringLiteral(Q5_BIN_DIR "/");

class AppTest : public test::BuiltSkinTest
{
protected:
    AppServices Services()
    {
        AppServices services;
        services.window.folders = DataFolders{kProgramFolder, DataFolder(m_data.root())};
        services.window.fileDialogs = &m_dialogs;
        services.window.pointerSettings = &m_pointer;
        services.window.openWithDesktop = [](const QString&) { return true; };
        services.window.startDetached = [this](const QString& program, const QStringList&) {
            m_started.push_back(program);
            return true;
        };
        services.window.hookLibraryPath = QString();
        return services;
    }

    bool Prepared() const { return QFileInfo::exists(m_data.file(QStringLiteral("profile_manage.ini"))); }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    platform::ScriptedFileDialogs m_dialogs;
    RecordingPointerSettingsWriter m_pointer;
    ScriptedWarnings m_warnings;
    test::WindowShowWatch<CVELKORConfigDlg> m_watch;
    QStringList m_started;
};

TEST_F(AppTest, ASecondStartEndsAtOnceAndShowsNothing)
{
    const platform::SingleInstance first;
    ASSERT_TRUE(first.isHeld());
    // The first instance's window, which is asked to come back.
    test::MessageRecorder running;
    const platform::BusEndpoint endpoint(platform::bus::MainWindowTitle(), &running);

    AppServices services = Services();
    bool ran = false;
    services.runMainWindow = [&](CVELKORConfigDlg&) { ran = true; };
    CVELKORConfigApp app(services);
    EXPECT_EQ(app.InitInstance(), 0);

    EXPECT_FALSE(ran);
    EXPECT_EQ(m_watch.shown, 0);
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_FALSE(Prepared()) << "the first instance's data is left alone";
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(WaitFor([&] { return running.Of(platform::bus::kShowWindow).size() == 1; }));
}

TEST_F(AppTest, WithoutAMouseTheWarningIsShownAndNothingElse)
{
    CIniFile(m_data.file(QStringLiteral("profile_manage.ini")))
        .WriteInt(QStringLiteral("MOUSE_PLUG_IN"), QStringLiteral("1"), 0);
    // Only a running device host is believed.
    QObject host;
    const platform::BusEndpoint hostEndpoint(platform::bus::DeviceHostTitle(), &host);

    AppServices services = Services();
    bool ran = false;
    services.runMainWindow = [&](CVELKORConfigDlg&) { ran = true; };
    CVELKORConfigApp app(services);
    EXPECT_EQ(app.InitInstance(), 0);

    EXPECT_EQ(m_warnings.requests(), (std::vector<ScriptedWarnings::Request>{{Warning::NoMouse, 1}}));
    EXPECT_FALSE(ran);
    EXPECT_EQ(m_watch.shown, 0);
    EXPECT_TRUE(m_started.isEmpty()) << "the run ends before the tray program would start";
    EXPECT_FALSE(QFileInfo::exists(m_data.file(QStringLiteral("Profiles/Default.ini"))))
        << "an existing management file means no first-run copy";
    // The guard is let go with the run.
    EXPECT_TRUE(platform::SingleInstance().isHeld());
}

// A host that stopped left "unplugged" behind (older hosts did): with no host
// running that is stale, and the program starts.
TEST_F(AppTest, AStoredUnpluggedStateWithoutARunningHostIsStale)
{
    CIniFile(m_data.file(QStringLiteral("profile_manage.ini")))
        .WriteInt(QStringLiteral("MOUSE_PLUG_IN"), QStringLiteral("1"), 0);
    AppServices services = Services();
    bool ran = false;
    services.runMainWindow = [&](CVELKORConfigDlg&) { ran = true; };
    CVELKORConfigApp app(services);
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(m_warnings.requests().empty());
}

TEST_F(AppTest, AFirstRunPreparesTheDataRunsTheWindowAndStartsTheTray)
{
    bool heldDuringRun = false;
    bool published = false;
    // Plays the user and the other programs while the window runs modally:
    // once it is up, another program asks it to close.
    QTimer driver;
    QDeadlineTimer deadline(30000);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CVELKORConfigDlg*>(w) && w->isVisible())
                window = w;
        if (deadline.hasExpired() && window)
            static_cast<QDialog*>(window)->done(QDialog::Rejected);
        if (!window || !platform::WindowBus::Find(CVELKORConfigDlg::Title()))
            return;
        published = true;
        heldDuringRun = platform::SingleInstance().state() == platform::SingleInstance::State::HeldElsewhere;
        platform::WindowBus::Post(CVELKORConfigDlg::Title(), WM_CLOSE_AS_CANCEL);
        driver.stop();
    });
    driver.start(10);

    CVELKORConfigApp app(Services());
    EXPECT_EQ(app.InitInstance(), 0);

    EXPECT_TRUE(published);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_EQ(m_watch.shown, 1);
    EXPECT_TRUE(Prepared());
    EXPECT_TRUE(QFileInfo::exists(m_data.file(QStringLiteral("Profiles/Default.ini"))));
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_EQ(m_started, QStringList{kProgramFolder + QStringLiteral("trayicon")});
    EXPECT_FALSE(platform::WindowBus::Find(CVELKORConfigDlg::Title()));
    EXPECT_TRUE(m_pointer.values.empty()) << "closing as asked saves nothing";
}

// A copy of the built skin set with the main window's skin damaged in one way.
class DamagedSkinTest : public AppTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid());
        const QDir built(kProgramFolder + QStringLiteral("skins"));
        ASSERT_TRUE(QDir().mkpath(SkinFile(QString())));
        for (const QString& name : built.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(built.filePath(name), SkinFile(name))) << name.toStdString();
        SetSkinProgramFolder(m_program.path());
    }
    void TearDown() override { SetSkinProgramFolder(kProgramFolder); }

    QString SkinFile(const QString& name) const
    {
        return m_program.path() + QStringLiteral("/skins/") + name;
    }

    QTemporaryDir m_program;
};

TEST_F(DamagedSkinTest, ADamagedMainSkinIsNamedAndTheRunEndsWithAnError)
{
    const QString ini = SkinFile(QStringLiteral("skin_main.ini"));
    const QString picture = SkinFile(QStringLiteral("main_normal.bmp"));
    const QByteArray text = test::ReadFile(ini);
    const QByteArray bitmap = test::ReadFile(picture);
    const struct
    {
        const char* what;
        std::function<void()> damage;
        QString named;
    } cases[] = {
        {"skin file missing", [&] { QFile::remove(ini); }, ini},
        {"skin file of garbage", [&] { test::WriteFile(ini, QByteArray("\0\x01\xff garbage", 12)); }, ini},
        {"controls missing", [&] { test::WriteFile(ini, text.left(text.indexOf("[BUTTONPOS]"))); }, ini},
        {"main picture missing", [&] { QFile::remove(picture); }, picture},
        {"main picture cut short", [&] { test::WriteFile(picture, bitmap.left(40)); }, picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(ini, text);
        test::WriteFile(picture, bitmap);
        c.damage();

        AppServices services = Services();
        bool ran = false;
        services.runMainWindow = [&](CVELKORConfigDlg&) { ran = true; };
        QStringList told;
        services.showFatalError = [&](const QString& message) { told << message; };
        CVELKORConfigApp app(services);

        EXPECT_EQ(app.InitInstance(), CVELKORConfigApp::kExitDamagedSkin);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(c.named)) << told[0].toStdString();
        EXPECT_FALSE(ran);
        EXPECT_EQ(m_watch.shown, 0);
        EXPECT_TRUE(m_warnings.requests().empty());
        EXPECT_FALSE(Prepared()) << "nothing is touched before the window can be shown";
        EXPECT_TRUE(m_started.isEmpty());
    }
}

} // namespace
