#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "support/xvfb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <utility>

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

// Started with the session, the tray program may come before the panel that
// holds the tray: its icon follows once a tray appears. The tray here is a
// window of the test's own that takes the tray's selection, as a panel does.
TEST(TrayIcon, ShowsItsIconWhenATrayAppearsAfterItStarted)
{
    q5::test::XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), server.display());
    // No session bus: the icon can only go to an X tray.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));

    QProcess tray;
    tray.setProcessEnvironment(env);
    tray.start(QStringLiteral(Q5_BIN_DIR "/trayicon"), {});
    ASSERT_TRUE(tray.waitForStarted());
    ASSERT_TRUE(WaitFound(true));
    QByteArray said;
    const auto waitSaid = [&](const char* text) {
        QDeadlineTimer deadline(15000);
        while (!said.contains(text) && !deadline.hasExpired()) {
            tray.waitForReadyRead(100);
            said += tray.readAllStandardError();
        }
        return said.contains(text);
    };
    EXPECT_TRUE(waitSaid("no system tray on this desktop yet")) << said.toStdString();

    xcb_connection_t* c = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
    free(atom);
    xcb_flush(c);

    EXPECT_TRUE(waitSaid("a system tray appeared; the icon is shown")) << said.toStdString();
    ASSERT_TRUE(q5::platform::WindowBus::Post(kTitle, q5::platform::bus::kClose));
    EXPECT_TRUE(tray.waitForFinished(10000));
    xcb_disconnect(c);
}

// Where nothing tells the window in front (no X display, no Wayland
// compositor, no desktop on the bus), or on a Wayland desktop only X11 does,
// which sees only programs under XWayland, the tray program says why once in
// its log, and q5ctl profile links tells the user as long as the tray runs.
TEST(TrayIcon, SaysOnceWhyProfilesCannotFollowAndQ5ctlShowsIt)
{
    q5::test::XvfbServer server;
    ASSERT_TRUE(server.isRunning()) << server.errorString().toStdString();
    const struct
    {
        const char* what;
        QString display;
        QString wayland;
        QStringList said;
    } cases[] = {
        {"a bare console",
         {},
         {},
         {QStringLiteral("profiles cannot follow the program in front: "),
          QStringLiteral("X11: no X display to watch")}},
        {"GNOME on Wayland without the extension's bus",
         server.display(),
         QStringLiteral("/nonexistent/wayland-0"),
         {QStringLiteral("only programs under XWayland can switch profiles: "),
          QStringLiteral("GNOME Shell: no session bus"), QStringLiteral("wlroots: the Wayland display")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir runtime;
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        // Nowhere, so no bus is started on the test's behalf either.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        env.remove(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE"));
        for (const auto& [name, value] : {std::pair{QStringLiteral("DISPLAY"), c.display},
                                          std::pair{QStringLiteral("WAYLAND_DISPLAY"), c.wayland}}) {
            if (value.isEmpty())
                env.remove(name);
            else
                env.insert(name, value);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

        const auto links = [&] {
            QProcess q5ctl;
            q5ctl.setProcessEnvironment(env);
            q5ctl.start(QStringLiteral(Q5_BIN_DIR "/q5ctl"),
                        {QStringLiteral("profile"), QStringLiteral("links")});
            q5ctl.waitForFinished(10000);
            EXPECT_EQ(q5ctl.exitCode(), 0) << "the links themselves are fine";
            return QString::fromUtf8(q5ctl.readAllStandardError());
        };
        EXPECT_EQ(links(), QString()) << "no tray program, nothing to say";

        QProcess tray;
        tray.setProcessEnvironment(env);
        tray.start(QStringLiteral(Q5_BIN_DIR "/trayicon"), {});
        ASSERT_TRUE(tray.waitForStarted());
        ASSERT_TRUE(WaitFound(true));
        const QString said = links();
        for (const QString& part : c.said)
            EXPECT_TRUE(said.contains(part)) << qPrintable(said);

        ASSERT_TRUE(q5::platform::WindowBus::Post(kTitle, q5::platform::bus::kClose));
        ASSERT_TRUE(tray.waitForFinished(10000));
        const QString log = QString::fromUtf8(tray.readAllStandardError());
        EXPECT_EQ(log.count(c.said.first()), 1) << qPrintable(log);
        EXPECT_EQ(links(), QString()) << "what the tray said ends with it";
    }
}
