#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// q5ctl against a test's own data folder and window bus, as the user runs it
// beside the device host; its output, both streams.
namespace q5::test {

inline QString RunQ5ctl(const QString& runtimeDir, const QString& dataRoot, const QStringList& args,
                        int* exitCode = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(Q5_BIN_DIR "/q5ctl"), QStringList{QStringLiteral("--data"), dataRoot} + args);
    EXPECT_TRUE(p.waitForFinished(30000));
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

} // namespace q5::test
