#include "public/inifile.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <vector>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QString WriterPath()
{
    return QStringLiteral(Q5_TEST_HELPER_DIR "/ini_writer");
}

ino_t Inode(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

} // namespace

TEST(CIniFile, WritesReachTheFileAndKeepEverythingElse)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("a.ini"));
    test::WriteFile(path, "; made by hand\r\n[Other]\r\nx = 1\r\n\r\n[Setting]\r\nProfile=2\r\n");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    const ino_t before = Inode(path);

    CIniFile ini(path);
    EXPECT_EQ(ini.GetInt(S("setting"), S("profile"), -1), 2);
    ASSERT_TRUE(ini.WriteInt(S("Setting"), S("Profile"), 4));
    EXPECT_NE(Inode(path), before) << "replaced, not rewritten in place";
    ASSERT_TRUE(ini.WriteString(S("New"), S("Name"), S("Default")));
    EXPECT_EQ(
        test::ReadFile(path),
        QByteArray(
            "; made by hand\r\n[Other]\r\nx = 1\r\n\r\n[Setting]\r\nProfile=4\r\n[New]\r\nName=Default\r\n"));
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(ini.GetInt(S("Setting"), S("Profile"), -1), 4);
    EXPECT_FALSE(QFile::exists(dir.file(S(".a.ini.tmp"))));
}

TEST(CIniFile, ReadsSeeChangesMadeByOthers)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("b.ini"));
    CIniFile reader(path);
    EXPECT_EQ(reader.GetString(S("S"), S("k"), S("none")), S("none")) << "missing file";
    CIniFile(path).WriteString(S("S"), S("k"), S("one"));
    EXPECT_EQ(reader.GetString(S("S"), S("k")), S("one"));
    CIniFile(path).WriteString(S("S"), S("k"), S("two"));
    EXPECT_EQ(reader.GetString(S("S"), S("k")), S("two"));
    QFile::remove(path);
    EXPECT_EQ(reader.GetString(S("S"), S("k"), S("gone")), S("gone"));
}

TEST(CIniFile, FailuresAreReportedAndChangeNothing)
{
    test::TempDataFolder dir;
    EXPECT_FALSE(CIniFile(dir.file(S("no/such/folder/x.ini"))).WriteInt(S("S"), S("k"), 1));
    QDir(dir.root()).mkdir(S("adir.ini"));
    EXPECT_FALSE(CIniFile(dir.file(S("adir.ini"))).WriteInt(S("S"), S("k"), 1));

    const QString path = dir.file(S("c.ini"));
    test::WriteFile(path, "[S]\nk=1\n");
    CIniFile ini(path);
    EXPECT_FALSE(ini.WriteString(S("S"), S("k"), S("x\n[Evil]\ny=1")));
    EXPECT_FALSE(ini.Edit([](IniDocument& doc) {
        doc.WriteInt(QStringLiteral("S"), QStringLiteral("k"), 2);
        return false;
    }));
    EXPECT_EQ(test::ReadFile(path), QByteArray("[S]\nk=1\n"));
}

TEST(CIniFile, TwoProcessesWritingOneFileLoseNothing)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("shared.ini"));
    constexpr int kWrites = 1000;
    QProcess a, b;
    a.start(WriterPath(), {path, S("Shared"), S("a"), QString::number(kWrites)});
    b.start(WriterPath(), {path, S("Shared"), S("b"), QString::number(kWrites)});
    ASSERT_TRUE(a.waitForFinished(120000)) << a.errorString().toStdString();
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    CIniFile ini(path);
    int lost = 0;
    for (int i = 1; i <= kWrites; ++i) {
        lost += ini.GetInt(S("Shared"), S("a") + QString::number(i), -1) != i;
        lost += ini.GetInt(S("Shared"), S("b") + QString::number(i), -1) != i;
    }
    EXPECT_EQ(lost, 0);
}

TEST(CIniFile, AWriterKilledAtAnyMomentLeavesACompleteFile)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("crash.ini"));
    QRandomGenerator rng(99);
    constexpr int kBlock = 64 * 1024;
    int kills = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess w;
        w.start(WriterPath(),
                {path, S("Crash"), QStringLiteral("r%1_").arg(round), S("100000"), QString::number(kBlock)});
        ASSERT_TRUE(w.waitForStarted());
        // Let the round's first write land, however slowly the writer starts on
        // a busy machine, then kill it somewhere in the writes that follow.
        const QString firstKey = QStringLiteral("r%1_1").arg(round);
        QDeadlineTimer deadline(30000);
        while (CIniFile(path).GetInt(S("Crash"), firstKey, -1) != 1 && !deadline.hasExpired())
            QThread::msleep(1);
        QThread::msleep(rng.bounded(40));
        ::kill(static_cast<pid_t>(w.processId()), SIGKILL);
        w.waitForFinished();
        kills += w.exitStatus() == QProcess::CrashExit;

        CIniFile ini(path);
        std::vector<unsigned char> block(kBlock);
        ASSERT_TRUE(ini.GetStruct(S("Crash"), S("Block"), block.data(), block.size()))
            << "round " << round << ": the file is a complete version";
        // Every key of the earlier rounds is still there.
        for (int r = 0; r < round; ++r)
            EXPECT_GT(ini.GetInt(S("Crash"), QStringLiteral("r%1_1").arg(r), -1), 0) << "round " << r;
    }
    EXPECT_GT(kills, 0);
}

TEST(CIniFile, AFiftyMegabyteFileIsReadAndWritten)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("huge.ini"));
    QByteArray big;
    big.reserve(50 * 1024 * 1024 + 100);
    const QByteArray line = "key_with_some_length=value value value value value value\n";
    big.append("[Big]\n");
    while (big.size() < 50 * 1024 * 1024)
        big.append(line);
    big.append("[End]\nlast=1\n");
    test::WriteFile(path, big);

    CIniFile ini(path);
    EXPECT_EQ(ini.GetInt(S("End"), S("last"), -1), 1);
    ASSERT_TRUE(ini.WriteInt(S("End"), S("last"), 2));
    const QByteArray after = test::ReadFile(path);
    EXPECT_EQ(after.size(), big.size());
    EXPECT_TRUE(after.endsWith("[End]\nlast=2\n"));
}
