// Ending the program from outside while it waits for an answer: SIGTERM,
// SIGINT and message 1245 end the run through its clean-up whatever modal box
// is open, and nothing unsaved is saved on the way out.
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "mainwindow/app.h"
#include "platform/platformtest.h"
#include "platform/singleinstance.h"
#include "platform/windowbus.h"
#include "public/mousesettings.h"
#include "skin/bitmapbtn.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace q5;

namespace {

const QString kProgramFolder = QStringLiteral(Q5_BIN_DIR "/");

enum class Ask
{
    Sigterm,
    Sigint,
    Message1245
};

struct EndCase
{
    const char* name;
    // The button that leads to the open box: close asks about the unsaved
    // change; Apply without a device host ends in the "not applied" message.
    int command;
    Warning boxMessage;
    Ask ask;
    bool trayStarted; // only a close asked by another program starts the tray
};

class EndWithABoxOpen : public test::BuiltSkinTest, public testing::WithParamInterface<EndCase>
{
protected:
    AppServices Services()
    {
        AppServices services;
        services.window.folders = DataFolders{kProgramFolder, DataFolder(m_data.root())};
        services.window.pointerSettings = &m_pointer;
        services.window.startDetached = [this](const QString& program, const QStringList&) {
            m_started.push_back(program);
            return true;
        };
        services.window.hookLibraryPath = QString();
        return services;
    }

    static CWarningDlg* OpenBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<CWarningDlg*>(w); box && box->isVisible())
                return box;
        return nullptr;
    }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    RecordingPointerSettingsWriter m_pointer;
    QStringList m_started;
};

TEST_P(EndWithABoxOpen, EndsTheRunAndSavesNothingUnsaved)
{
    const EndCase& c = GetParam();
    Warning boxSeen{};
    std::size_t pointerWritesBeforeEnd = 0;
    QByteArray profileBeforeEnd;

    // Plays the user and the outside world while the window runs modally.
    QTimer driver;
    QDeadlineTimer deadline(30000);
    bool commanded = false;
    bool asked = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (deadline.hasExpired()) {
            driver.stop();
            ADD_FAILURE() << (asked ? "the request did not end the run" : "the box never opened");
            if (CWarningDlg* box = OpenBox())
                box->done(CWarningDlg::Cancel);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<CVELKORConfigDlg*>(w))
                    main->done(QDialog::Rejected);
            return;
        }
        CVELKORConfigDlg* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CVELKORConfigDlg*>(w); window && window->isVisible())
                main = window;
        if (!commanded) {
            if (!main || !platform::WindowBus::Find(CVELKORConfigDlg::Title()))
                return;
            commanded = true;
            main->ControlProfile(2); // an unsaved change
            // Queued: the box's loop must not run inside this timer's
            // handler, or the timer could not fire again until it ended.
            QTimer::singleShot(0, main->Control(c.command), &CBitmapBtn::click);
            return;
        }
        CWarningDlg* box = OpenBox();
        if (!box || asked)
            return;
        asked = true;
        boxSeen = box->message();
        pointerWritesBeforeEnd = m_pointer.values.size();
        profileBeforeEnd = test::ReadFile(m_data.file(QStringLiteral("Profiles/Default.ini")));
        switch (c.ask) {
        case Ask::Sigterm:
            std::raise(SIGTERM);
            break;
        case Ask::Sigint:
            std::raise(SIGINT);
            break;
        case Ask::Message1245:
            platform::WindowBus::Post(CVELKORConfigDlg::Title(), WM_CLOSE_AS_CANCEL);
            break;
        }
    });
    driver.start(10);

    CVELKORConfigApp app(Services());
    EXPECT_EQ(app.InitInstance(), 0);

    EXPECT_EQ(boxSeen, c.boxMessage);
    EXPECT_EQ(OpenBox(), nullptr);
    EXPECT_EQ(m_pointer.values.size(), pointerWritesBeforeEnd) << "nothing more is saved";
    EXPECT_EQ(test::ReadFile(m_data.file(QStringLiteral("Profiles/Default.ini"))), profileBeforeEnd);
    EXPECT_FALSE(platform::WindowBus::Find(CVELKORConfigDlg::Title())) << "the endpoint is withdrawn";
    EXPECT_TRUE(platform::SingleInstance().isHeld()) << "the guard is let go";
    EXPECT_EQ(m_started.size(), c.trayStarted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndWithABoxOpen,
    testing::Values(EndCase{"SigtermDuringTheCloseQuestion", CVELKORConfigDlg::kClose,
                            Warning::UnsavedChanges, Ask::Sigterm, false},
                    EndCase{"Message1245DuringTheCloseQuestion", CVELKORConfigDlg::kClose,
                            Warning::UnsavedChanges, Ask::Message1245, true},
                    EndCase{"SigintDuringTheMessageAfterAnApply", CVELKORConfigDlg::kApply,
                            Warning::NotApplied, Ask::Sigint, false}),
    [](const testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

} // namespace
