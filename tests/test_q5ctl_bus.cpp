#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "support/xvfb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace test = q5::test;
namespace bus = q5::platform::bus;
using q5::platform::WindowBus;
using q5::platform::WindowMessageEvent;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class Q5ctlBus : public ::testing::Test
{
protected:
    Q5ctlBus() { test::EnsureApplication(); }

    // Runs q5ctl to its end, pumping our event loop meanwhile so our
    // endpoints receive.
    int Run(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
    {
        QProcess p;
        p.start(S(Q5_BIN_DIR "/q5ctl"), args);
        EXPECT_TRUE(p.waitForStarted());
        test::WaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    test::ScopedRuntimeDir m_runtime;
};

} // namespace

TEST_F(Q5ctlBus, GroupAndCloseReachTheMainWindow)
{
    QString err;
    EXPECT_EQ(Run({S("group"), S("3")}, nullptr, &err), 1);
    EXPECT_TRUE(err.contains(S("not running"))) << err.toStdString();
    EXPECT_EQ(Run({S("close")}), 1);

    test::MessageRecorder window;
    q5::platform::BusEndpoint endpoint(bus::MainWindowTitle(), &window);
    ASSERT_TRUE(endpoint.isPublished());
    EXPECT_EQ(Run({S("group"), S("3")}), 0);
    EXPECT_EQ(Run({S("close")}), 0);
    for (const char* bad : {"0", "6", "x"})
        EXPECT_EQ(Run({S("group"), S(bad)}), 2) << bad;
    ASSERT_TRUE(test::WaitFor([&] { return window.received.size() == 2; }));
    EXPECT_EQ(window.received[0], (test::ReceivedMessage{bus::kSwitchGroup, 3, 0}));
    EXPECT_EQ(window.received[1], (test::ReceivedMessage{bus::kCloseAsCancel, 0, 0}));
}

// The running program keeps the lists in memory and writes them whole: what
// q5ctl changed beside it would be lost at its next change.
TEST_F(Q5ctlBus, ListChangesWaitUntilTheConfigurationProgramIsClosed)
{
    QTemporaryDir data;
    const QByteArray manage =
        "[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=Default\n2=Game\n[CURRENT_PROFILE]\n1=Default\n";
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(S("profile_manage.ini"), manage);
    write(S("macro_manage.ini"), "[MACRO_COUNT]\n1=1\n[MACRO_LIST]\n1=Burst\n");
    ASSERT_TRUE(QDir(data.path()).mkpath(S("Profiles")));
    ASSERT_TRUE(QDir(data.path()).mkpath(S("Macros")));

    test::MessageRecorder window;
    q5::platform::BusEndpoint endpoint(bus::MainWindowTitle(), &window);
    ASSERT_TRUE(endpoint.isPublished());
    for (const QStringList& args :
         {QStringList{S("profile"), S("new"), S("Night")}, QStringList{S("profile"), S("delete"), S("Game")},
          QStringList{S("profile"), S("rename"), S("Game"), S("Arena")},
          QStringList{S("profile"), S("copy"), S("Game"), S("Copy")},
          QStringList{S("macro"), S("rename"), S("Burst"), S("Spray")},
          QStringList{S("macro"), S("delete"), S("Burst"), S("--force")}}) {
        QString err;
        EXPECT_EQ(Run(QStringList{S("--data"), data.path()} + args, nullptr, &err), 1)
            << args.join(u' ').toStdString();
        EXPECT_TRUE(err.contains(S("the configuration program is running"))) << err.toStdString();
    }
    QFile f(data.filePath(S("profile_manage.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), manage);
    EXPECT_TRUE(window.received.empty());
}

TEST_F(Q5ctlBus, AFullQueueIsBusyNotAbsent)
{
    test::MessageRecorder window;
    q5::platform::BusEndpoint endpoint(bus::MainWindowTitle(), &window);
    ASSERT_TRUE(endpoint.isPublished());
    // Nothing reads while the event loop does not run: fill the queue.
    int posted = 0;
    while (WindowBus::TryPost(bus::MainWindowTitle(), 1, 0, 0) == WindowBus::PostResult::Delivered)
        ASSERT_LT(++posted, 1000000);
    ASSERT_EQ(WindowBus::TryPost(bus::MainWindowTitle(), 1, 0, 0), WindowBus::PostResult::Busy);

    for (const QStringList& args : {QStringList{S("group"), S("2")}, QStringList{S("close")},
                                    QStringList{S("post"), bus::MainWindowTitle(), S("1")}}) {
        // Waited for without running our event loop, so the queue stays full.
        QProcess p;
        p.start(S(Q5_BIN_DIR "/q5ctl"), args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << args.join(u' ').toStdString();
        EXPECT_TRUE(err.contains(S("busy"))) << err.toStdString();
        EXPECT_FALSE(err.contains(S("not running"))) << err.toStdString();
    }
}

TEST_F(Q5ctlBus, PostSendsOneMessageToATitle)
{
    test::MessageRecorder peer;
    q5::platform::BusEndpoint endpoint(S("Some Title/with ünïcode"), &peer);
    EXPECT_EQ(Run({S("post"), S("Some Title/with ünïcode"), S("2026"), S("0x3"), S("-9")}), 0);
    EXPECT_EQ(Run({S("post"), S("Some Title/with ünïcode"), S("1246")}), 0);
    EXPECT_EQ(Run({S("post"), S("Nobody"), S("1")}), 1);
    EXPECT_EQ(Run({S("find"), S("Some Title/with ünïcode")}), 0);
    EXPECT_EQ(Run({S("find"), S("Nobody")}), 1);
    EXPECT_EQ(Run({S("post"), S("Nobody"), S("4294967296")}), 2);
    ASSERT_TRUE(test::WaitFor([&] { return peer.received.size() == 2; }));
    EXPECT_EQ(peer.received[0], (test::ReceivedMessage{2026, 3, -9}));
    EXPECT_EQ(peer.received[1], (test::ReceivedMessage{1246, 0, 0}));
}

TEST_F(Q5ctlBus, ListenPrintsWhatArrivesAndKnowsWhenToStop)
{
    QProcess listen;
    listen.start(S(Q5_BIN_DIR "/q5ctl"),
                 {S("listen"), bus::LoadingTitle(), S("--count"), S("2"), S("--timeout"), S("30")});
    ASSERT_TRUE(test::WaitFor([] { return WindowBus::Find(bus::LoadingTitle()); }));
    ASSERT_TRUE(WindowBus::Post(bus::LoadingTitle(), bus::kDeviceDone, 1, 0));
    ASSERT_TRUE(WindowBus::Post(bus::LoadingTitle(), 7, 8, -4));
    ASSERT_TRUE(listen.waitForFinished(30000));
    EXPECT_EQ(listen.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(listen.readAllStandardOutput()), S("%1 1 0\n7 8 -4\n").arg(bus::kDeviceDone));
    EXPECT_FALSE(WindowBus::Find(bus::LoadingTitle())) << "the title is gone with the listener";

    QString err;
    EXPECT_EQ(Run({S("listen"), S("Quiet"), S("--count"), S("1"), S("--timeout"), S("0")}, nullptr, &err), 1);
    EXPECT_TRUE(err.contains(S("0 of 1"))) << err.toStdString();
    EXPECT_EQ(Run({S("listen"), S("Quiet"), S("--timeout"), S("0")}), 0) << "no count: time up is success";
    EXPECT_EQ(Run({S("post"), S("T"), S("1"), S("--count"), S("1")}), 2) << "--count only applies to waiting";
}

TEST_F(Q5ctlBus, HookPrintsKeyAndButtonReports)
{
    test::XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    test::ScopedDisplay display(server.display());

    QProcess hook;
    hook.start(S(Q5_BIN_DIR "/q5ctl"), {S("hook"), S("--timeout"), S("60")});
    ASSERT_TRUE(hook.waitForStarted());
    QString out;
    // Press until the first report shows the hooks are in place, then click.
    ASSERT_TRUE(test::WaitFor([&] {
        test::RunXdotool({S("key"), S("a")});
        out += QString::fromUtf8(hook.readAllStandardOutput());
        return out.contains(S("1034 0x41 0x0\n1034 0x41 0x80\n")) || hook.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(test::RunXdotool({S("click"), S("1")}));
    ASSERT_TRUE(test::WaitFor([&] {
        out += QString::fromUtf8(hook.readAllStandardOutput());
        return out.contains(S("5121 0x202 0x0\n")) || hook.state() == QProcess::NotRunning;
    }));
    hook.terminate();
    ASSERT_TRUE(hook.waitForFinished(10000));
    EXPECT_EQ(hook.exitCode(), 0) << "interrupted without a count is a normal end";
    out += QString::fromUtf8(hook.readAllStandardOutput());
    // The hooks may come up between the first press and its release, so look
    // for a whole press and release followed by the click.
    EXPECT_TRUE(out.endsWith(S("1034 0x41 0x0\n1034 0x41 0x80\n5121 0x201 0x0\n5121 0x202 0x0\n")))
        << out.toStdString();
}
