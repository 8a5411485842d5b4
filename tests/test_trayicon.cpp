#include "platform/busaddresses.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kTitle = q5::platform::bus::TrayTitle();

bool WaitFound(bool wanted)
{
    QDeadlineTimer deadline(10000);
    while (q5::platform::WindowBus::Find(kTitle) != wanted) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

TEST(TrayIcon, PublishesItsTitleOnceAndLeavesCleanly)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess tray;
    tray.setProcessEnvironment(env);
    tray.start(QStringLiteral(Q5_BIN_DIR "/trayicon"), {});
    ASSERT_TRUE(tray.waitForStarted());
    ASSERT_TRUE(WaitFound(true));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(Q5_BIN_DIR "/trayicon"), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << "a second tray program just leaves";
    EXPECT_EQ(tray.state(), QProcess::Running);

    // A posted close ends it cleanly.
    ASSERT_TRUE(q5::platform::WindowBus::Post(kTitle, q5::platform::bus::kClose));
    ASSERT_TRUE(tray.waitForFinished(10000));
    EXPECT_EQ(tray.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tray.exitCode(), 0);
    EXPECT_TRUE(WaitFound(false));
}
