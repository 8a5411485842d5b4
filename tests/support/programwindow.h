#pragma once

// A window of a program of its own, for the tests of the program in front and
// of the windows on screen. Header-only: only the tests that start windows
// know where the test window program is built.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace q5::test {

// The test window program copied to `path`, so /proc/PID/exe of its process
// names that path. It prints its window's id once the window is mapped; the
// window closes and the process is reaped when the object goes.
class ProgramWindow
{
public:
    // Puts a copy of the test window program `helper` at `path`, unless a
    // program is there already.
    static bool Install(const QString& helper, const QString& path)
    {
        return QFileInfo::exists(path) ||
               (QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::copy(helper, path));
    }

    // `arguments` are the window's titles; none: its program's file name.
    ProgramWindow(const QString& path, const QProcessEnvironment& env, QStringList arguments = {})
    {
        if (arguments.isEmpty())
            arguments = QStringList{QFileInfo(path).fileName()};
        m_process.setProcessEnvironment(env);
        m_process.start(path, arguments);
        if (m_process.waitForReadyRead(10000))
            m_id = QString::fromUtf8(m_process.readLine()).trimmed().toUInt();
    }
    ~ProgramWindow()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // The window's X id; 0 when it never showed.
    std::uint32_t id() const { return m_id; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    std::uint32_t m_id = 0;
};

} // namespace q5::test
