// The sources of the program in front that speak to the compositor itself:
// the wlroots window list against a real headless Sway, and Hyprland's
// sockets against a stand-in that writes what Hyprland writes.
#include "platform/platformtest.h"
#include "public/apprule.h"
#include "public/datafolder.h"
#include "public/profilemanage.h"
#include "tray/hyprlandsource.h"
#include "tray/wlrtoplevelsource.h"
#include "wayland/sessionsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// What a source said last, and how often it spoke.
struct Heard
{
    explicit Heard(ActiveProgramSource& source)
    {
        QObject::connect(&source, &ActiveProgramSource::activeProgramChanged,
                         [this](const ProcessFacts& facts) {
                             last = facts;
                             ++count;
                         });
    }
    QString windowClass() const { return last.windowClasses.value(0); }
    bool WaitForClass(const QString& wanted)
    {
        return test::WaitFor([&] { return count > 0 && windowClass() == wanted; }, 15000);
    }

    ProcessFacts last;
    int count = 0;
};

TEST(WlrToplevelSource, FollowsTheFocusAmongTheWindowsOfARealSway)
{
    test::EnsureApplication();
    test::HeadlessSway sway;
    ASSERT_TRUE(sway.isRunning()) << qPrintable(sway.errorString());
    ASSERT_TRUE(sway.OpenWindow(S("q5.test.Arena"))) << qPrintable(sway.errorString());
    ASSERT_TRUE(sway.OpenWindow(S("steam_app_570"))) << qPrintable(sway.errorString());

    WlrToplevelSource source;
    Heard heard(source);
    ASSERT_TRUE(source.Start()) << qPrintable(source.whyNot());
    // Sway focuses the window opened last; the source says so at its start.
    ASSERT_TRUE(heard.WaitForClass(S("steam_app_570"))) << qPrintable(heard.windowClass());
    // No process id on this protocol: only what the app id tells.
    EXPECT_TRUE(heard.last.executable.isEmpty());
    EXPECT_TRUE(AppRule::Parse(S("steam:570"))->Matches(heard.last))
        << "a Proton game's app id names its Steam app";

    ASSERT_TRUE(sway.Command(S("[app_id=q5.test.Arena] focus"))) << qPrintable(sway.errorString());
    ASSERT_TRUE(heard.WaitForClass(S("q5.test.Arena")));
    EXPECT_TRUE(AppRule::Parse(S("class:q5.test.Arena"))->Matches(heard.last));

    ASSERT_TRUE(sway.Command(S("[app_id=steam_app_570] focus")));
    ASSERT_TRUE(heard.WaitForClass(S("steam_app_570")));

    // The window in front closes: the other one gets the focus.
    ASSERT_TRUE(sway.Command(S("[app_id=steam_app_570] kill")));
    ASSERT_TRUE(heard.WaitForClass(S("q5.test.Arena")));

    // An empty workspace: no window is in front.
    const int before = heard.count;
    ASSERT_TRUE(sway.Command(S("workspace 2")));
    ASSERT_TRUE(test::WaitFor([&] { return heard.count > before && heard.last.isEmpty(); }, 15000));
}

// The tray program itself on a Sway session: it picks the window list on its
// own, and the profile linked to a Proton game's Steam app id follows that
// game's Wayland window and leaves with it.
TEST(WlrToplevelSource, TheTrayProgramOnSwaySwitchesToTheGamesProfileAndBack)
{
    test::EnsureApplication();
    test::HeadlessSway sway;
    ASSERT_TRUE(sway.isRunning()) << qPrintable(sway.errorString());
    ASSERT_TRUE(sway.OpenWindow(S("steam_app_570"))) << qPrintable(sway.errorString());
    ASSERT_TRUE(sway.OpenWindow(S("q5.test.Editor"))) << qPrintable(sway.errorString());

    QTemporaryDir config, runtime;
    const DataFolder folder(config.path() + S("/Q5/Gaming Mouse/"));
    ASSERT_TRUE(QDir().mkpath(folder.root()));
    QFile manage(folder.profileManagePath());
    ASSERT_TRUE(manage.open(QIODevice::WriteOnly));
    manage.write("[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=Default\n2=Arena\n[CURRENT_PROFILE]\n1=Default\n");
    manage.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("QT_QPA_PLATFORM"), S("offscreen"));
    env.insert(S("XDG_CONFIG_HOME"), config.path());
    env.insert(S("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(S("XDG_CURRENT_DESKTOP"), S("sway"));
    for (const char* name : {"DISPLAY", "HYPRLAND_INSTANCE_SIGNATURE", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(S(name));
    QProcess link;
    link.setProcessEnvironment(env);
    link.start(S(Q5_BIN_DIR "/q5ctl"), {S("profile"), S("link"), S("Arena"), S("steam:570")});
    ASSERT_TRUE(link.waitForFinished(10000));
    ASSERT_EQ(link.exitCode(), 0) << link.readAllStandardError().constData();

    QProcess tray;
    tray.setProcessEnvironment(env);
    test::StartTied(tray, S(Q5_BIN_DIR "/trayicon"), {});
    ASSERT_TRUE(tray.waitForStarted());
    const auto current = [&] { return CurrentProfileName(folder); };
    ASSERT_TRUE(sway.Command(S("[app_id=steam_app_570] focus")));
    EXPECT_TRUE(test::WaitFor([&] { return current() == S("Arena"); }, 15000)) << qPrintable(current());
    ASSERT_TRUE(sway.Command(S("[app_id=q5.test.Editor] focus")));
    EXPECT_TRUE(test::WaitFor([&] { return current() == S("Default"); }, 15000)) << qPrintable(current());

    tray.terminate();
    ASSERT_TRUE(tray.waitForFinished(10000));
    const QByteArray log = tray.readAllStandardError();
    EXPECT_FALSE(log.contains("cannot follow")) << log.constData();
}

TEST(WlrToplevelSource, RefusesWithoutACompositorAndOutlivesOneThatEnds)
{
    test::EnsureApplication();
    {
        test::ScopedEnv none("WAYLAND_DISPLAY", {});
        WlrToplevelSource source;
        EXPECT_FALSE(source.Start());
        EXPECT_TRUE(source.whyNot().contains(S("WAYLAND_DISPLAY"))) << qPrintable(source.whyNot());
    }
    {
        QTemporaryDir dir;
        test::ScopedEnv gone("WAYLAND_DISPLAY", QFile::encodeName(dir.path() + S("/wayland-9")));
        WlrToplevelSource source;
        EXPECT_FALSE(source.Start());
        EXPECT_TRUE(source.whyNot().contains(S("does not answer"))) << qPrintable(source.whyNot());
    }
    auto sway = std::make_unique<test::HeadlessSway>();
    ASSERT_TRUE(sway->isRunning()) << qPrintable(sway->errorString());
    WlrToplevelSource source;
    ASSERT_TRUE(source.Start()) << qPrintable(source.whyNot());
    // The session ends under the tray program: it goes on without a source.
    sway.reset();
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(HyprlandSource, EachActiveWindowEventGivesTheProcessAndClassHyprlandNames)
{
    test::EnsureApplication();
    test::HyprlandStandIn hyprland;
    ASSERT_TRUE(hyprland.isListening());
    const qint64 self = QCoreApplication::applicationPid();
    hyprland.answer = test::HyprlandStandIn::Window(S("kitty"), self);

    HyprlandSource source;
    Heard heard(source);
    ASSERT_TRUE(source.Start()) << qPrintable(source.whyNot());
    ASSERT_TRUE(heard.WaitForClass(S("kitty")));
    EXPECT_EQ(hyprland.questions.value(0), QByteArray("j/activewindow"));
    // The process id leads to the executable and command line.
    EXPECT_EQ(heard.last.executable, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_FALSE(heard.last.commandLine.isEmpty());

    // A Proton game; the event arrives in two pieces with other events.
    hyprland.answer = test::HyprlandStandIn::Window(S("steam_app_1091500"), 0);
    hyprland.Emit("workspace>>2\nactivewindow>>steam_app_1091");
    hyprland.Emit("500,Cyber\nactivewindowv2>>5555\n");
    ASSERT_TRUE(heard.WaitForClass(S("steam_app_1091500")));
    EXPECT_TRUE(heard.last.executable.isEmpty()) << "no process id, nothing read from /proc";
    EXPECT_EQ(heard.last.SteamAppIds(), QStringList{S("1091500")});

    // A request socket that answers nonsense: the event's class still serves.
    hyprland.answer = "unknown request";
    hyprland.Emit("activewindow>>game.exe,Some Game\n");
    ASSERT_TRUE(heard.WaitForClass(S("game.exe")));

    // A compositor that takes the question and never answers: the event's
    // class serves after a while, and the question's socket is not left open.
    hyprland.silent = true;
    hyprland.Emit("activewindow>>hung.app,Hung\n");
    ASSERT_TRUE(heard.WaitForClass(S("hung.app")));
    EXPECT_TRUE(test::WaitFor([&] { return hyprland.openRequests() == 0; }, 15000));
    hyprland.silent = false;

    // No window in front.
    hyprland.answer = "{}";
    hyprland.Emit("activewindow>>,\n");
    ASSERT_TRUE(test::WaitFor([&] { return heard.last.isEmpty(); }, 15000));

    // Events that are not about the focus ask nothing.
    const qsizetype asked = hyprland.questions.size();
    hyprland.Emit("openwindow>>1,2,kitty,x\nworkspace>>3\n");
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(hyprland.questions.size(), asked);
}

TEST(HyprlandSource, RefusesWithoutAnInstanceToListenTo)
{
    test::EnsureApplication();
    {
        test::ScopedEnv none("HYPRLAND_INSTANCE_SIGNATURE", {});
        HyprlandSource source;
        EXPECT_FALSE(source.Start());
        EXPECT_TRUE(source.whyNot().contains(S("HYPRLAND_INSTANCE_SIGNATURE")));
    }
    QTemporaryDir runtime;
    test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    for (const char* signature : {"q5test_no_such_instance", "../../etc", ".hidden"}) {
        test::ScopedEnv env("HYPRLAND_INSTANCE_SIGNATURE", signature);
        HyprlandSource source;
        EXPECT_FALSE(source.Start()) << signature;
        EXPECT_TRUE(source.whyNot().contains(S("is not there"))) << qPrintable(source.whyNot());
    }
    // Left behind by a Hyprland that crashed: a file where the socket was.
    const QString folder = runtime.path() + S("/hypr/q5test_dead/");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile(folder + S(".socket2.sock")).open(QIODevice::WriteOnly));
    test::ScopedEnv env("HYPRLAND_INSTANCE_SIGNATURE", "q5test_dead");
    HyprlandSource source;
    EXPECT_FALSE(source.Start());
    EXPECT_TRUE(source.whyNot().contains(S("does not answer"))) << qPrintable(source.whyNot());
}

} // namespace
