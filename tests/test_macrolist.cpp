#include "macros/macrolist.h"

#include "public/atomicfile.h"
#include "public/datafolder.h"
#include "public/inifile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace q5;
using q5::test::ReadFile;
using q5::test::TempDataFolder;
using q5::test::WriteFile;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Macros listed in the management file, each with a file holding its name.
class MacroListTest : public testing::Test
{
protected:
    void List(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            m_names.append(S(name));
            WriteFile(File(S(name)), QByteArray("[Setting]\nMark=") + name + "\n");
        }
        ASSERT_TRUE(SaveMacroNames(m_names, m_folder));
    }

    QString File(const QString& name) const { return m_dir.file(S("Macros/") + name + S(".mco")); }

    // The names as a fresh read of the management file gives them.
    MacroNameList Stored() const
    {
        MacroNameList names;
        LoadMacroNames(names, m_folder);
        return names;
    }

    TempDataFolder m_dir;
    DataFolder m_folder{m_dir.root()};
    MacroNameList m_names;
};

} // namespace

TEST_F(MacroListTest, RenameMovesTheFileAndTheName)
{
    List({"A", "B", "C"});
    EXPECT_EQ(RenameMacro(m_names, m_folder, 1, S("Bee")), MacroListResult::Done);
    EXPECT_EQ(m_names, (QStringList{S("A"), S("Bee"), S("C")}));
    EXPECT_EQ(Stored(), m_names);
    EXPECT_FALSE(QFile::exists(File(S("B"))));
    EXPECT_EQ(ReadFile(File(S("Bee"))), QByteArray("[Setting]\nMark=B\n"));
}

TEST_F(MacroListTest, RenameRefusals)
{
    List({"A", "B"});
    // An unlisted file of the target name is someone's: it stays.
    WriteFile(File(S("Stray")), "stray");
    struct Case
    {
        const char* name;
        MacroListResult result;
    };
    const Case cases[] = {
        {"A", MacroListResult::Unchanged},
        {"B", MacroListResult::NameListed},
        {"", MacroListResult::BadName},
        {"..", MacroListResult::BadName},
        {"x/y", MacroListResult::BadName},
        {"..\\up", MacroListResult::BadName},
        {"Stray", MacroListResult::FileExists},
        // The list file drops blanks and quotes around a value: listed like
        // this, the macro would come back under another name.
        {" A2", MacroListResult::BadName},
        {"A2 ", MacroListResult::BadName},
        {"\"A2\"", MacroListResult::BadName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenameMacro(m_names, m_folder, 0, S(c.name)), c.result) << c.name;
        EXPECT_EQ(m_names, (QStringList{S("A"), S("B")})) << c.name;
        EXPECT_EQ(ReadFile(File(S("A"))), QByteArray("[Setting]\nMark=A\n")) << c.name;
    }
    EXPECT_EQ(ReadFile(File(S("Stray"))), QByteArray("stray"));
    EXPECT_EQ(RenameMacro(m_names, m_folder, 5, S("Z")), MacroListResult::Unchanged);
    // Too long for the temporary file beside the file: refused at once, not
    // found out when the copy fails.
    EXPECT_EQ(RenameMacro(m_names, m_folder, 0, QString(kMaxNameBytes + 1, u'n')), MacroListResult::BadName);
    EXPECT_EQ(RenameMacro(m_names, m_folder, 0, QString(kMaxNameBytes / 2, u'\u00e9') + u'x'),
              MacroListResult::BadName);
}

TEST_F(MacroListTest, NamesThatSurviveTheListFileAreKept)
{
    List({"A"});
    // Quotes and blanks inside the name, and the longest name whose file fits.
    for (const QString& name : {S("a \"b\" c"), S("\"half"), QString(kMaxNameBytes, u'n')}) {
        ASSERT_EQ(RenameMacro(m_names, m_folder, 0, name), MacroListResult::Done) << name.size();
        EXPECT_EQ(Stored(), QStringList{name});
        EXPECT_EQ(ReadFile(File(name)), QByteArray("[Setting]\nMark=A\n"));
    }
}

TEST_F(MacroListTest, DeletingTheThirdOfFive)
{
    List({"A", "B", "C", "D", "E"});
    EXPECT_EQ(DeleteMacro(m_names, m_folder, 2), MacroListResult::Done);
    EXPECT_EQ(Stored(), (QStringList{S("A"), S("B"), S("D"), S("E")}));
    EXPECT_EQ(CIniFile(m_folder.macroManagePath()).GetInt(S("MACRO_COUNT"), S("1"), -1), 4);
    EXPECT_FALSE(QFile::exists(File(S("C"))));
    EXPECT_TRUE(QFile::exists(File(S("D"))));
}

TEST_F(MacroListTest, ImportCopiesIntoTheMacrosFolderOnce)
{
    List({"A"});
    QTemporaryDir elsewhere;
    const QString fast = elsewhere.filePath(S("Fast.mco"));
    WriteFile(fast, "[Setting]\nMark=Fast\n");
    EXPECT_EQ(ImportMacro(m_names, m_folder, fast), MacroListResult::Done);
    EXPECT_EQ(Stored(), (QStringList{S("A"), S("Fast")}));
    EXPECT_EQ(ReadFile(File(S("Fast"))), QByteArray("[Setting]\nMark=Fast\n"));
    EXPECT_EQ(ImportMacro(m_names, m_folder, fast), MacroListResult::NameListed);
    EXPECT_EQ(m_names.size(), 2);
}

TEST_F(MacroListTest, ImportKeepsAnUnlistedFileOfTheSameName)
{
    WriteFile(File(S("Old")), "kept");
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(S("Old.mco"));
    WriteFile(path, "new");
    EXPECT_EQ(ImportMacro(m_names, m_folder, path), MacroListResult::Done);
    EXPECT_EQ(m_names, QStringList{S("Old")});
    EXPECT_EQ(ReadFile(File(S("Old"))), QByteArray("kept"));
}

TEST_F(MacroListTest, ImportFailures)
{
    QTemporaryDir elsewhere;
    // A title that is not a file name, and a file that cannot be read.
    EXPECT_EQ(ImportMacro(m_names, m_folder, elsewhere.filePath(S("...mco"))), MacroListResult::BadName);
    EXPECT_EQ(ImportMacro(m_names, m_folder, elsewhere.filePath(S("Missing.mco"))),
              MacroListResult::SourceUnusable);
    WriteFile(elsewhere.filePath(S(" Spaced.mco")), "x");
    EXPECT_EQ(ImportMacro(m_names, m_folder, elsewhere.filePath(S(" Spaced.mco"))), MacroListResult::BadName);
    EXPECT_TRUE(m_names.isEmpty());
    EXPECT_FALSE(QFile::exists(File(S("Missing"))));
    EXPECT_FALSE(QFile::exists(File(S(" Spaced"))));
}

// Only what a data file may be is copied: a FIFO would block the program for
// good, and a huge file would fill the folder with a copy no reader takes.
TEST_F(MacroListTest, ImportCopiesOnlyRegularFilesOfAUsableSize)
{
    QTemporaryDir elsewhere;
    const QString fifo = elsewhere.filePath(S("Pipe.mco"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = elsewhere.filePath(S("Huge.mco"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxDataFileSize + 1)); // sparse: no disk used
    }
    const QString folder = elsewhere.filePath(S("Folder.mco"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {fifo, huge, folder}) {
        EXPECT_EQ(ImportMacro(m_names, m_folder, path), MacroListResult::SourceUnusable)
            << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(File(QFileInfo(path).completeBaseName()))) << path.toStdString();
    }
    EXPECT_TRUE(m_names.isEmpty());
    EXPECT_TRUE(Stored().isEmpty());
}

// Macros may hold typed passwords: a copy is the owner's alone, whatever the
// source allowed.
TEST_F(MacroListTest, ImportedAndRenamedFilesAreTheOwnersAlone)
{
    QTemporaryDir elsewhere;
    const QString open = elsewhere.filePath(S("Open.mco"));
    WriteFile(open, "[Setting]\n");
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x6666)));
    ASSERT_EQ(ImportMacro(m_names, m_folder, open), MacroListResult::Done);
    List({"Shared"});
    ASSERT_TRUE(QFile::setPermissions(File(S("Shared")), QFileDevice::Permissions(0x6644)));
    ASSERT_EQ(RenameMacro(m_names, m_folder, 1, S("Mine")), MacroListResult::Done);
    for (const QString& name : {S("Open"), S("Mine")}) {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(File(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
    }
}

// The list file cannot be written (a folder in its place): nothing changes,
// on disk or in the list, and no copy is left behind.
TEST_F(MacroListTest, NothingChangesWhenTheListCannotBeWritten)
{
    List({"A", "B"});
    QTemporaryDir elsewhere;
    const QString fast = elsewhere.filePath(S("Fast.mco"));
    WriteFile(fast, "fast");
    ASSERT_TRUE(QFile::remove(m_folder.macroManagePath()));
    ASSERT_TRUE(QDir().mkpath(m_folder.macroManagePath()));

    EXPECT_EQ(RenameMacro(m_names, m_folder, 0, S("Ay")), MacroListResult::NotWritten);
    EXPECT_EQ(DeleteMacro(m_names, m_folder, 1), MacroListResult::NotWritten);
    EXPECT_EQ(ImportMacro(m_names, m_folder, fast), MacroListResult::NotWritten);
    EXPECT_EQ(m_names, (QStringList{S("A"), S("B")}));
    EXPECT_EQ(ReadFile(File(S("A"))), QByteArray("[Setting]\nMark=A\n"));
    EXPECT_EQ(ReadFile(File(S("B"))), QByteArray("[Setting]\nMark=B\n"));
    EXPECT_FALSE(QFileInfo::exists(File(S("Ay"))));
    EXPECT_FALSE(QFileInfo::exists(File(S("Fast"))));
}

// A read-only Macros/ folder: a delete that cannot remove the file keeps the
// macro listed and says so; a rename changes nothing.
TEST_F(MacroListTest, NothingChangesWhenTheMacrosFolderIsReadOnly)
{
    List({"A", "B"});
    q5::test::ReadOnlyFolder readOnly(m_folder.macrosDir());
    if (!readOnly.active())
        GTEST_SKIP() << "no read-only bind mount here";
    EXPECT_EQ(DeleteMacro(m_names, m_folder, 1), MacroListResult::NotWritten);
    EXPECT_EQ(RenameMacro(m_names, m_folder, 0, S("Ay")), MacroListResult::NotWritten);
    EXPECT_EQ(m_names, (QStringList{S("A"), S("B")}));
    EXPECT_EQ(Stored(), m_names);
    EXPECT_TRUE(QFileInfo::exists(File(S("A"))));
    EXPECT_TRUE(QFileInfo::exists(File(S("B"))));
}
