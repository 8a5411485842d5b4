#include "platform/platformtest.h"
#include "public/datafiles.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// A program folder with the four factory files and an empty data folder.
class FirstRun : public ::testing::Test
{
protected:
    FirstRun() : folders{m_program.root(), DataFolder(m_home.root() + S("Q5/Gaming Mouse/"))}
    {
        test::WriteFile(m_program.file(S("config.ini")), "[Setting]\nProfile=2\n");
        test::WriteFile(m_program.file(S("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Default\n[CURRENT_PROFILE]\n1=Default\n"
                        "[MOUSE_PLUG_IN]\n1=1\n");
        test::WriteFile(m_program.file(S("macro_manage.ini")), "[MACRO_COUNT]\n1=0\n");
        test::WriteFile(m_program.file(S("macrolist.ini")), "; macros\n");
    }

    test::TempDataFolder m_program;
    test::TempDataFolder m_home;
    DataFolders folders;
};

} // namespace

TEST_F(FirstRun, CopiesTheFactoryFilesOnceDecidedByTheManagementFile)
{
    ASSERT_TRUE(PrepareDataFolder(folders));
    const DataFolder& d = folders.data;
    EXPECT_EQ(test::ReadFile(d.profilesDir() + S("Default.ini")), QByteArray("[Setting]\nProfile=2\n"));
    EXPECT_EQ(test::ReadFile(d.profileManagePath()), test::ReadFile(m_program.file(S("profile_manage.ini"))));
    EXPECT_TRUE(QFile::exists(d.macroManagePath()));
    EXPECT_TRUE(QFile::exists(d.macroListPath()));
    EXPECT_TRUE(QDir(d.macrosDir()).exists());
    EXPECT_EQ(IsMousePlugged(d), 1) << "read from the freshly copied file";

    QFile::remove(d.profilesDir() + S("Default.ini"));
    EXPECT_FALSE(PrepareDataFolder(folders)) << "the second run copies nothing";
    EXPECT_FALSE(QFile::exists(d.profilesDir() + S("Default.ini")));
}

TEST_F(FirstRun, KeepsFilesThatAlreadyExistAndSurvivesMissingFactoryFiles)
{
    QDir().mkpath(folders.data.root());
    test::WriteFile(folders.data.macroManagePath(), "[MACRO_COUNT]\n1=3\n");
    QFile::remove(m_program.file(S("config.ini")));
    ASSERT_TRUE(PrepareDataFolder(folders));
    EXPECT_EQ(test::ReadFile(folders.data.macroManagePath()), QByteArray("[MACRO_COUNT]\n1=3\n"));
    EXPECT_FALSE(QFile::exists(folders.data.profilesDir() + S("Default.ini")));
    EXPECT_TRUE(QFile::exists(folders.data.profileManagePath()));
}

namespace {

mode_t Mode(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// Profiles and macros (which may hold a typed password) are nobody else's
// business, whatever the umask says.
TEST_F(FirstRun, MakesTheDataFolderAndItsFilesPrivate)
{
    // A config home that does not exist yet is made too, the same way.
    const QString configHome = m_home.file(S("config"));
    folders.data = DataFolder(configHome + S("/Q5/Gaming Mouse/"));
    const mode_t saved = ::umask(022);
    const bool copied = PrepareDataFolder(folders);
    ::umask(saved);
    ASSERT_TRUE(copied);
    const DataFolder& d = folders.data;
    for (const QString& folder :
         {configHome, configHome + S("/Q5"), d.root(), d.profilesDir(), d.macrosDir()})
        EXPECT_EQ(Mode(folder), 0700u) << folder.toStdString();
    for (const QString& file :
         {d.profileManagePath(), d.macroManagePath(), d.profilesDir() + S("Default.ini")})
        EXPECT_EQ(Mode(file), 0600u) << file.toStdString();
}

TEST_F(FirstRun, TightensAnOpenDataFolderOnceWithALogLine)
{
    const QString root = folders.data.root();
    ASSERT_TRUE(QDir().mkpath(root));
    ::chmod(QFile::encodeName(root).constData(), 0755);

    test::LogCapture log;
    PrepareDataFolder(folders);
    EXPECT_EQ(Mode(root), 0700u);
    ASSERT_EQ(log.Lines("q5.profiles").size(), 1);
    EXPECT_EQ(log.Count("q5.profiles", root), 1) << log.Lines("q5.profiles").join(u'\n').toStdString();

    PrepareDataFolder(folders);
    EXPECT_EQ(log.Lines("q5.profiles").size(), 1) << "a private folder is left alone, silently";

    // Without a home, the program folder stands in: never ours to change.
    ::chmod(QFile::encodeName(m_program.root()).constData(), 0755);
    PrepareDataFolder(DataFolders{m_program.root(), DataFolder(m_program.root())});
    EXPECT_EQ(Mode(m_program.root()), 0755u);
}

TEST(ProfileManage, ManagementFileReads)
{
    test::TempDataFolder dir;
    DataFolder d(dir.root());
    EXPECT_EQ(IsMousePlugged(d), -1) << "missing file";
    EXPECT_TRUE(MouseConnected(IsMousePlugged(d)));
    EXPECT_EQ(CurrentProfileName(d), QString());
    QStringList names{S("kept")};
    GetProfileList(names, d);
    EXPECT_EQ(names, QStringList{S("kept")});

    test::WriteFile(d.profileManagePath(), "[PROILE_COUNT]\n1=7\n[PROILE_LIST]\n1=Default\n2=../../etc/x\n"
                                           "3=Work\n4=a/b\n5=Gäme\n[CURRENT_PROFILE]\n1=Work\n"
                                           "[MOUSE_PLUG_IN]\n1=0\n");
    EXPECT_EQ(IsMousePlugged(d), 0);
    EXPECT_FALSE(MouseConnected(0));
    EXPECT_EQ(CurrentProfileName(d), S("Work"));
    names.clear();
    GetProfileList(names, d);
    EXPECT_EQ(names, (QStringList{S("Default"), S("Work"), S("Gäme")}))
        << "names that could leave the folder, and the empty names past the list, are skipped";

    test::WriteFile(d.profileManagePath(), "[PROILE_COUNT]\n1=2147483647\n");
    names.clear();
    GetProfileList(names, d);
    EXPECT_TRUE(names.isEmpty());
}

TEST(ProfileManage, NameListsPlugStateAndCurrentProfileWriteWhatTheyRead)
{
    namespace df = datafiles;
    test::TempDataFolder dir;
    DataFolder d(dir.root());
    for (const df::NameList* list : {&df::kProfiles, &df::kMacros}) {
        IniDocument doc;
        EXPECT_FALSE(df::ReadCount(doc, *list).has_value()) << "no count is not a count of 0";
        EXPECT_TRUE(df::ReadNames(doc, *list).isEmpty());
        ASSERT_TRUE(df::WriteNames(doc, *list, {S("One"), S("Two"), S("Three")}));
        ASSERT_TRUE(df::WriteNames(doc, *list, {S("Uno")}));
        EXPECT_EQ(df::ReadCount(doc, *list), 1);
        EXPECT_EQ(df::ReadNames(doc, *list), QStringList{S("Uno")});
        EXPECT_EQ(doc.GetString(list->listSection, S("3"), QString()), S("Three"))
            << "keys of a longer list stay, unread";
        EXPECT_FALSE(df::WriteNames(doc, *list, {S("two\nlines")}));
        // A count above what any list holds reads no further than the limit.
        doc.WriteInt(list->countSection, df::kValueKey, 2000000000);
        EXPECT_EQ(df::ReadNames(doc, *list).size(), df::kMaxListedNames);
    }

    ASSERT_TRUE(df::WriteCurrentProfile(d, S("Arena")));
    EXPECT_EQ(CurrentProfileName(d), S("Arena"));
    ASSERT_TRUE(df::WritePlugState(d, 0));
    EXPECT_EQ(IsMousePlugged(d), 0);
    ASSERT_TRUE(df::WritePlugState(d, std::nullopt));
    EXPECT_EQ(IsMousePlugged(d), -1) << "unknown, as a stopped host leaves it";
    EXPECT_TRUE(test::ReadFile(d.profileManagePath()).contains("[MOUSE_PLUG_IN]\n1=\n"));
    EXPECT_EQ(CurrentProfileName(d), S("Arena"));
}

TEST(ProfileManage, GetAllSettingLoadsValidatesAndCopiesTheBaseline)
{
    test::TempDataFolder dir;
    DataFolder d(dir.root());
    SettingsRecord saved = test::FullRecord();
    saved.groups[1].MouseSensitivity = 0; // invalid: validation makes it 5
    NullPointerSettingsWriter w;
    ASSERT_EQ(SaveProfile(saved, S("P"), d, w), ProfileSaveResult::Saved);

    SettingsRecord loaded{}, working{}, baseline{};
    GetAllSetting(loaded, working, baseline, S("P"), d);
    EXPECT_EQ(loaded.groups[1].MouseSensitivity, 0u);
    EXPECT_EQ(working.groups[1].MouseSensitivity, 5u);
    EXPECT_EQ(std::memcmp(&working, &baseline, sizeof working), 0);

    GetAllSetting(loaded, working, baseline, S("../P"), d);
    EXPECT_EQ(working.Profile, 0u) << "a refused name reads as a missing file";
    EXPECT_EQ(working.groups[0].LedColor, 0u);
}

TEST(ProfileManage, GroupSwitchAcceptsGroupNumbersOneToFive)
{
    const struct
    {
        std::uint64_t w;
        bool ok;
        std::uint32_t profile;
    } cases[] = {{0, false, 4}, {1, true, 0}, {3, true, 2}, {5, true, 4}, {6, false, 4}, {~0ull, false, 4}};
    for (const auto& c : cases) {
        SettingsRecord r = test::FullRecord();
        r.Profile = 4;
        EXPECT_EQ(SwitchToGroupNumber(r, c.w), c.ok) << c.w;
        EXPECT_EQ(r.Profile, c.profile) << c.w;
    }
}
