/*
 * Waiting here means running the Qt event loop until a condition holds, and the child process and
 * the log handler fill lists that such conditions can look at. Peer output and exit are noticed
 * through that loop, so Peer makes sure the application exists before it connects anything. A peer
 * gets the environment as it stands when it starts, so a ScopedRuntimeDir has to be alive before
 * then. LogCapture is reached through one file-level pointer, so only one capture may live at a
 * time.
 */
#include "platformtest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace q5::test {

void EnsureApplication()
{
    // QCoreApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "platform_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit it would go after Qt's own globals it still
    // needs, in no defined order.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

bool WaitFor(const std::function<bool()>& done, int deadlineMs)
{
    EnsureApplication();
    QDeadlineTimer deadline(deadlineMs);
    // Wakes the loop regularly so `done` is looked at even when nothing else
    // happens (for example when it watches the file system).
    QTimer tick;
    tick.start(5);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // deadline of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

ScopedRuntimeDir::ScopedRuntimeDir()
    : m_old(qgetenv("XDG_RUNTIME_DIR")), m_hadOld(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
{
    EXPECT_TRUE(m_dir.isValid());
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()).constData(), 1);
}

ScopedRuntimeDir::~ScopedRuntimeDir()
{
    // qgetenv gives an empty array both for an unset and for an empty variable; the flag lets each
    // come back as it was.
    if (m_hadOld)
        ::setenv("XDG_RUNTIME_DIR", m_old.constData(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

Peer::Peer()
{
    EnsureApplication();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        // A read can stop in the middle of a line. "publi" followed by "shed\nmess" yields the
        // line "published" and leaves "mess" pending.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    });
}

Peer::~Peer()
{
    Kill();
}

QString Peer::Program()
{
    return QStringLiteral(Q5_TEST_HELPER_DIR "/bus_peer");
}

void Peer::Start(const QStringList& arguments)
{
    // The environment as it is now, with the test's XDG_RUNTIME_DIR.
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_process.start(Program(), arguments);
    EXPECT_TRUE(m_process.waitForStarted()) << m_process.errorString().toStdString();
}

bool Peer::WaitForLine(const QString& line)
{
    return WaitFor([&] { return m_lines.contains(line); });
}

int Peer::WaitForExit()
{
    if (!WaitFor([&] { return m_process.state() == QProcess::NotRunning; }))
        return -1;
    // A peer ended by a signal also gives -1, so a crash cannot pass for a real exit code.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void Peer::Kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

} // namespace q5::test

namespace q5::test {

namespace {
// Qt takes the message handler as a plain function pointer, which cannot carry a capture, so the
// target list is found through this.
QStringList* g_capture = nullptr;
}

LogCapture::LogCapture()
{
    g_capture = &m_lines;
    m_previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (g_capture)
                *g_capture << QString::fromUtf8(context.category ? context.category : "default") +
                                  QStringLiteral(": ") + text;
        });
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

QStringList LogCapture::Lines(const char* category) const
{
    const QString prefix = QString::fromUtf8(category) + QStringLiteral(": ");
    QStringList texts;
    for (const QString& line : m_lines)
        if (line.startsWith(prefix))
            texts << line.mid(prefix.size());
    return texts;
}

int LogCapture::Count(const char* category, const QString& text) const
{
    // filter() keeps entries containing the text, so a line that has it twice still counts once.
    return int(Lines(category).filter(text).size());
}

} // namespace q5::test
