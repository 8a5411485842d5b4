#include "platform/platformtest.h"
#include "public/atomicfile.h"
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
#include <cstdlib>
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

namespace {

// A file of `line` repeated up to `size` bytes, with a last section after it.
QByteArray FileOfLines(const QByteArray& line, qsizetype size)
{
    const QByteArray tail = "[End]\nlast=1\n";
    QByteArray big;
    big.reserve(size);
    big.append("[Big]\n");
    while (big.size() + line.size() + tail.size() <= size)
        big.append(line);
    big.append(tail);
    return big;
}

mode_t Mode(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(CIniFile, AFileJustUnderSixteenMegabytesIsReadAndWritten)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("big.ini"));
    const QByteArray big =
        FileOfLines("key_with_some_length=value value value value value value\n", kMaxDataFileSize - 64);
    test::WriteFile(path, big);

    CIniFile ini(path);
    EXPECT_EQ(ini.GetInt(S("End"), S("last"), -1), 1);
    ASSERT_TRUE(ini.WriteInt(S("End"), S("last"), 2));
    const QByteArray after = test::ReadFile(path);
    EXPECT_EQ(after.size(), big.size());
    EXPECT_TRUE(after.endsWith("[End]\nlast=2\n"));
}

TEST(CIniFile, AFileOverSixteenMegabytesIsTakenAsDamaged)
{
    test::TempDataFolder dir;
    const QString path = dir.file(S("huge.ini"));
    const QByteArray huge = FileOfLines("k=1\n", kMaxDataFileSize + 1024);
    test::WriteFile(path, huge);

    test::LogCapture log;
    CIniFile ini(path);
    EXPECT_EQ(ini.GetInt(S("End"), S("last"), -1), -1) << "read as a file without keys";
    EXPECT_EQ(ini.GetInt(S("Big"), S("k"), -1), -1);
    EXPECT_FALSE(ini.WriteInt(S("End"), S("last"), 2)) << "never rewritten";
    EXPECT_EQ(test::ReadFile(path), huge) << "nothing of it is lost";
    const QStringList lines = log.Lines("q5.files");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(log.Count("q5.files", path), lines.size()) << "every message names the file";
    EXPECT_EQ(log.Count("q5.files", S("damaged")), lines.size());
    EXPECT_EQ(lines.size(), 2) << "one for the reads of one version, one for the refused write";
}

// The reader keeps a file in memory as its text only: however the lines are
// cut, reading it needs less than four times its size. Checked with a limit
// on the address space of a child process, so it does not depend on timing.
TEST(CIniFileDeathTest, ReadingTakesLessThanFourTimesTheFileSizeInMemory)
{
    test::TempDataFolder dir;
    const struct
    {
        const char* what;
        QByteArray line;
    } rows[] = {
        {"short keys", "k=1\n"},
        {"empty lines", "\n"},
        {"headers", "[s]\n"},
    };
    for (const auto& row : rows) {
        const QString path = dir.file(S("lines.ini"));
        const QByteArray file = FileOfLines(row.line, kMaxDataFileSize);
        test::WriteFile(path, file);
        const qsizetype size = file.size();
        EXPECT_EXIT(
            {
                test::LimitAddressSpaceGrowth(4 * size);
                CIniFile ini(path);
                std::_Exit(ini.GetInt(S("End"), S("last"), -1) == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << row.what;
    }
}

// A FIFO where a data file belongs used to block the writer in open() while
// it held the folder lock, and with it every writer of the folder. The
// writers run as separate processes, so a regression fails here instead of
// hanging the test.
TEST(CIniFile, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    test::TempDataFolder dir;
    const QString fifo = dir.file(S("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO at the temporary name must not stop a write either.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(S(".other.ini.tmp"))).constData(), 0600), 0);

    QProcess blocked;
    blocked.start(WriterPath(), {fifo, S("S"), S("k"), S("1")});
    const bool ended = blocked.waitForFinished(20000);
    if (!ended) {
        blocked.kill();
        blocked.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the writer hangs on the FIFO";
    EXPECT_EQ(blocked.exitCode(), 1);
    EXPECT_TRUE(blocked.readAllStandardError().contains("is not a regular file"));

    QProcess other;
    other.start(WriterPath(), {dir.file(S("other.ini")), S("S"), S("k"), S("3")});
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_EQ(other.exitCode(), 0) << "the folder is not left locked";
    EXPECT_EQ(CIniFile(dir.file(S("other.ini"))).GetInt(S("S"), S("k3"), -1), 3);

    CIniFile reader(fifo);
    EXPECT_EQ(reader.GetInt(S("S"), S("k1"), -7), -7) << "a read gives the default at once";
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left where it was";
}

TEST(CIniFile, NewFilesAreTheOwnersAloneWhateverTheUmask)
{
    test::TempDataFolder dir;
    const mode_t saved = ::umask(0);
    const bool written = CIniFile(dir.file(S("new.ini"))).WriteInt(S("S"), S("k"), 1);
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(Mode(dir.file(S("new.ini"))), 0600u);

    test::WriteFile(dir.file(S("shared.ini")), "[S]\nk=1\n");
    ::chmod(QFile::encodeName(dir.file(S("shared.ini"))).constData(), 0644);
    ASSERT_TRUE(CIniFile(dir.file(S("shared.ini"))).WriteInt(S("S"), S("k"), 2));
    EXPECT_EQ(Mode(dir.file(S("shared.ini"))), 0644u) << "a file the user opened up stays so";
}
