#include "devicelink/profileswitch.h"
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "public/applinks.h"
#include "public/profilemanage.h"
#include "support/testsupport.h"
#include "tray/activeprogram.h"
#include "tray/mainwindowguard.h"
#include "tray/profilefollower.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// The active-window changes a test scripts.
class ScriptedSource : public ActiveProgramSource
{
public:
    bool Start() override { return true; }
    void Show(const QString& program)
    {
        ProcessFacts facts;
        facts.executable = program;
        emit activeProgramChanged(facts);
    }
};

// The configuration program's unsaved changes, as a test sets them.
class ScriptedGuard : public UnsavedChangesGuard
{
public:
    void Ask(Answer answer) override
    {
        ++asked;
        answer(unsaved);
    }
    void Apply()
    {
        unsaved = false;
        emit cleared();
    }
    bool unsaved = false;
    int asked = 0;
};

void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const QString kArenaGame = S("/opt/games/arena");
const QString kRacingGame = S("/opt/games/racer");
const QString kEditor = S("/usr/bin/editor");

class FollowerTest : public ::testing::Test
{
protected:
    FollowerTest()
        : folder(m_dir.root()), follower(folder, source, guard, [this](const QString& profile) {
              switched.append(profile);
              return ProfileSwitch::MakeCurrent(folder, profile).outcome;
          })
    {
        test::EnsureApplication();
        test::WriteFile(m_dir.file(S("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=3\n[PROILE_LIST]\n1=Default\n2=Arena\n3=Racing\n"
                        "[CURRENT_PROFILE]\n1=Default\n");
        // Programs that need not exist: a link keeps a missing file's path.
        AppLinks links(folder);
        EXPECT_EQ(links.Link(S("Arena"), kArenaGame), AppLinks::Outcome::Done);
        EXPECT_EQ(links.Link(S("Racing"), kRacingGame), AppLinks::Outcome::Done);
        QObject::connect(&follower, &ProfileFollower::decided, [this] { ++decisions; });
    }

    // Brings a program to the front and waits until the follower decided.
    void Front(const QString& program)
    {
        const int before = decisions;
        source.Show(program);
        ASSERT_TRUE(test::WaitFor([&] { return decisions > before; }));
    }
    QString Current() const { return CurrentProfileName(folder); }

    test::ScopedRuntimeDir m_runtime; // the switch's posts reach no real program
    test::TempDataFolder m_dir;
    DataFolder folder;
    ScriptedSource source;
    ScriptedGuard guard;
    QStringList switched;
    int decisions = 0;
    ProfileFollower follower;
};

TEST_F(FollowerTest, LinkedProgramSwitchesAndAnyOtherBringsTheDesktopProfileBack)
{
    Front(kEditor);
    EXPECT_TRUE(switched.isEmpty()) << "an unlinked program with no switch in force changes nothing";

    Front(kArenaGame);
    EXPECT_EQ(Current(), S("Arena"));
    EXPECT_EQ(follower.restoreProfile(), S("Default"));

    // From one game to the next: the desktop profile stays the one to return
    // to, not the game passed on the way.
    Front(kRacingGame);
    EXPECT_EQ(Current(), S("Racing"));
    Front(S("")); // a window without a known program counts as unlinked
    EXPECT_EQ(Current(), S("Default"));
    EXPECT_EQ(switched, (QStringList{S("Arena"), S("Racing"), S("Default")}));
    EXPECT_TRUE(follower.restoreProfile().isEmpty());
}

TEST_F(FollowerTest, WindowInFrontForLessThanTheDebounceSwitchesNothing)
{
    QElapsedTimer clock;
    clock.start();
    source.Show(kArenaGame);
    Spin(ProfileFollower::kDebounceMs / 3);
    source.Show(kEditor);
    Spin(ProfileFollower::kDebounceMs / 3);
    source.Show(kRacingGame);
    Spin(ProfileFollower::kDebounceMs / 3);
    Front(kEditor);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_EQ(decisions, 1) << "one decision, for the window that stayed";
    EXPECT_GE(clock.elapsed(), ProfileFollower::kDebounceMs);
    EXPECT_EQ(Current(), S("Default"));
}

TEST_F(FollowerTest, UnsavedChangesHoldTheSwitchUntilApplied)
{
    guard.unsaved = true;
    Front(kArenaGame);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_TRUE(follower.holding());
    EXPECT_EQ(Current(), S("Default"));

    // Applied: the held switch goes, for the program still in front.
    guard.Apply();
    EXPECT_EQ(switched, QStringList{S("Arena")});
    EXPECT_EQ(Current(), S("Arena"));

    // Unsaved again on the way back: held, and when the user is back in the
    // game by the time the changes are applied, nothing is left to do.
    guard.unsaved = true;
    Front(kEditor);
    EXPECT_TRUE(follower.holding());
    Front(kArenaGame);
    guard.Apply();
    EXPECT_EQ(switched, QStringList{S("Arena")});
    EXPECT_EQ(Current(), S("Arena"));
}

TEST_F(FollowerTest, ProfileTheUserChoseMeanwhileStays)
{
    Front(kArenaGame);
    ASSERT_EQ(Current(), S("Arena"));
    // The user picks Racing in the profile menu while the game is in front.
    ASSERT_EQ(ProfileSwitch::MakeCurrent(folder, S("Racing")).outcome, ProfileSwitch::Outcome::Done);
    Front(kEditor);
    EXPECT_EQ(Current(), S("Racing"));
    EXPECT_TRUE(follower.restoreProfile().isEmpty());
}

TEST_F(FollowerTest, NothingSwitchesWhenTurnedOffOrTheProfileIsGone)
{
    ASSERT_TRUE(AppLinks(folder).SetFollowProgramInFront(false));
    Front(kArenaGame);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_EQ(guard.asked, 0);

    ASSERT_TRUE(AppLinks(folder).SetFollowProgramInFront(true));
    // A link left to a profile the list no longer holds (edited by hand).
    ASSERT_EQ(AppLinks(folder).Link(S("Gone"), kArenaGame), AppLinks::Outcome::Done);
    Front(kEditor);
    Front(kArenaGame);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_EQ(Current(), S("Default"));
}

// Fills the queue of the endpoint that holds `title` until a post fails, the
// way a frozen or stopped program's queue fills; the number posted.
int FillQueue(const QString& title)
{
    int posted = 0;
    while (posted < 10000 && platform::WindowBus::TryPost(title, platform::bus::kSwitchGroup, 1) ==
                                 platform::WindowBus::PostResult::Delivered)
        ++posted;
    return posted;
}

// The real guard against a configuration program that takes no messages: a
// question that cannot be posted means "wait", never "nothing to lose"; it
// is asked again until delivered, and the answer releases the switch.
TEST(MainWindowGuardTest, AProgramThatTakesNoMessagesHoldsTheSwitchUntilItAnswers)
{
    test::EnsureApplication();
    test::ScopedRuntimeDir runtime;
    MainWindowGuard guard;
    test::MessageRecorder program;
    program.onMessage = [](const test::ReceivedMessage& m) {
        if (m.message == platform::bus::kQueryUnsaved && m.wParam == platform::bus::kAnswerToTray)
            platform::WindowBus::Post(platform::bus::TrayTitle(), platform::bus::kUnsavedState, 0);
    };
    auto window = std::make_unique<platform::BusEndpoint>(platform::bus::MainWindowTitle(), &program);
    test::MessageRecorder trayTarget;
    trayTarget.onMessage = [&guard](const test::ReceivedMessage& m) {
        if (m.message == platform::bus::kUnsavedState)
            guard.OnUnsavedState(m.wParam != 0);
    };
    platform::BusEndpoint tray(platform::bus::TrayTitle(), &trayTarget);
    ASSERT_TRUE(window->isPublished() && tray.isPublished());
    int cleared = 0;
    QObject::connect(&guard, &UnsavedChangesGuard::cleared, [&] { ++cleared; });

    ASSERT_LT(FillQueue(platform::bus::MainWindowTitle()), 10000);
    std::optional<bool> answer;
    guard.Ask([&](bool unsaved) { answer = unsaved; });
    ASSERT_TRUE(answer.has_value()) << "a question that cannot be posted is answered at once";
    EXPECT_TRUE(*answer);
    EXPECT_EQ(cleared, 0);

    // The program reads its queue again; the question, asked anew, is
    // answered "nothing unsaved", and the held switch may go.
    ASSERT_TRUE(test::WaitFor([&] { return cleared > 0; }, 10000));
    EXPECT_EQ(program.Of(platform::bus::kQueryUnsaved).size(), 1u);

    // No program at all: nothing to lose.
    std::optional<bool> absent;
    window.reset();
    guard.Ask([&](bool unsaved) { absent = unsaved; });
    ASSERT_TRUE(absent.has_value());
    EXPECT_FALSE(*absent);
}

// The real guard against a configuration program that takes the question
// but never answers, then crashes: after the answer timeout it counts as
// holding changes (a late switch costs less than lost work), and its death
// releases the held switch without any answer.
TEST(MainWindowGuardTest, AProgramThatNeverAnswersHoldsTheSwitchUntilItDies)
{
    test::EnsureApplication();
    test::ScopedRuntimeDir runtime;
    test::LogCapture log;
    test::Peer program;
    program.Start({S("publish"), platform::bus::MainWindowTitle(), S("0"), S("60000")});
    ASSERT_TRUE(program.WaitForLine(S("published")));
    MainWindowGuard guard;
    int cleared = 0;
    QObject::connect(&guard, &UnsavedChangesGuard::cleared, [&] { ++cleared; });

    std::optional<bool> answer;
    QElapsedTimer asked;
    asked.start();
    guard.Ask([&](bool unsaved) { answer = unsaved; });
    EXPECT_FALSE(answer.has_value()) << "a delivered question waits for its answer";
    ASSERT_TRUE(test::WaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(*answer) << "silence is taken for unsaved changes";
    EXPECT_GE(asked.elapsed(), MainWindowGuard::kAnswerTimeoutMs - 50) << "not before the timeout";
    EXPECT_EQ(log.Count("q5.tray.guard", S("did not say whether it has unsaved changes")), 1);
    EXPECT_TRUE(program.WaitForLine(
        S("message %1 %2 0").arg(platform::bus::kQueryUnsaved).arg(platform::bus::kAnswerToTray)));

    test::WaitFor([] { return false; }, 2 * MainWindowGuard::kWatchMs);
    EXPECT_EQ(cleared, 0) << "a program that still runs keeps the switch held";
    program.Kill();
    ASSERT_TRUE(test::WaitFor([&] { return cleared > 0; }, 10000)) << "a crashed program holds nothing";
    EXPECT_EQ(cleared, 1);
}

// A switch whose reload message cannot reach the running program is not
// made: the window would show one profile while the mouse had another.
TEST(ProfileSwitchTest, NoSwitchWhileTheProgramTakesNoMessages)
{
    test::EnsureApplication();
    test::ScopedRuntimeDir runtime;
    test::TempDataFolder dir;
    const DataFolder folder(dir.root());
    test::WriteFile(dir.file(S("profile_manage.ini")),
                    "[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=Default\n2=Arena\n[CURRENT_PROFILE]\n1=Default\n");
    test::MessageRecorder program;
    platform::BusEndpoint window(platform::bus::MainWindowTitle(), &program);
    test::MessageRecorder host;
    platform::BusEndpoint hostEndpoint(platform::bus::DeviceHostTitle(), &host);
    ASSERT_LT(FillQueue(platform::bus::MainWindowTitle()), 10000);

    const ProfileSwitch busy = ProfileSwitch::MakeCurrent(folder, S("Arena"));
    EXPECT_EQ(busy.outcome, ProfileSwitch::Outcome::ProgramBusy);
    EXPECT_EQ(CurrentProfileName(folder), S("Default"));
    test::WaitFor([] { return false; }, 300);
    EXPECT_TRUE(host.received.empty()) << "the device host is not asked";

    const ProfileSwitch done = ProfileSwitch::MakeCurrent(folder, S("Arena"));
    EXPECT_EQ(done.outcome, ProfileSwitch::Outcome::Done);
    EXPECT_TRUE(done.programTold);
    EXPECT_EQ(CurrentProfileName(folder), S("Arena"));
}

} // namespace
