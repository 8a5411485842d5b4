/*
 * Exercises message maps, window timers, the window bus, the platform services and the termination
 * handling against the real event loop. Posted messages, timer ticks, bus datagrams and signal
 * requests arrive only while that loop runs, so the tests trigger something, check what must not
 * have happened yet, and then wait for the result with WaitFor. Callbacks write into locals of the
 * test, so whatever can still call them has to be stopped or cleared before the test returns. The
 * exit tests run their code in child processes.
 */
#include "platform/messagemap.h"
#include "platform/services.h"
#include "platform/termination.h"
#include "platform/windowbus.h"
#include "platform/windowtimer.h"
#include "platformtest.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <unistd.h>

using namespace q5;
using namespace q5::platform;
using test::ReceivedMessage;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Records what its message map delivers. Each handler stores its own fixed number instead of a
// received one, so a map entry leading to the wrong handler shows up in `handled`.
class MenuWindow : public QObject
{
public:
    std::vector<ReceivedMessage> handled;
    int otherEvents = 0;

protected:
    bool event(QEvent* e) override
    {
        // The result of Dispatch is returned as it is; through it SendWindowMessage can report
        // false for a number that is not in the map.
        if (e->type() == WindowMessageEvent::EventType())
            return Map().Dispatch(this, e);
        if (e->type() == QEvent::User)
            ++otherEvents;
        return QObject::event(e);
    }

private:
    void OnMenuChoice(WParam w, LParam l) { handled.push_back({1281, w, l}); }
    void OnGroup(WParam w, LParam l) { handled.push_back({1249, w, l}); }

    static const MessageMap<MenuWindow>& Map()
    {
        // Built at the first dispatch and shared by all windows of the class; being inside the
        // class, it may name the private handlers.
        static const MessageMap<MenuWindow> map = {
            {1281, &MenuWindow::OnMenuChoice},
            {1249, &MenuWindow::OnGroup},
        };
        return map;
    }
};

} // namespace

TEST(MessageMap, DispatchesMappedMessagesAndPassesOnTheRest)
{
    test::EnsureApplication();
    MenuWindow window;
    // The wParam is 3 * 65536 + 2 = 196610, so a value cut to 16 bits would arrive as 2 and fail
    // the comparison below.
    EXPECT_TRUE(SendWindowMessage(&window, 1281, (3u << 16) | 2, 9));
    EXPECT_FALSE(SendWindowMessage(&window, 9536, 1, 1)) << "not in the map: not handled";
    // The negative lParam checks that the sign survives posting.
    PostWindowMessage(&window, 1249, 4, -1);
    PostWindowMessage(&window, 13312);
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&window, &other);

    EXPECT_EQ(window.handled.size(), 1u) << "posted messages wait for the event loop";
    ASSERT_TRUE(test::WaitFor([&] { return window.handled.size() == 2; }));
    EXPECT_EQ(window.handled, (std::vector<ReceivedMessage>{{1281, (3u << 16) | 2, 9}, {1249, 4, -1}}));
    EXPECT_EQ(window.otherEvents, 1) << "other events reach the class's own handling";

    EXPECT_FALSE(SendWindowMessage(nullptr, 1281)) << "no window, no crash";
    PostWindowMessage(nullptr, 1281);
}

TEST(WindowTimers, FireWithTheirOwnNumbersUntilKilled)
{
    test::EnsureApplication();
    std::map<WindowTimers::TimerId, int> ticks;
    WindowTimers* timers = nullptr;
    WindowTimers owner([&](WindowTimers::TimerId id) {
        ++ticks[id];
        // The slide stops itself from its own tick, as the panel does.
        if (id == 1 && ticks[id] == 3) {
            EXPECT_TRUE(timers->KillTimer(1));
        }
    });
    // Set before the first SetTimer, so the callback has a target by the time a tick reaches
    // KillTimer.
    timers = &owner;
    owner.SetTimer(1, 1);
    owner.SetTimer(10001, 1);
    // Setting a running number again restarts it instead of adding a second
    // timer, so one kill stops it for good.
    owner.SetTimer(7, 1);
    owner.SetTimer(7, 1);
    EXPECT_TRUE(owner.IsActive(7));
    ASSERT_TRUE(test::WaitFor([&] { return ticks[7] >= 2; }));
    EXPECT_TRUE(owner.KillTimer(7));
    EXPECT_FALSE(owner.KillTimer(7));
    EXPECT_FALSE(owner.IsActive(7));
    // Kept for comparison at the end: a second timer left running under number 7 would push the
    // count past it.
    const int sevenAtKill = ticks[7];

    // Timer 10001 serves as the clock. Timer 1 stops at 3 ticks, so the wait lasts until 10001 has
    // at least 8, which gives a stray tick of 1 or 7 time to show up.
    ASSERT_TRUE(test::WaitFor([&] { return ticks[10001] >= ticks[1] + 5 && !owner.IsActive(1); }));
    EXPECT_EQ(ticks[1], 3);
    EXPECT_EQ(ticks[7], sevenAtKill);
    EXPECT_EQ(ticks.size(), 3u) << "no number the program did not set";
}

TEST(WindowTimers, PeriodsBelowTenMillisecondsRunAtTen)
{
    test::EnsureApplication();
    int ticks = 0;
    WindowTimers owner([&](WindowTimers::TimerId) { ++ticks; });
    QElapsedTimer clock;
    // Started before the timer, so the whole first period is counted. With a minimum of 10 the
    // bound below is 5 * 10 - 2 = 48 ms, which leaves 2 ms of slack.
    clock.start();
    owner.SetTimer(101, 1);
    ASSERT_TRUE(test::WaitFor([&] { return ticks >= 5; }));
    // Five ticks at the raised period cannot come sooner than 50 ms; at the
    // asked-for 1 ms they would come in about 5.
    EXPECT_GE(clock.elapsed(), 5 * WindowTimers::kMinimumPeriodMs - 2);
}

TEST(PlatformServices, StartsProgramsWithTheirArgumentsAsGiven)
{
    test::EnsureApplication();
    test::ScopedRuntimeDir runtime;
    // Would do something else entirely if a shell saw it.
    const QString title = S("Q5 a;touch x`id`$(id)'q'\"");
    test::MessageRecorder window;
    BusEndpoint endpoint(title, &window);
    ASSERT_TRUE(endpoint.isPublished());

    // The message arrives only if the title reached the peer unchanged, because the peer finds the
    // endpoint by that title.
    ASSERT_TRUE(StartDetached(test::Peer::Program(), {S("post"), title, S("1245"), S("7"), S("-7")}));
    ASSERT_TRUE(test::WaitFor([&] { return !window.received.empty(); }));
    EXPECT_EQ(window.received, (std::vector<ReceivedMessage>{{1245, 7, -7}}));
    // A shell would have run the `touch x` inside the title and left this file behind.
    EXPECT_FALSE(QFileInfo::exists(S("x")));

    EXPECT_FALSE(StartDetached(S("/no/such/program"), {}));
    EXPECT_FALSE(StartDetached(QString(), {}));
}

TEST(PlatformServices, ProgramFolderClockAndSharedLibraries)
{
    // Canonical paths make the trailing slash and any symbolic links irrelevant to the comparison.
    EXPECT_EQ(QFileInfo(ProgramFolder()).canonicalFilePath(),
              QFileInfo(S(Q5_TEST_HELPER_DIR)).canonicalFilePath());
    EXPECT_TRUE(ProgramFolder().endsWith(u'/'));
    const std::uint64_t before = MonotonicMilliseconds();
    // Two readings can fall within the same millisecond, so equal values are accepted.
    EXPECT_LE(before, MonotonicMilliseconds());

    SharedLibrary libc(S("libc.so.6"));
    ASSERT_TRUE(libc.isLoaded()) << libc.errorString().toStdString();
    const auto getPid = libc.Resolve<pid_t (*)()>("getpid");
    ASSERT_NE(getPid, nullptr);
    // Calling the resolved pointer shows that it is the real function, not merely some non-null
    // address.
    EXPECT_EQ(getPid(), ::getpid());
    EXPECT_EQ(libc.Resolve("no_such_export"), nullptr);

    SharedLibrary missing(S("/no/such/libKBHook.so"));
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_FALSE(missing.errorString().isEmpty());
    // Resolving from a library that failed to load must give null, so callers can test the pointer
    // alone.
    EXPECT_EQ(missing.Resolve("installhook"), nullptr);
}

TEST(PlatformServices, ScriptedFileDialogsAnswerInOrderThenCancel)
{
    ScriptedFileDialogs dialogs;
    dialogs.QueueAnswer(S("/home/u/group.map"));
    // A null string queued as an answer plays the user cancelling; the third call below gets the
    // same result with nothing left in the queue.
    dialogs.QueueAnswer(QString());
    FileDialogs& d = dialogs;
    EXPECT_EQ(d.OpenFile(S("Import"), S("/home/u"), S("Mapping files (*.map)")), S("/home/u/group.map"));
    EXPECT_EQ(d.SaveFile(S("Export"), S("/home/u/x.map"), S("Mapping files (*.map)")), QString()) << "cancel";
    EXPECT_EQ(d.OpenFile(S("Again"), QString(), QString()), QString()) << "script exhausted";
    // Cancelled and unanswered calls are recorded too, hence three requests for two queued
    // answers.
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[1].kind, ScriptedFileDialogs::Request::Kind::Save);
    EXPECT_EQ(dialogs.requests()[1].startPath, S("/home/u/x.map"));
    EXPECT_EQ(dialogs.requests()[2].caption, S("Again"));
}

TEST(Termination, SignalsReachTheApplicationThreadAndTheHandlerKeepsErrno)
{
    test::EnsureApplication();
    int requests = 0;
    OnTerminationSignals([&] { ++requests; });

    ASSERT_EQ(std::raise(SIGTERM), 0);
    // raise() returns only after the handler has run in this thread, so a callback made directly
    // from the handler would already have counted here.
    EXPECT_EQ(requests, 0) << "never inside the handler";
    ASSERT_TRUE(test::WaitFor([&] { return requests == 1; }));
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_TRUE(test::WaitFor([&] { return requests == 2; }));

    // With the event loop held, the handler's pipe fills up and its write
    // fails; the interrupted code must still find its own errno.
    for (int i = 0; i < 70000; ++i)
        std::raise(SIGTERM);
    // Even at one byte per signal, 70000 exceed the usual Linux pipe capacity of 65536 bytes. The
    // failing write sets errno, and three different starting values, 0 among them, show that it is
    // put back rather than set to something fixed.
    for (const int saved : {ERANGE, ENOENT, 0}) {
        errno = saved;
        std::raise(SIGTERM);
        EXPECT_EQ(errno, saved);
    }
    // One more request than the two before is enough; signals whose write failed cannot each
    // produce their own.
    ASSERT_TRUE(test::WaitFor([&] { return requests >= 3; }));
    // The callback refers to the local `requests`, so it has to be removed before the test
    // returns.
    OnTerminationSignals({});
}

TEST(Termination, ExitFromInsideTheRunEndsAtOnceWithALogLine)
{
    // In this style the child starts the test program afresh instead of continuing from a bare
    // fork, which matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Status 1 instead of the requested 3 proves that the guard stepped in; the text is looked for
    // in the child's standard error.
    EXPECT_EXIT(
        {
            const UnexpectedExitGuard guard;
            std::exit(3);
        },
        testing::ExitedWithCode(1), "ended from inside a library");
    // The inner braces destroy the guard before exit(3), so the status passes through; the empty
    // pattern accepts any error output.
    EXPECT_EXIT(
        {
            {
                const UnexpectedExitGuard guard;
            }
            std::exit(3);
        },
        testing::ExitedWithCode(3), "")
        << "after the run, exit() is the program's own again";
}
