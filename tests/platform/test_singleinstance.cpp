/*
 * Checks that a named lock has one holder at a time, within a process and between processes, and
 * that it comes free when its holder is destroyed or killed. The fixture supplies a runtime folder
 * for the locks, and test::Peer runs a second program that takes a lock and reports the outcome as
 * a line of text. Wait for a peer's "held" before testing the name, because the peer starts in
 * parallel with the test.
 */
#include "platform/singleinstance.h"
#include "platformtest.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace q5;
using platform::SingleInstance;
using State = SingleInstance::State;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kName = QString::fromLatin1(platform::kConfigMutexName);

class SingleInstanceTest : public ::testing::Test
{
protected:
    SingleInstanceTest() { test::EnsureApplication(); }
    test::ScopedRuntimeDir m_runtime;
};

} // namespace

TEST_F(SingleInstanceTest, SecondHolderInAnotherProcessIsRefusedUntilTheFirstEnds)
{
    test::Peer first;
    first.Start({S("lock"), kName, S("60000")});
    ASSERT_TRUE(first.WaitForLine(S("held")));

    EXPECT_EQ(SingleInstance().state(), State::HeldElsewhere);
    test::Peer second;
    second.Start({S("lock"), kName, S("60000")});
    EXPECT_EQ(second.WaitForExit(), 1);
    EXPECT_EQ(second.lines(), QStringList{S("busy")});

    // However the first one ends, the name is free again.
    first.Kill();
    // As a named object, guard holds the lock to the end of the test, which is why the third peer
    // exits with 1.
    SingleInstance guard;
    EXPECT_EQ(guard.state(), State::Held);
    test::Peer third;
    third.Start({S("lock"), kName, S("60000")});
    EXPECT_EQ(third.WaitForExit(), 1);
}

TEST_F(SingleInstanceTest, HeldForTheLifeOfTheObjectAndNotByChildren)
{
    auto guard = std::make_unique<SingleInstance>();
    ASSERT_TRUE(guard->isHeld());
    EXPECT_EQ(SingleInstance(kName).state(), State::HeldElsewhere) << "a second holder in the same process";
    EXPECT_TRUE(SingleInstance(S("another/name")).isHeld()) << "names are independent";

    // A program started while the guard is held (the tray program) must not
    // keep it after we let go.
    test::Peer child;
    // The child's own lock serves as a sign of life: once "held" arrives, it is certainly running
    // when the guard is let go.
    child.Start({S("lock"), S("child's own"), S("60000")});
    ASSERT_TRUE(child.WaitForLine(S("held")));
    guard.reset();
    EXPECT_TRUE(SingleInstance().isHeld());
}

TEST_F(SingleInstanceTest, UnsafeFolderMakesTheGuardUnavailable)
{
    const QByteArray folder = QFile::encodeName(m_runtime.path() + S("/q5-locks"));
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    test::LogCapture log;
    EXPECT_EQ(SingleInstance().state(), State::Unavailable);
    EXPECT_EQ(log.Count("q5.platform", S("refusing")), 1);
    EXPECT_EQ(SingleInstance(QString()).state(), State::Unavailable);
}
