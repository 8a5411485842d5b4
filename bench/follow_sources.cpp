// The Wayland sources of the program in front: the time from a focus change
// in the desktop to the source's activeProgramChanged, per source, as median
// and 99th percentile over ROUNDS changes. The rest of the way, through the
// follower's debounce to the device host's request, is what bench/follow.sh
// measures. Sway is real and headless; Hyprland's sockets are played in this
// process, KWin and the Shell extension by desktop_standin on a private bus.
// Usage: follow_sources [ROUNDS]
#include "tray/gnomesource.h"
#include "tray/hyprlandsource.h"
#include "tray/kwinsource.h"
#include "tray/wlrtoplevelsource.h"
#include "wayland/sessionsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Runs `change(i)` and waits for the source to report `expected(i)`; the
// nanoseconds between, one per round.
std::vector<qint64> Measure(ActiveProgramSource& source, int rounds, const std::function<void(int)>& change,
                            const std::function<QString(int)>& expected)
{
    std::vector<qint64> times;
    QString wanted;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(&source, &ActiveProgramSource::activeProgramChanged, &loop,
                     [&](const ProcessFacts& facts) {
                         if (facts.windowClasses.value(0) == wanted && clock.isValid()) {
                             times.push_back(clock.nsecsElapsed());
                             clock.invalidate();
                             loop.quit();
                         }
                     });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (int i = 0; i < rounds; ++i) {
        wanted = expected(i);
        clock.start();
        change(i);
        timeout.start(5000);
        loop.exec();
        if (clock.isValid()) {
            std::fprintf(stderr, "round %d: no report of %s\n", i, qPrintable(wanted));
            return {};
        }
    }
    return times;
}

void Report(const char* name, std::vector<qint64> times)
{
    if (times.empty()) {
        std::printf("%-12s no figures\n", name);
        return;
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return double(times[size_t(q * double(times.size() - 1))]) / 1e6; };
    std::printf("%-12s median %7.3f ms   p99 %7.3f ms   max %7.3f ms   (%zu changes)\n", name, at(0.5),
                at(0.99), double(times.back()) / 1e6, times.size());
    std::fflush(stdout);
}

// Sway's IPC: "i3-ipc", the payload's length and type 0 (run command).
void SwayCommand(QLocalSocket& ipc, const QByteArray& command)
{
    QByteArray message("i3-ipc");
    const quint32 header[2] = {quint32(command.size()), 0};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(command);
    ipc.write(message);
    ipc.flush();
}

const char* kApps[] = {"q5.bench.Arena", "steam_app_570"};

void BenchSway(int rounds)
{
    test::HeadlessSway sway;
    if (!sway.isRunning() || !sway.OpenWindow(S(kApps[0])) || !sway.OpenWindow(S(kApps[1]))) {
        std::printf("%-12s sway did not start: %s\n", "wlroots", qPrintable(sway.errorString()));
        return;
    }
    QLocalSocket ipc;
    ipc.connectToServer(sway.ipcPath());
    ipc.waitForConnected(5000);
    QObject::connect(&ipc, &QLocalSocket::readyRead, &ipc, [&ipc] { ipc.readAll(); });
    WlrToplevelSource source;
    if (!source.Start()) {
        std::printf("%-12s %s\n", "wlroots", qPrintable(source.whyNot()));
        return;
    }
    Report("wlroots", Measure(
                          source, rounds,
                          [&](int i) { SwayCommand(ipc, QByteArray("[app_id=") + kApps[i % 2] + "] focus"); },
                          [](int i) { return S(kApps[i % 2]); }));
}

void BenchHyprland(int rounds)
{
    test::HyprlandStandIn hyprland;
    hyprland.answer = test::HyprlandStandIn::Window(S(kApps[1]), QCoreApplication::applicationPid());
    HyprlandSource source;
    if (!hyprland.isListening() || !source.Start()) {
        std::printf("%-12s %s\n", "Hyprland", qPrintable(source.whyNot()));
        return;
    }
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    Report("Hyprland", Measure(
                           source, rounds,
                           [&](int i) {
                               const QString app = S(kApps[i % 2]);
                               hyprland.answer =
                                   test::HyprlandStandIn::Window(app, QCoreApplication::applicationPid());
                               hyprland.Emit("activewindow>>" + app.toUtf8() + ",title\n");
                           },
                           [](int i) { return S(kApps[i % 2]); }));
}

// desktop_standin on the private bus; Focus sent without waiting, as the
// desktop's own change would not wait for the tray either.
struct StandIn
{
    StandIn(const QStringList& args, QString name) : service(std::move(name))
    {
        test::StartTied(process, S(Q5_DESKTOP_STANDIN), args);
        ready = process.waitForStarted() && process.waitForReadyRead(10000) &&
                process.readLine().trimmed() == "ready";
    }
    ~StandIn()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    void Focus(const QString& windowClass)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, S("/StandIn"), S("org.q5mouse.test.StandIn"), S("Focus"));
        call << windowClass << QString::number(QCoreApplication::applicationPid());
        QDBusConnection::sessionBus().send(call);
    }

    QProcess process;
    QString service;
    bool ready = false;
};

template <typename Source> void BenchBus(const char* name, Source& source, StandIn& desktop, int rounds)
{
    if (!desktop.ready || !source.Start()) {
        std::printf("%-12s %s\n", name, qPrintable(source.whyNot()));
        return;
    }
    Report(name, Measure(
                     source, rounds, [&](int i) { desktop.Focus(S(kApps[i % 2])); },
                     [](int i) { return S(kApps[i % 2]); }));
}

} // namespace

int main(int argc, char** argv)
{
    test::PrivateSessionBus bus;
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    BenchSway(rounds);
    BenchHyprland(rounds);
    if (!bus.isRunning()) {
        std::printf("no private session bus: %s\n", qPrintable(bus.errorString()));
        return 1;
    }
    {
        StandIn kwin({S("kwin")}, S("org.kde.KWin"));
        KWinSource source(S(Q5_KWIN_SCRIPT));
        BenchBus("KWin", source, kwin, rounds);
    }
    {
        StandIn shell({S("gnome"), S(Q5_GNOME_EXTENSION)}, S("org.q5mouse.GamingConfig.FocusReport"));
        GnomeShellSource source;
        BenchBus("GNOME Shell", source, shell, rounds);
    }
    return 0;
}
