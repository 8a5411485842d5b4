#pragma once

#include "platform/windowmessage.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// What the platform tests share: an application object, a private runtime
// folder, a window that records its messages, and the bus_peer program.

namespace q5::test {

// Makes the one QCoreApplication of the test program, if there is none yet.
void EnsureApplication();

// Runs the event loop until `done` holds; false when the generous deadline
// passes first. The deadline only stops a broken test from hanging.
bool WaitFor(const std::function<bool()>& done, int deadlineMs = 30000);

// Points XDG_RUNTIME_DIR at a temporary folder for its life, so no test
// touches the real runtime folder; the old value comes back afterwards.
class ScopedRuntimeDir
{
public:
    ScopedRuntimeDir();
    ~ScopedRuntimeDir();
    ScopedRuntimeDir(const ScopedRuntimeDir&) = delete;
    ScopedRuntimeDir& operator=(const ScopedRuntimeDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString busFolder() const { return m_dir.path() + QStringLiteral("/q5-window-bus"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

struct ReceivedMessage
{
    std::uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    bool operator==(const ReceivedMessage&) const = default;
};

class MessageRecorder : public QObject
{
public:
    std::vector<ReceivedMessage> received;

protected:
    bool event(QEvent* e) override;
};

// bus_peer in a process of its own, killed and reaped when the object goes.
// Its standard output is collected line by line.
class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    static QString Program();
    void Start(const QStringList& arguments);
    // Waits for the line to appear in the output.
    bool WaitForLine(const QString& line);
    // Waits for the process to end; its exit code, or -1 when it did not.
    int WaitForExit();
    void Kill();
    const QStringList& lines() const { return m_lines; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

} // namespace q5::test

namespace q5::test {

// Collects what the program logs, as "category: text", while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    // How many lines of that category contain `text`.
    int Count(const char* category, const QString& text) const;

private:
    QStringList m_lines;
    QtMessageHandler m_previous;
};

} // namespace q5::test
