#include "public/applinks.h"
#include "public/apprule.h"
#include "public/processfacts.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(AppRuleTest, TextsAreReadIntoTheirNormalFormOrRefused)
{
    struct Row
    {
        const char* text;
        const char* normal; // nullptr: refused
    };
    const Row rows[] = {
        {"/usr/games/arena", "/usr/games/arena"},
        {"/usr/games/../games/./arena", "/usr/games/arena"},
        {"exe:Game.EXE", "exe:game.exe"},
        {"EXE: quake.exe ", "exe:quake.exe"},
        {"steam:1245620", "steam:1245620"},
        {"steam:0440", "steam:440"},
        {"class:steam_app_440", "class:steam_app_440"},
        {"class:org.example.Racer", "class:org.example.Racer"},
        {"arena", nullptr},
        {"", nullptr},
        {"/", nullptr},
        {"exe:", nullptr},
        {"exe:.exe", nullptr},
        {"exe:game", nullptr},
        {"exe:Z:\\games\\game.exe", nullptr},
        {"exe:games/game.exe", nullptr},
        {"steam:", nullptr},
        {"steam:0", nullptr},
        {"steam:12a", nullptr},
        {"steam:-5", nullptr},
        {"steam:12345678901", nullptr},
        {"class:", nullptr},
        {"class:two\nlines", nullptr},
        {"/usr/bin/two\nlines", nullptr},
    };
    for (const Row& row : rows) {
        const std::optional<AppRule> rule = AppRule::Parse(S(row.text));
        if (row.normal) {
            ASSERT_TRUE(rule) << row.text;
            EXPECT_EQ(rule->Text(), S(row.normal)) << row.text;
            EXPECT_EQ(AppRule::Parse(rule->Text()), rule) << "the normal form reads as itself: " << row.text;
        } else {
            EXPECT_FALSE(rule) << row.text;
        }
    }
}

// Facts as recorded from real processes.
ProcessFacts Facts(const char* exe, QStringList cmdline, QHash<QString, QString> env = {},
                   QStringList classes = {})
{
    ProcessFacts facts;
    facts.executable = S(exe);
    facts.commandLine = std::move(cmdline);
    facts.environment = std::move(env);
    facts.windowClasses = std::move(classes);
    return facts;
}

const char* const kProtonLoader =
    "/home/u/.steam/steam/steamapps/common/Proton 8.0/dist/bin/wine64-preloader";

const ProcessFacts kNativeGame =
    Facts("/usr/games/arena", {S("/usr/games/arena"), S("--fullscreen")}, {}, {S("arena"), S("Arena")});
const ProcessFacts kWineGame =
    Facts("/usr/lib/wine/wine64-preloader", {S("Z:\\home\\u\\Games\\Quake\\QUAKE.EXE")},
          {{S("WINEPREFIX"), S("/home/u/.wine")}}, {S("quake.exe"), S("quake.exe")});
// Proton's steam.exe shim runs the game as its argument, in the game's
// process, and Steam gives the app id in the environment and the class.
const ProcessFacts kProtonSouls =
    Facts(kProtonLoader,
          {S("C:\\windows\\system32\\steam.exe"),
           S("Z:\\home\\u\\.steam\\steam\\steamapps\\common\\ELDEN RING\\Game\\eldenring.exe")},
          {{S("SteamAppId"), S("1245620")},
           {S("STEAM_COMPAT_APP_ID"), S("1245620")},
           {S("STEAM_COMPAT_DATA_PATH"), S("/home/u/.steam/steam/steamapps/compatdata/1245620")}},
          {S("steam_app_1245620"), S("steam_app_1245620")});
const ProcessFacts kProtonHades =
    Facts(kProtonLoader, {S("Z:\\home\\u\\.steam\\steam\\steamapps\\common\\Hades\\x64\\Hades.exe")},
          {{S("SteamAppId"), S("1145360")}}, {S("hades.exe"), S("hades.exe")});
const ProcessFacts kProtonOther =
    Facts(kProtonLoader, {S("Z:\\games\\other.exe")}, {{S("SteamAppId"), S("999")}});
// Proton's own wrapper, a Python script handed the game's Unix path.
const ProcessFacts kProtonWrapper =
    Facts("/usr/bin/python3.11",
          {S("python3"), S("/home/u/.steam/steam/steamapps/common/Proton 8.0/proton"), S("waitforexitandrun"),
           S("/home/u/.steam/steam/steamapps/common/Hades/x64/Hades.exe")},
          {{S("SteamAppId"), S("1145360")}});
const ProcessFacts kNothing;
// A native program handed a file that ends in .exe is not that game.
const ProcessFacts kArchiver = Facts("/usr/bin/7z", {S("7z"), S("x"), S("hades.exe")});

class ProfileForTest : public ::testing::Test
{
protected:
    ProfileForTest() : folder(m_dir.root()), links(folder) {}

    void LinkAll(const QList<std::pair<const char*, const char*>>& pairs)
    {
        for (const auto& [profile, rule] : pairs)
            ASSERT_EQ(links.Link(S(profile), S(rule)), AppLinks::Outcome::Done) << rule;
    }

    test::TempDataFolder m_dir;
    DataFolder folder;
    AppLinks links;
};

TEST_F(ProfileForTest, EachGameGetsItsOwnProfileThoughProtonGamesShareALoader)
{
    LinkAll({{"Arena", "/usr/games/arena"},
             {"Quake", "exe:quake.exe"},
             {"Souls", "steam:1245620"},
             {"Hades", "exe:Hades.exe"},
             {"AnyProton", kProtonLoader}});
    struct Row
    {
        const char* what;
        const ProcessFacts& facts;
        const char* profile; // nullptr: none
    };
    const Row rows[] = {
        {"native game by its path", kNativeGame, "Arena"},
        {"Wine game by argv[0], letter case aside", kWineGame, "Quake"},
        {"Proton game by its app id over the loader's path", kProtonSouls, "Souls"},
        {"Proton game by its exe over the loader's path", kProtonHades, "Hades"},
        {"unlinked Proton game by the loader's path", kProtonOther, "AnyProton"},
        {"Proton's wrapper by the .exe it is handed", kProtonWrapper, "Hades"},
        {"native program with an .exe argument", kArchiver, nullptr},
        {"nothing known", kNothing, nullptr},
    };
    for (const Row& row : rows) {
        const std::optional<QString> profile = links.ProfileFor(row.facts);
        if (row.profile)
            EXPECT_EQ(profile, S(row.profile)) << row.what;
        else
            EXPECT_FALSE(profile) << row.what << ": " << profile.value_or(QString()).toStdString();
    }
}

// One window every kind of rule matches; the most specific link wins,
// whatever order the links were made in.
TEST_F(ProfileForTest, TheMostSpecificRuleWins)
{
    const ProcessFacts facts = kProtonSouls;
    struct Row
    {
        QList<std::pair<const char*, const char*>> links;
        const char* winner;
    };
    const Row rows[] = {
        {{{"Class", "class:steam_app_1245620"},
          {"Path", kProtonLoader},
          {"Exe", "exe:eldenring.exe"},
          {"App", "steam:1245620"}},
         "App"},
        {{{"Class", "class:STEAM_APP_1245620"}, {"Path", kProtonLoader}, {"Exe", "exe:steam.exe"}}, "Exe"},
        {{{"Class", "class:steam_app_1245620"}, {"Path", kProtonLoader}}, "Path"},
        {{{"Class", "class:steam_app_1245620"}}, "Class"},
        // The class steam_app_N carries the app id where the environment
        // cannot be read.
        {{{"Class", "class:other"}, {"App", "steam:1245620"}}, "App"},
    };
    for (const Row& row : rows) {
        QFile::remove(links.path());
        LinkAll(row.links);
        EXPECT_EQ(links.ProfileFor(facts), S(row.winner)) << row.winner;
        ProcessFacts classOnly;
        classOnly.windowClasses = facts.windowClasses;
        if (QString::fromUtf8(row.winner) == u"App") {
            EXPECT_EQ(links.ProfileFor(classOnly), S("App")) << "by the class steam_app_N alone";
        }
    }
}

// A window picked from those on screen is linked by the most specific rule
// its process gives, and that rule brings it back.
TEST(AppRuleTest, ARunningWindowGivesItsMostSpecificRule)
{
    ProcessFacts unknownClassOnly;
    unknownClassOnly.windowClasses = {S("xterm"), S("XTerm")};
    const struct
    {
        const ProcessFacts& facts;
        const char* rule; // nullptr: none
    } rows[] = {
        {kNativeGame, "/usr/games/arena"}, {kWineGame, "exe:quake.exe"},      {kProtonSouls, "steam:1245620"},
        {kProtonWrapper, "steam:1145360"}, {unknownClassOnly, "class:xterm"}, {kNothing, nullptr},
    };
    for (const auto& row : rows) {
        const std::optional<AppRule> rule = AppRule::For(row.facts);
        if (!row.rule) {
            EXPECT_FALSE(rule);
            continue;
        }
        ASSERT_TRUE(rule) << row.rule;
        EXPECT_EQ(rule->Text(), S(row.rule));
        EXPECT_TRUE(rule->Matches(row.facts)) << row.rule;
    }
    ProcessFacts hadesNoAppId = kProtonHades;
    hadesNoAppId.environment.clear();
    hadesNoAppId.windowClasses.clear();
    EXPECT_EQ(AppRule::For(hadesNoAppId)->Text(), S("exe:hades.exe"));
}

// A hand-edited file keeps working: rules are compared in their normal form.
TEST_F(ProfileForTest, StoredRulesAreReadAsWritten)
{
    test::WriteFile(links.path(), "[APP_PROFILES]\nCOUNT=4\n"
                                  "[LINK_1]\nProgram=\"EXE:Quake.Exe\"\nProfile=\"Quake\"\n"
                                  "[LINK_2]\nProgram=\"steam:abc\"\nProfile=\"Broken\"\n"
                                  "[LINK_3]\nProgram=\"/usr/games/arena\"\nProfile=\"Arena\"\n"
                                  "[LINK_4]\nProgram=\"steam:01145360\"\nProfile=\"Hades\"\n");
    EXPECT_EQ(links.Read().size(), 3) << "the damaged rule is skipped";
    EXPECT_EQ(links.ProfileFor(kWineGame), S("Quake"));
    EXPECT_EQ(links.ProfileFor(kNativeGame), S("Arena"));
    EXPECT_EQ(links.ProfileFor(kProtonHades), S("Hades"));
    // Linking again in the normal form finds the stored one, not a second.
    QString replaced;
    EXPECT_EQ(links.Link(S("Doom"), S("exe:quake.exe"), &replaced), AppLinks::Outcome::Done);
    EXPECT_EQ(replaced, S("Quake"));
}

// The facts of a process as /proc gives them, from a recorded /proc folder:
// NUL-separated command line and environment, the exe link of a replaced
// program, and only the environment a rule needs kept.
TEST(ProcessFactsTest, ReadFromProc)
{
    test::TempDataFolder dir;
    const QString proc = dir.file(S("proc"));
    const QString pidDir = proc + S("/4242/");
    ASSERT_TRUE(QDir().mkpath(pidDir));
    ASSERT_EQ(symlink("/opt/proton/bin/wine64-preloader (deleted)", QFile::encodeName(pidDir + S("exe"))), 0);
    test::WriteFile(pidDir + S("cmdline"), QByteArray("Z:\\games\\Hades.exe\0--windowed\0", 30));
    test::WriteFile(pidDir + S("environ"),
                    QByteArray("HOME=/home/u\0SteamAppId=1145360\0API_TOKEN=secret\0=odd\0noequals\0"
                               "STEAM_COMPAT_APP_ID=1145360\0",
                               91));
    const ProcessFacts facts = ProcessFacts::OfProcess(4242, proc);
    EXPECT_EQ(facts.executable, S("/opt/proton/bin/wine64-preloader"));
    EXPECT_EQ(facts.commandLine, (QStringList{S("Z:\\games\\Hades.exe"), S("--windowed")}));
    EXPECT_EQ(facts.environment, (QHash<QString, QString>{{S("SteamAppId"), S("1145360")},
                                                          {S("STEAM_COMPAT_APP_ID"), S("1145360")}}));
    EXPECT_EQ(facts.WindowsExecutables(), QStringList{S("hades.exe")});
    EXPECT_EQ(facts.SteamAppIds(), QStringList{S("1145360")});

    // A process gone, or one that was never there: nothing, and no crash.
    EXPECT_TRUE(ProcessFacts::OfProcess(4243, proc).isEmpty());
    EXPECT_TRUE(ProcessFacts::OfProcess(0).isEmpty());
    EXPECT_TRUE(ProcessFacts::OfProcess(-1).isEmpty());
    // The real /proc of this process.
    const ProcessFacts self = ProcessFacts::OfProcess(getpid());
    EXPECT_FALSE(self.executable.isEmpty());
    EXPECT_FALSE(self.commandLine.isEmpty());
}

} // namespace
