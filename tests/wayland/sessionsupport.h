#pragma once

#include <QByteArray>
#include <QDir>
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

} // namespace q5::test
