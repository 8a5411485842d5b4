#include "public/applinks.h"
#include "public/profilemanage.h"
#include "public/profilestore.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class AppLinksTest : public ::testing::Test
{
protected:
    AppLinksTest() : folder(m_dir.root()), links(folder)
    {
        test::WriteFile(m_dir.file(S("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=3\n[PROILE_LIST]\n1=Default\n2=Arena\n3=Racing\n"
                        "[CURRENT_PROFILE]\n1=Default\n");
        // Real files, so their paths are what a window's process reports.
        game = m_dir.file(S("games/arena"));
        other = m_dir.file(S("games/racer"));
        QDir().mkpath(m_dir.file(S("games")));
        test::WriteFile(game, "#!/bin/true\n");
        test::WriteFile(other, "#!/bin/true\n");
    }

    test::TempDataFolder m_dir;
    DataFolder folder;
    AppLinks links;
    QString game;
    QString other;
};

TEST_F(AppLinksTest, LinksAreKeptOnePerProgramAndSurviveAReread)
{
    EXPECT_TRUE(links.Read().isEmpty()) << "no file: no links";
    EXPECT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Done);
    EXPECT_EQ(links.Link(S("Arena"), other), AppLinks::Outcome::Done);
    EXPECT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Unchanged);

    // A second profile for the same program takes it over and says from whom.
    QString replaced;
    EXPECT_EQ(links.Link(S("Racing"), other, &replaced), AppLinks::Outcome::Done);
    EXPECT_EQ(replaced, S("Arena"));

    const AppLinks reread(folder);
    EXPECT_EQ(reread.ProgramsOf(S("Arena")), QStringList{game});
    EXPECT_EQ(reread.ProfileOf(other), S("Racing"));
    EXPECT_FALSE(reread.ProfileOf(S("/usr/bin/unlinked")));

    EXPECT_EQ(links.Unlink(S("Arena"), game), AppLinks::Outcome::Done);
    EXPECT_EQ(links.Unlink(S("Arena"), game), AppLinks::Outcome::Unchanged);
    EXPECT_EQ(links.Read(), (QList<AppLink>{{other, S("Racing")}}));
}

TEST_F(AppLinksTest, ProgramsAreStoredAsTheirRealPath)
{
    // A link through a symbolic link matches the process, which reports the
    // real file; odd characters in a path round-trip through the file.
    const QString odd = m_dir.file(S("games/\"quoted\" ; name=x "));
    test::WriteFile(odd, "x");
    const QString alias = m_dir.file(S("alias"));
    ASSERT_TRUE(QFile::link(game, alias));
    EXPECT_EQ(links.Link(S("Arena"), alias), AppLinks::Outcome::Done);
    EXPECT_EQ(links.Link(S("Racing"), odd), AppLinks::Outcome::Done);
    EXPECT_EQ(AppLinks(folder).ProfileOf(game), S("Arena"));
    EXPECT_EQ(AppLinks(folder).ProfileOf(odd), S("Racing"));
}

TEST_F(AppLinksTest, RefusesWhatCannotBeAProfileOrAProgram)
{
    struct Row
    {
        const char* profile;
        QString program;
        AppLinks::Outcome outcome;
    };
    const Row rows[] = {
        {"../outside", game, AppLinks::Outcome::NotAFileName},
        {"a/b", game, AppLinks::Outcome::NotAFileName},
        {"", game, AppLinks::Outcome::NotAFileName},
        {"Arena", S("arena"), AppLinks::Outcome::NotAProgram},
        {"Arena", S(""), AppLinks::Outcome::NotAProgram},
        {"Arena", S("/usr/bin/two\nlines"), AppLinks::Outcome::NotAProgram},
    };
    for (const Row& row : rows)
        EXPECT_EQ(links.Link(S(row.profile), row.program), row.outcome)
            << row.profile << " " << row.program.toStdString();
    EXPECT_FALSE(QFile::exists(links.path())) << "nothing refused is written";
}

TEST_F(AppLinksTest, DamagedFileReadsAsWhatIsUsable)
{
    test::WriteFile(links.path(), "[APP_PROFILES]\nCOUNT=4\n"
                                  "[LINK_1]\nProgram=/usr/bin/good\nProfile=Arena\n"
                                  "[LINK_2]\nProgram=relative/path\nProfile=Arena\n"
                                  "[LINK_3]\nProgram=/usr/bin/evil\nProfile=../../etc\n"
                                  "[LINK_4]\nProfile=Racing\n");
    EXPECT_EQ(links.Read(), (QList<AppLink>{{S("/usr/bin/good"), S("Arena")}}));
    // The same sections in another order, other letter case, a second
    // section or key of a name (the first wins), and names that only look
    // alike: read as a lookup of each key would read them.
    test::WriteFile(links.path(), "[LINK_2]\nprofile=Racing\nPROGRAM=\"/usr/bin/two\"\nProgram=/usr/bin/no\n"
                                  "[app_profiles]\nCount=3\n"
                                  "[link_1]\nProgram=/usr/bin/one\nProfile=Arena\n"
                                  "[LINK_1]\nProgram=/usr/bin/shadowed\nProfile=Default\n"
                                  "[LINK_03]\nProgram=/usr/bin/padded\nProfile=Arena\n"
                                  "[LINK_3 ]\n Program = /usr/bin/three \nProfile=Default\n"
                                  "[LINK_4]\nProgram=/usr/bin/past\nProfile=Arena\n");
    EXPECT_EQ(links.Read(), (QList<AppLink>{{S("/usr/bin/one"), S("Arena")},
                                            {S("/usr/bin/two"), S("Racing")},
                                            {S("/usr/bin/three"), S("Default")}}));

    // A count beyond what any writer writes: the file reads as no links, and
    // a change does not rewrite it with only itself.
    const QByteArray damaged =
        "[APP_PROFILES]\nCOUNT=99999999\n[LINK_1]\nProgram=/usr/bin/a\nProfile=Arena\n";
    test::WriteFile(links.path(), damaged);
    EXPECT_TRUE(links.Read().isEmpty());
    EXPECT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::NotWritten);
    EXPECT_EQ(test::ReadFile(links.path()), damaged);
}

// A full file: every link is read, and one more is refused instead of making
// the file one the reader takes as damaged.
TEST_F(AppLinksTest, ALinkBeyondTheLimitIsRefusedAndTheLinksStay)
{
    QByteArray text = "[APP_PROFILES]\nCOUNT=" + QByteArray::number(AppLinks::kMaxLinks) + "\nFOLLOW=1\n";
    for (int i = 1; i <= AppLinks::kMaxLinks; ++i) {
        text += "[LINK_" + QByteArray::number(i) + "]\nProgram=\"/opt/p" + QByteArray::number(i) +
                "\"\nProfile=\"" + (i % 2 ? "Arena" : "Racing") + "\"\n";
    }
    test::WriteFile(links.path(), text);
    const QList<AppLink> all = links.Read();
    ASSERT_EQ(all.size(), AppLinks::kMaxLinks);
    EXPECT_EQ(all.front(), (AppLink{S("/opt/p1"), S("Arena")}));
    EXPECT_EQ(all.back(), (AppLink{S("/opt/p10000"), S("Racing")}));

    EXPECT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Full);
    EXPECT_EQ(test::ReadFile(links.path()), text);
    // Moving a linked program to another profile adds nothing, so it still works.
    QString replaced;
    EXPECT_EQ(links.Link(S("Default"), S("/opt/p2"), &replaced), AppLinks::Outcome::Done);
    EXPECT_EQ(replaced, S("Racing"));
    EXPECT_EQ(links.Read().size(), AppLinks::kMaxLinks);
    EXPECT_EQ(links.ProfileOf(S("/opt/p2")), S("Default"));
    EXPECT_EQ(links.ProfileOf(S("/opt/p9999")), S("Arena"));
}

TEST_F(AppLinksTest, FollowingIsOnUntilTurnedOffAndKeepsTheLinks)
{
    ASSERT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Done);
    EXPECT_TRUE(links.FollowProgramInFront());
    EXPECT_TRUE(links.SetFollowProgramInFront(false));
    EXPECT_FALSE(AppLinks(folder).FollowProgramInFront());
    EXPECT_EQ(links.ProfileOf(game), S("Arena"));
}

TEST_F(AppLinksTest, UnwritableFileChangesNothingAndSaysSo)
{
    ASSERT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Done);
    const QByteArray before = test::ReadFile(links.path());
    // The atomic write's temporary file cannot be made: a folder holds its
    // name. That fails for root too, unlike a read-only folder.
    ASSERT_TRUE(QDir().mkdir(m_dir.file(S(".app_profiles.ini.tmp"))));
    EXPECT_EQ(links.Link(S("Racing"), other), AppLinks::Outcome::NotWritten);
    EXPECT_EQ(links.RenameProfile(S("Arena"), S("Arena2")), AppLinks::Outcome::NotWritten);
    EXPECT_FALSE(links.SetFollowProgramInFront(false));
    EXPECT_EQ(test::ReadFile(links.path()), before);
}

// The profile menu's rename and delete carry the links along or drop them.
TEST_F(AppLinksTest, RenameCarriesLinksAndDeleteDropsThem)
{
    test::WriteFile(m_dir.file(S("Profiles/Arena.ini")), "[Setting]\nProfile=1\n");
    ASSERT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Done);
    ASSERT_EQ(links.Link(S("Racing"), other), AppLinks::Outcome::Done);

    QStringList names;
    GetProfileList(names, folder);
    ProfileStore store(names, DataFolders{m_dir.root(), folder});
    ASSERT_EQ(store.Rename(1, S("Arena Night")), ProfileStore::Outcome::Done);
    EXPECT_EQ(links.ProfileOf(game), S("Arena Night"));
    EXPECT_EQ(links.ProfileOf(other), S("Racing"));

    // A refused rename leaves the links where they were.
    EXPECT_EQ(store.Rename(1, S("../x")), ProfileStore::Outcome::NotAFileName);
    EXPECT_EQ(links.ProfileOf(game), S("Arena Night"));

    ASSERT_EQ(store.Delete(1), ProfileStore::Outcome::Done);
    EXPECT_FALSE(links.ProfileOf(game));
    EXPECT_EQ(links.ProfileOf(other), S("Racing"));
}

TEST_F(AppLinksTest, RenameThatCannotTakeTheLinksAlongDoesNotHappen)
{
    test::WriteFile(m_dir.file(S("Profiles/Arena.ini")), "[Setting]\nProfile=1\n");
    ASSERT_EQ(links.Link(S("Arena"), game), AppLinks::Outcome::Done);
    ASSERT_TRUE(QDir().mkdir(m_dir.file(S(".app_profiles.ini.tmp"))));

    QStringList names;
    GetProfileList(names, folder);
    ProfileStore store(names, DataFolders{m_dir.root(), folder});
    EXPECT_EQ(store.Rename(1, S("Arena Night")), ProfileStore::Outcome::NotWritten);
    EXPECT_EQ(store.names()[1], S("Arena"));
    QStringList saved;
    GetProfileList(saved, folder);
    EXPECT_EQ(saved[1], S("Arena"));
    EXPECT_TRUE(QFile::exists(m_dir.file(S("Profiles/Arena.ini"))));
    EXPECT_FALSE(QFile::exists(m_dir.file(S("Profiles/Arena Night.ini"))));
    EXPECT_EQ(links.ProfileOf(game), S("Arena"));
}

} // namespace
