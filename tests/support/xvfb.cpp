#include "support/xvfb.h"

#include <QDeadlineTimer>
#include <QFile>

#include <signal.h>
#include <sys/prctl.h>

namespace q5::test {
namespace {

// Generous: a loaded machine can take seconds to start a server.
constexpr int kStartMilliseconds = 30000;
constexpr int kStopMilliseconds = 10000;
constexpr int kXdotoolMilliseconds = 30000;

// Children get SIGTERM when the test process dies, whatever way it dies.
void DieWithParent(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

XvfbServer::XvfbServer()
{
    // -displayfd makes the server pick a free display itself and write its
    // number once it accepts connections; -noreset keeps the keyboard settings
    // when the last client leaves.
    m_process.setProgram(QStringLiteral("Xvfb"));
    m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24")});
    m_process.setStandardErrorFile(m_logDir.filePath(QStringLiteral("xvfb.log")));
    DieWithParent(m_process);
    m_process.start(QIODevice::ReadOnly);
    if (!m_process.waitForStarted(kStartMilliseconds)) {
        m_error = QStringLiteral("Xvfb could not be started (%1); install the xvfb package, "
                                 "as scripts/common.sh does")
                      .arg(m_process.errorString());
        return;
    }

    QByteArray output;
    const QDeadlineTimer deadline(kStartMilliseconds);
    while (!output.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output += m_process.readAllStandardOutput();
    }
    bool numeric = false;
    const int number = output.trimmed().toInt(&numeric);
    if (!output.contains('\n') || !numeric) {
        m_error = QStringLiteral("Xvfb did not report a display: %1").arg(serverLog());
        return;
    }
    m_display = QStringLiteral(":%1").arg(number);
}

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return true;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(kStopMilliseconds)) {
        m_process.kill();
        m_process.waitForFinished(kStopMilliseconds);
    }
    return m_process.state() == QProcess::NotRunning;
}

QString XvfbServer::serverLog() const
{
    QFile log(m_logDir.filePath(QStringLiteral("xvfb.log")));
    if (!log.open(QIODevice::ReadOnly)) {
        return QStringLiteral("(no output)");
    }
    return QString::fromLocal8Bit(log.readAll()).trimmed();
}

ScopedDisplay::ScopedDisplay(const QString& display)
{
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        m_previous = qgetenv("DISPLAY");
    }
    if (display.isEmpty()) {
        qunsetenv("DISPLAY");
    } else {
        qputenv("DISPLAY", display.toLocal8Bit());
    }
}

ScopedDisplay::~ScopedDisplay()
{
    if (m_previous) {
        qputenv("DISPLAY", *m_previous);
    } else {
        qunsetenv("DISPLAY");
    }
}

::testing::AssertionResult RunXdotool(const QStringList& args)
{
    QProcess xdotool;
    DieWithParent(xdotool);
    xdotool.start(QStringLiteral("xdotool"), args, QIODevice::ReadOnly);
    if (!xdotool.waitForStarted(kXdotoolMilliseconds)) {
        return ::testing::AssertionFailure()
               << "xdotool could not be started (" << xdotool.errorString().toStdString()
               << "); install the xdotool package, as scripts/common.sh does";
    }
    if (!xdotool.waitForFinished(kXdotoolMilliseconds)) {
        xdotool.kill();
        xdotool.waitForFinished(kXdotoolMilliseconds);
        return ::testing::AssertionFailure()
               << "xdotool " << args.join(u' ').toStdString() << " did not finish";
    }
    if (xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) {
        return ::testing::AssertionFailure()
               << "xdotool " << args.join(u' ').toStdString() << " failed with " << xdotool.exitCode() << ": "
               << xdotool.readAllStandardError().trimmed().toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace q5::test
