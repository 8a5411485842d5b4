#pragma once

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace q5::test {

// Sets an environment variable, or unsets it for an empty value, until the
// object goes out of scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

// Starts `process` so that it dies with the test program.
void StartTied(QProcess& process, const QString& program, const QStringList& args);

// A session bus of the test's own (dbus-daemon --session), with
// DBUS_SESSION_BUS_ADDRESS pointing at it while it runs. Make it before the
// first use of Qt's session bus in the process: Qt connects once.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    QProcess m_daemon;
    QByteArray m_address;
    std::unique_ptr<ScopedEnv> m_env;
    QString m_error;
};

// A real Sway on the headless backend with a runtime folder of its own,
// WAYLAND_DISPLAY set to it while it runs. Sway refuses to run as root, so a
// test run as root starts it as nobody. Windows opened with OpenWindow end
// with it.
class HeadlessSway
{
public:
    HeadlessSway();
    ~HeadlessSway();

    bool isRunning() const { return !m_display.isEmpty(); }
    QString errorString() const { return m_error; }

    // Opens a window with the given app id and waits until it is mapped.
    bool OpenWindow(const QString& appId);
    // swaymsg COMMAND on this Sway; true when Sway says it succeeded.
    bool Command(const QString& command);
    // Sway's IPC socket, for a client that talks to it directly.
    QString ipcPath() const { return m_ipc; }

private:
    QString Log() const;

    QTemporaryDir m_runtime;
    QProcess m_sway;
    QString m_display;
    QString m_ipc;
    QString m_error;
    std::vector<std::unique_ptr<QProcess>> m_windows;
    std::unique_ptr<ScopedEnv> m_env;
};

// Hyprland's two sockets in a runtime folder of its own, with
// XDG_RUNTIME_DIR and HYPRLAND_INSTANCE_SIGNATURE set to them while it lives:
// events are written by Emit, each question on the request socket is
// recorded and gets `answer`.
class HyprlandStandIn
{
public:
    HyprlandStandIn();

    bool isListening() const { return m_events.isListening() && m_requests.isListening(); }
    void Emit(const QByteArray& bytes);
    // What Hyprland answers j/activewindow with.
    static QByteArray Window(const QString& windowClass, qint64 pid);

    QByteArray answer;
    // A hung compositor: questions are taken and never answered.
    bool silent = false;
    QByteArrayList questions;
    // Request connections the stand-in still holds open.
    int openRequests() const;

private:
    QTemporaryDir m_runtime;
    ScopedEnv m_runtimeEnv;
    ScopedEnv m_signature;
    QLocalServer m_events;
    QLocalServer m_requests;
    QList<QPointer<QLocalSocket>> m_listeners;
    QList<QPointer<QLocalSocket>> m_askers;
};

} // namespace q5::test
