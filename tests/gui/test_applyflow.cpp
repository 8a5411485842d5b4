// Applying settings: what gets saved, when the device host is asked, and
// what the user is told when it cannot be reached.
#include "devicelink/applyflow.h"
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"
#include "support/guiapp.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace q5;
using Outcome = CDlgLoading::Outcome;

namespace {

bool SameRecord(const SettingsRecord& a, const SettingsRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A device host on the test's private bus and data folder: the stand-in, or
// with `program` the real one.
class DeviceHostProcess
{
public:
    DeviceHostProcess(const QString& runtimeDir, const QString& dataRoot, const QStringList& extra,
                      const QString& program = QStringLiteral("devicehost"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(Q5_BIN_DIR "/") + program,
                        QStringList{QStringLiteral("--data"), dataRoot} + extra);
        EXPECT_TRUE(m_process.waitForStarted()) << "build the " << program.toStdString() << " target";
        EXPECT_TRUE(test::WaitFor([] { return platform::WindowBus::Find(CDlgLoading::HostTitle()); }));
    }
    ~DeviceHostProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

class ApplyFlowTest : public ::testing::Test
{
protected:
    ApplyFlowTest()
        : m_working(test::FullRecord()), m_baseline(m_working),
          m_flow(m_working, m_baseline, m_profileSwitched, m_pointer, DataFolder(m_data.root()),
                 [this] { return m_profileName; })
    {
        test::WriteFile(m_data.file(QStringLiteral("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Default\n[CURRENT_PROFILE]\n1=Default\n");
        m_savedTiming = CDlgLoading::DefaultTiming();
        CDlgLoading::SetDefaultTiming({20, 2000});
    }
    ~ApplyFlowTest() override { CDlgLoading::SetDefaultTiming(m_savedTiming); }

    QString ProfilePath() const { return m_data.file(QStringLiteral("Profiles/Default.ini")); }
    bool ProfileWritten() const { return QFileInfo::exists(ProfilePath()); }
    SettingsRecord SavedProfile() const
    {
        SettingsRecord r{};
        InitSettings(r);
        LoadProfile(r, m_profileName, DataFolder(m_data.root()));
        return r;
    }
    SettingsGroup& Current() { return m_working.groups[CurrentGroupIndex(m_working)]; }

    test::GuiApplicationFirst m_app; // first: the watch below needs the application
    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    SettingsRecord m_working;
    SettingsRecord m_baseline;
    bool m_profileSwitched = false;
    RecordingPointerSettingsWriter m_pointer;
    QString m_profileName = QStringLiteral("Default");
    ApplyFlow m_flow;
    ScriptedWarnings m_warnings;
    test::WindowShowWatch<CDlgLoading> m_loading; // counts without asking the flow
    CDlgLoading::Timing m_savedTiming;
};

} // namespace

TEST_F(ApplyFlowTest, NothingToSaveWritesNothingAndShowsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(SettingsRecord&)> edit;
    };
    const Case cases[] = {
        {"no change", [](SettingsRecord&) {}},
        {"a mapping name",
         [](SettingsRecord& r) { StoreFixedText(r.groups[2].MappingName, QStringLiteral("x")); }},
        {"the button count", [](SettingsRecord& r) { r.MouseButtons = 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(m_working);
        EXPECT_FALSE(m_flow.ApplySettings(nullptr));
        EXPECT_FALSE(ProfileWritten());
        EXPECT_TRUE(m_pointer.values.empty()) << "the pointer settings are left alone";
        EXPECT_EQ(m_loading.shown, 0);
        EXPECT_TRUE(m_warnings.requests().empty());
    }
}

TEST_F(ApplyFlowTest, ChangesOrAProfileSwitchAreSavedAndTheUserToldWithoutAHost)
{
    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a button", [this] { Current().buttons[4].ButtonFunc = 27; }},
        {"a button of another group", [this] { m_working.groups[0].buttons[1].ButtonFunc = 46; }},
        {"the LED colour", [this] { Current().LedColor = 0x00FF00; }},
        {"the resolution", [this] { Current().DPI = 5; }},
        {"the current group", [this] { m_working.Profile = 1; }},
        {"only the profile-switched flag", [this] { m_profileSwitched = true; }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        QFile::remove(ProfilePath());
        c.edit();

        EXPECT_TRUE(m_flow.ApplySettings(nullptr));

        ASSERT_TRUE(ProfileWritten());
        const SettingsRecord saved = SavedProfile();
        EXPECT_EQ(saved.Profile, m_working.Profile);
        EXPECT_EQ(saved.groups[0].buttons[1].ButtonFunc, m_working.groups[0].buttons[1].ButtonFunc);
        EXPECT_EQ(saved.groups[m_working.Profile].LedColor, Current().LedColor);
        EXPECT_EQ(saved.groups[m_working.Profile].buttons[4].ButtonFunc, Current().buttons[4].ButtonFunc);
        EXPECT_TRUE(SameRecord(m_baseline, m_working)) << "the baseline follows the save";
        EXPECT_FALSE(m_profileSwitched);
        EXPECT_EQ(m_loading.shown, round);
        EXPECT_EQ(m_flow.lastOutcome(), Outcome::NoHost);
        // Saved, but not on the mouse: the user hears of it every time.
        EXPECT_EQ(m_warnings.requests().size(), std::size_t(round));
        EXPECT_EQ(m_warnings.requests().back(), (ScriptedWarnings::Request{Warning::NotApplied, 1}));
        EXPECT_TRUE(m_flow.hostBehind()) << "the next apply asks the host again";
    }
    EXPECT_FALSE(m_pointer.values.empty()) << "the pointer settings were written";
}

TEST_F(ApplyFlowTest, AnsweringDeviceHostTakesTheProfileOverWithoutAWarning)
{
    DeviceHostProcess host(m_runtime.path(), m_data.root(),
                           {QStringLiteral("--answer-delay"), QStringLiteral("0")});
    Current().buttons[0].ButtonFunc = 27;
    Current().LedColor = 0x0000FF; // #FF0000

    EXPECT_TRUE(m_flow.ApplySettings(nullptr));

    EXPECT_EQ(m_flow.lastOutcome(), Outcome::Answered);
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_TRUE(SameRecord(m_baseline, m_working));
    const CIniFile state(m_data.file(QStringLiteral("device-state.ini")));
    EXPECT_EQ(state.GetInt(QStringLiteral("Device"), QStringLiteral("Group"), -1),
              CurrentGroupIndex(m_working) + 1);
    EXPECT_EQ(state.GetInt(QStringLiteral("Button1"), QStringLiteral("Function"), -1), 27);
    EXPECT_EQ(state.GetString(QStringLiteral("LED"), QStringLiteral("Color"), QString()),
              QStringLiteral("#FF0000"));
}

TEST_F(ApplyFlowTest, TheRealDeviceHostAnswersEvenWithoutAMouseAndSaysWhy)
{
    QTemporaryDir noMice;
    DeviceHostProcess host(m_runtime.path(), m_data.root(), {QStringLiteral("--input"), noMice.path()},
                           QStringLiteral("q5-mousehost"));
    Current().buttons[3].ButtonFunc = FUNC_SINGLE_KEY;

    EXPECT_TRUE(m_flow.ApplySettings(nullptr));

    EXPECT_EQ(m_flow.lastOutcome(), Outcome::Answered);
    EXPECT_TRUE(SameRecord(m_baseline, m_working));
    const CIniFile state(m_data.file(QStringLiteral("device-state.ini")));
    EXPECT_EQ(state.GetInt(QStringLiteral("Button4"), QStringLiteral("Function"), -1), FUNC_SINGLE_KEY);
    EXPECT_EQ(state.GetInt(QStringLiteral("Host"), QStringLiteral("Applied"), -1), 0);
    EXPECT_TRUE(state.GetString(QStringLiteral("Host"), QStringLiteral("Reason"))
                    .startsWith(QStringLiteral("no mouse found")));
}

TEST_F(ApplyFlowTest, SilentDeviceHostIsGivenUpOnAndTheSaveStillCounts)
{
    CDlgLoading::SetDefaultTiming({20, 200});
    DeviceHostProcess host(m_runtime.path(), m_data.root(), {QStringLiteral("--never-answer")});
    Current().LedColor = 0x00FF00;

    EXPECT_TRUE(m_flow.ApplySettings(nullptr));

    EXPECT_EQ(m_flow.lastOutcome(), Outcome::TimedOut);
    EXPECT_EQ(m_warnings.messages(), (std::vector<Warning>{Warning::NotApplied}));
    EXPECT_EQ(SavedProfile().groups[m_working.Profile].LedColor, 0x00FF00u);
    EXPECT_TRUE(SameRecord(m_baseline, m_working));
}

TEST_F(ApplyFlowTest, OwnerGetsTheFocusBack)
{
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(test::WaitFor([&] { return owner.isActiveWindow(); }));

    m_flow.SaveAndSignal(&owner);

    EXPECT_EQ(m_loading.shown, 1);
    EXPECT_TRUE(test::WaitFor([&] { return owner.isActiveWindow(); }));
}

// The ways a profile cannot be written. Tests run as root, where a folder's
// mode stops no write; a folder in the profile file's place stops any.
struct Unwritable
{
    const char* what;
    QString profileName;
    bool folderInThePlaceOfTheFile;
    Warning warning; // the cause the user is told
};

const Unwritable kUnwritable[] = {
    {"a name that is no file name", QStringLiteral("../outside"), false, Warning::SettingsNameNotAFileName},
    {"a folder where the file should be", QStringLiteral("Default"), true, Warning::SettingsNotSaved},
};

TEST_F(ApplyFlowTest, AProfileThatCannotBeWrittenIsReportedAndNothingIsSent)
{
    DeviceHostProcess host(m_runtime.path(), m_data.root(),
                           {QStringLiteral("--answer-delay"), QStringLiteral("0")});
    const SettingsRecord saved = m_baseline;
    for (const Unwritable& u : kUnwritable) {
        SCOPED_TRACE(u.what);
        ScriptedWarnings warnings;
        m_working = m_baseline = saved;
        m_profileName = u.profileName;
        if (u.folderInThePlaceOfTheFile) {
            ASSERT_TRUE(QDir().mkpath(ProfilePath()));
        }
        const int shownBefore = m_loading.shown;
        Current().buttons[4].ButtonFunc = 27;
        Current().LedColor = 0x00FF00;

        EXPECT_TRUE(m_flow.ApplySettings(nullptr));

        EXPECT_EQ(warnings.requests(), (std::vector<ScriptedWarnings::Request>{{u.warning, 1}}))
            << "the warning names the cause";
        EXPECT_FALSE(m_flow.lastSaveWritten());
        EXPECT_FALSE(m_flow.lastOutcome().has_value());
        EXPECT_EQ(m_loading.shown, shownBefore) << "the host is not asked";
        EXPECT_FALSE(QFileInfo::exists(m_data.file(QStringLiteral("device-state.ini"))));
        EXPECT_TRUE(m_pointer.values.empty()) << "the desktop keeps its settings too";
        EXPECT_TRUE(SameRecord(m_baseline, saved)) << "the buttons as well stay unsaved";
        EXPECT_NE(CompareSettings(m_baseline, m_working) & kChangeButtons, 0);

        // Asked again, the same: nothing has gone anywhere in between.
        EXPECT_TRUE(m_flow.ApplySettings(nullptr));
        EXPECT_EQ(warnings.messages(), (std::vector<Warning>{u.warning, u.warning}));
        QDir(ProfilePath()).removeRecursively();
    }
}

TEST_F(ApplyFlowTest, AFailedSaveOnCloseOrGroupSwitchKeepsEverythingUnsaved)
{
    for (const Unwritable& u : kUnwritable) {
        SCOPED_TRACE(u.what);
        m_profileName = u.profileName;
        if (u.folderInThePlaceOfTheFile) {
            ASSERT_TRUE(QDir().mkpath(ProfilePath()));
        }
        m_working = m_baseline = test::FullRecord();
        const SettingsRecord saved = m_baseline;
        Current().buttons[3].ButtonFunc = 40;

        ScriptedWarnings close;
        close.QueueAnswer(CWarningDlg::Ok);
        EXPECT_FALSE(m_flow.ConfirmCloseAndSave(nullptr)) << "the window stays open with the changes";
        EXPECT_EQ(close.messages(), (std::vector<Warning>{Warning::UnsavedChanges, u.warning}));

        ScriptedWarnings groupSwitch;
        groupSwitch.QueueAnswer(CWarningDlg::Ok);
        m_flow.ConfirmGroupSwitch(nullptr);
        EXPECT_EQ(groupSwitch.messages(), (std::vector<Warning>{Warning::UnsavedChanges, u.warning}));
        EXPECT_TRUE(SameRecord(m_baseline, saved));

        // Still asked on the next close.
        ScriptedWarnings later;
        EXPECT_TRUE(m_flow.ConfirmCloseAndSave(nullptr));
        EXPECT_EQ(later.messages(), std::vector<Warning>{Warning::UnsavedChanges});
        EXPECT_EQ(m_loading.shown, 0);
        QDir(ProfilePath()).removeRecursively();
    }
}

TEST_F(ApplyFlowTest, ApplyAgainAfterTheHostMissedItSignalsItAgain)
{
    Current().buttons[2].ButtonFunc = 27;
    EXPECT_TRUE(m_flow.ApplySettings(nullptr));
    ASSERT_EQ(m_flow.lastOutcome(), Outcome::NoHost);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NotApplied});

    // Warning 17 asks for this: the mouse is back, Apply is pressed again
    // without any new edit.
    DeviceHostProcess host(m_runtime.path(), m_data.root(),
                           {QStringLiteral("--answer-delay"), QStringLiteral("0")});
    EXPECT_TRUE(m_flow.ApplySettings(nullptr));
    EXPECT_EQ(m_loading.shown, 2) << "the loading window runs as usual";
    EXPECT_EQ(m_flow.lastOutcome(), Outcome::Answered);
    EXPECT_FALSE(m_flow.hostBehind());
    const CIniFile state(m_data.file(QStringLiteral("device-state.ini")));
    EXPECT_EQ(state.GetInt(QStringLiteral("Button3"), QStringLiteral("Function"), -1), 27);

    // Taken over: now there is nothing left to do.
    EXPECT_FALSE(m_flow.ApplySettings(nullptr));
    EXPECT_EQ(m_loading.shown, 2);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NotApplied});
}

TEST_F(ApplyFlowTest, TheOwnerMayGoWhileTheLoadingWindowRuns)
{
    CDlgLoading::SetDefaultTiming({200, 2000});
    QPointer<QWidget> owner = new QWidget;
    owner->setGeometry(100, 100, 400, 300);
    owner->show();
    // Ended from outside while the host is being asked; the loading window,
    // its child, goes with it.
    QTimer::singleShot(20, owner, [&] { delete owner.data(); });
    Current().LedColor = 0x00FF00;

    EXPECT_TRUE(m_flow.SaveAndSignal(owner));

    EXPECT_TRUE(owner.isNull());
    EXPECT_EQ(m_loading.shown, 1);
    EXPECT_EQ(m_flow.lastOutcome(), Outcome::Pending);
    // No box for a window that is gone; the save itself stands.
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_TRUE(m_flow.lastSaveWritten());
    EXPECT_TRUE(SameRecord(m_baseline, m_working));
}

TEST_F(ApplyFlowTest, CloseAsksAboutChangesAndSavesOnlyOnYes)
{
    struct Case
    {
        const char* what;
        bool change;
        std::vector<int> answers;
        std::vector<Warning> asked;
        bool saved;
    };
    const Case cases[] = {
        {"no changes", false, {}, {}, false},
        {"changes, No", true, {CWarningDlg::Cancel}, {Warning::UnsavedChanges}, false},
        {"changes, Yes", true, {CWarningDlg::Ok}, {Warning::UnsavedChanges, Warning::NotApplied}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWarnings warnings;
        for (int answer : c.answers)
            warnings.QueueAnswer(answer);
        m_working = m_baseline = test::FullRecord();
        QFile::remove(ProfilePath());
        if (c.change)
            Current().LedColor = 0x00FF00;

        EXPECT_TRUE(m_flow.ConfirmCloseAndSave(nullptr)) << "the window closes whatever the answer";

        EXPECT_EQ(warnings.messages(), c.asked);
        EXPECT_EQ(warnings.requests().empty() ? 0 : warnings.requests().front().kind, c.change ? 2 : 0);
        EXPECT_EQ(ProfileWritten(), c.saved);
        if (c.saved) {
            EXPECT_EQ(SavedProfile().groups[m_working.Profile].LedColor, 0x00FF00u);
        }
    }
}

TEST_F(ApplyFlowTest, GroupSwitchAsksOnlyAboutButtonsAndSavesTheGroupBeingLeft)
{
    struct Case
    {
        const char* what;
        int leaving; // the current group when the switch is asked for
        std::function<void(SettingsRecord&)> edit;
        std::vector<int> answers;
        std::vector<Warning> asked;
        bool saved;
    };
    const auto button = [](SettingsRecord& r) { r.groups[r.Profile].buttons[3].ButtonFunc = 40; };
    const Case cases[] = {
        {"no button change", 0, [](SettingsRecord& r) { r.groups[0].LedColor = 1; }, {}, {}, false},
        {"declined", 0, button, {CWarningDlg::Cancel}, {Warning::UnsavedChanges}, false},
        {"confirmed, leaving group 1",
         0,
         button,
         {CWarningDlg::Ok},
         {Warning::UnsavedChanges, Warning::NotApplied},
         true},
        {"confirmed, leaving group 4",
         3,
         button,
         {CWarningDlg::Ok},
         {Warning::UnsavedChanges, Warning::NotApplied},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWarnings warnings;
        for (int answer : c.answers)
            warnings.QueueAnswer(answer);
        m_working = test::FullRecord();
        m_working.Profile = static_cast<std::uint32_t>(c.leaving);
        m_baseline = m_working;
        QFile::remove(ProfilePath());
        c.edit(m_working);

        m_flow.ConfirmGroupSwitch(nullptr);

        EXPECT_EQ(warnings.messages(), c.asked);
        EXPECT_EQ(ProfileWritten(), c.saved);
        if (c.saved) {
            EXPECT_EQ(SavedProfile().groups[c.leaving].buttons[3].ButtonFunc, 40);
            EXPECT_TRUE(SameRecord(m_baseline, m_working));
        }
        // Asked or not, the button assignments no longer count as unsaved.
        for (int g = 0; g < kGroupCount; ++g)
            EXPECT_EQ(std::memcmp(m_baseline.groups[g].buttons, m_working.groups[g].buttons,
                                  sizeof m_working.groups[g].buttons),
                      0);
    }
}
