#pragma once

#include "platform/windowmessage.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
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

inline std::ostream& operator<<(std::ostream& os, const ReceivedMessage& m)
{
    return os << "{" << m.message << ", " << m.wParam << ", " << m.lParam << "}";
}

// Records the window messages that reach it; `onMessage`, when set, sees
// each one once it is recorded. Base is QObject, or QWidget for a window
// that holds controls.
template <class Base> class MessageRecorderOn : public Base
{
public:
    std::vector<ReceivedMessage> received;
    std::function<void(const ReceivedMessage&)> onMessage;

    // The received messages with that number, in order.
    std::vector<ReceivedMessage> Of(std::uint32_t number) const
    {
        std::vector<ReceivedMessage> found;
        for (const ReceivedMessage& m : received)
            if (m.message == number)
                found.push_back(m);
        return found;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != platform::WindowMessageEvent::EventType())
            return Base::event(e);
        const auto* m = static_cast<const platform::WindowMessageEvent*>(e);
        received.push_back({m->message(), m->wParam(), m->lParam()});
        if (onMessage)
            onMessage(received.back());
        return true;
    }
};

using MessageRecorder = MessageRecorderOn<QObject>;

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
    // The texts logged under that category, in order, without the prefix.
    QStringList Lines(const char* category) const;
    // How many of those texts contain `text`.
    int Count(const char* category, const QString& text) const;

private:
    QStringList m_lines;
    QtMessageHandler m_previous;
};

} // namespace q5::test
