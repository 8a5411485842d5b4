#include "macros/macrolist.h"

#include "public/datafolder.h"
#include "public/inifile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        {"A", MacroListResult::Unchanged},      {"B", MacroListResult::NameListed},
        {"", MacroListResult::BadName},         {"..", MacroListResult::BadName},
        {"x/y", MacroListResult::BadName},      {"..\\up", MacroListResult::BadName},
        {"Stray", MacroListResult::CopyFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenameMacro(m_names, m_folder, 0, S(c.name)), c.result) << c.name;
        EXPECT_EQ(m_names, (QStringList{S("A"), S("B")})) << c.name;
        EXPECT_EQ(ReadFile(File(S("A"))), QByteArray("[Setting]\nMark=A\n")) << c.name;
    }
    EXPECT_EQ(ReadFile(File(S("Stray"))), QByteArray("stray"));
    EXPECT_EQ(RenameMacro(m_names, m_folder, 5, S("Z")), MacroListResult::Unchanged);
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
              MacroListResult::CopyFailed);
    EXPECT_TRUE(m_names.isEmpty());
    EXPECT_FALSE(QFile::exists(File(S("Missing"))));
}
