#include "wayland/sessionsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q5::test {

namespace {

constexpr int kStartMs = 20000;
// Sway's user when the tests run as root.
constexpr uid_t kNobody = 65534;

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

void StartTied(QProcess& process, const QString& program, const QStringList& args)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, args);
}

PrivateSessionBus::PrivateSessionBus()
{
    StartTied(m_daemon, S("dbus-daemon"), {S("--session"), S("--nofork"), S("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartMs)) {
        m_error = S("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    QDeadlineTimer deadline(kStartMs);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = m_daemon.readLine().trimmed();
    if (m_address.isEmpty()) {
        m_error =
            S("dbus-daemon gave no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        return;
    }
    m_env = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", m_address);
}

PrivateSessionBus::~PrivateSessionBus()
{
    m_env.reset();
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

HeadlessSway::HeadlessSway()
{
    const QString dir = m_runtime.path();
    const bool asNobody = ::getuid() == 0;
    if (asNobody && ::chown(QFile::encodeName(dir).constData(), kNobody, gid_t(-1)) != 0) {
        m_error = S("cannot give the runtime folder to nobody");
        return;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    // No Xwayland, no bar, no input: only windows and their focus.
    QFile config(dir + S("/config"));
    if (!config.open(QIODevice::WriteOnly) || config.write("xwayland disable\n") < 0) {
        m_error = S("cannot write the Sway config");
        return;
    }
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("XDG_RUNTIME_DIR"), dir);
    env.insert(S("WLR_BACKENDS"), S("headless"));
    env.insert(S("WLR_LIBINPUT_NO_DEVICES"), S("1"));
    env.insert(S("WLR_RENDERER"), S("pixman"));
    env.remove(S("WAYLAND_DISPLAY"));
    env.remove(S("DISPLAY"));
    env.remove(S("SWAYSOCK"));
    m_sway.setProcessEnvironment(env);
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{S("-c"), dir + S("/config")};
    QString program = S("sway");
    if (asNobody) {
        args = QStringList{S("--reuid=%1").arg(kNobody), S("--regid=%1").arg(kNobody), S("--clear-groups"),
                           S("sway")} +
               args;
        program = S("setpriv");
    }
    StartTied(m_sway, program, args);
    if (!m_sway.waitForStarted(kStartMs)) {
        m_error = S("sway did not start: ") + m_sway.errorString();
        return;
    }
    // Ready once both its Wayland socket and its IPC socket are there.
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired() && m_sway.state() == QProcess::Running) {
        const QDir folder(dir);
        QStringList wayland = folder.entryList({S("wayland-*")}, QDir::System);
        wayland.removeIf([](const QString& name) { return name.endsWith(S(".lock")); });
        const QStringList ipc = folder.entryList({S("sway-ipc.*.sock")}, QDir::System);
        if (!ipc.isEmpty() && !wayland.isEmpty()) {
            m_display = dir + u'/' + wayland.first();
            m_ipc = dir + u'/' + ipc.first();
            break;
        }
        QThread::msleep(20);
    }
    if (m_display.isEmpty()) {
        m_error = S("sway did not come up: ") + Log();
        return;
    }
    // An absolute WAYLAND_DISPLAY needs no XDG_RUNTIME_DIR of Sway's.
    m_env = std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", QFile::encodeName(m_display));
}

HeadlessSway::~HeadlessSway()
{
    m_env.reset();
    for (auto& window : m_windows) {
        window->kill();
        window->waitForFinished(5000);
    }
    m_sway.terminate();
    if (!m_sway.waitForFinished(5000)) {
        m_sway.kill();
        m_sway.waitForFinished(5000);
    }
}

QString HeadlessSway::Log() const
{
    return QString::fromLocal8Bit(const_cast<QProcess&>(m_sway).readAll()).right(2000);
}

bool HeadlessSway::OpenWindow(const QString& appId)
{
    auto window = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("WAYLAND_DISPLAY"), m_display);
    window->setProcessEnvironment(env);
    StartTied(*window, S(Q5_WL_WINDOW), {appId});
    QDeadlineTimer deadline(kStartMs);
    while (!window->canReadLine() && !deadline.hasExpired() && window->state() != QProcess::NotRunning)
        window->waitForReadyRead(100);
    const bool mapped = window->readLine().trimmed() == "mapped";
    if (!mapped)
        m_error = S("wl_window %1 did not map: %2")
                      .arg(appId, QString::fromLocal8Bit(window->readAllStandardError()));
    m_windows.push_back(std::move(window));
    return mapped;
}

bool HeadlessSway::Command(const QString& command)
{
    QProcess swaymsg;
    swaymsg.start(S("swaymsg"), {S("-s"), m_ipc, command});
    if (!swaymsg.waitForFinished(kStartMs) || swaymsg.exitCode() != 0) {
        m_error = S("swaymsg %1 failed: %2").arg(command, QString::fromLocal8Bit(swaymsg.readAll()));
        return false;
    }
    return true;
}

HyprlandStandIn::HyprlandStandIn()
    : m_runtimeEnv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())),
      m_signature("HYPRLAND_INSTANCE_SIGNATURE", "q5test_1700000000_42")
{
    const QString folder = m_runtime.path() + S("/hypr/q5test_1700000000_42/");
    QDir().mkpath(folder);
    m_events.listen(folder + S(".socket2.sock"));
    m_requests.listen(folder + S(".socket.sock"));
    QObject::connect(&m_events, &QLocalServer::newConnection, [this] {
        while (QLocalSocket* s = m_events.nextPendingConnection())
            m_listeners.append(s);
    });
    QObject::connect(&m_requests, &QLocalServer::newConnection, [this] {
        while (QLocalSocket* s = m_requests.nextPendingConnection()) {
            m_askers.append(s);
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
                questions.append(s->readAll());
                if (silent)
                    return;
                s->write(answer);
                s->flush();
                s->disconnectFromServer();
            });
        }
    });
}

int HyprlandStandIn::openRequests() const
{
    int open = 0;
    for (const QPointer<QLocalSocket>& s : m_askers)
        open += s && s->state() != QLocalSocket::UnconnectedState;
    return open;
}

void HyprlandStandIn::Emit(const QByteArray& bytes)
{
    for (QLocalSocket* s : std::as_const(m_listeners)) {
        if (s) {
            s->write(bytes);
            s->flush();
        }
    }
}

QByteArray HyprlandStandIn::Window(const QString& windowClass, qint64 pid)
{
    return QStringLiteral(R"({"address": "0x5555", "class": "%1", "title": "t", "pid": %2})")
        .arg(windowClass)
        .arg(pid)
        .toUtf8();
}

} // namespace q5::test
