#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace q5::test {

// An X server of the test's own: Xvfb on a display nobody else uses, ready to
// accept clients once constructed, stopped and reaped when destroyed. It also
// dies with the test process, so a crashed test leaves no server behind.
class XvfbServer
{
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // Ends the server now, as when the user's X session goes away; true once
    // it has ended.
    bool Stop();
    // Why the server is not running, with what it printed.
    QString errorString() const { return m_error; }
    // ":N", empty when the server did not start.
    QString display() const { return m_display; }

private:
    QString serverLog() const;

    QTemporaryDir m_logDir;
    QProcess m_process;
    QString m_display;
    QString m_error;
};

// Sets DISPLAY to `display`, or unsets it when `display` is empty, until the
// object goes out of scope.
class ScopedDisplay
{
public:
    explicit ScopedDisplay(const QString& display);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

// Runs xdotool with `args` on the display DISPLAY names and waits for it to
// finish; by then the server has handled every event it sent.
::testing::AssertionResult RunXdotool(const QStringList& args);

} // namespace q5::test
