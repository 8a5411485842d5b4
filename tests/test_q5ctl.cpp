#include "macros/macrocompile.h"
#include "macros/macromodel.h"
#include "public/datafolder.h"
#include "public/fixedtext.h"
#include "public/inidocument.h"
#include "public/inifile.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

// Program output compares as text, so a failure shows the text.
static void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

using namespace q5;
using q5::test::FullRecord;
using q5::test::ReadFile;
using q5::test::ReadOnlyFolder;
using q5::test::TempDataFolder;
using q5::test::WriteFile;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList L(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* w : words)
        list.append(S(w));
    return list;
}

struct Result
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A macro file as the editor saves it; only the block and the three values
// the compile reads matter here.
QByteArray MacroText(const std::vector<MacroEntry>& entries, int repeatType = 2, int repeatTime = 1)
{
    MacroEntry block[kMacroEntries] = {};
    for (std::size_t i = 0; i < entries.size(); ++i)
        block[i] = entries[i];
    return "[Setting]\nRepeatType=" + QByteArray::number(repeatType) +
           "\nRepeatTime=" + QByteArray::number(repeatTime) +
           "\nCount=" + QByteArray::number(static_cast<int>(entries.size())) +
           "\nMacroSetting_0=" + IniDocument::EncodeStruct(block, sizeof block).toLatin1() + "\n";
}

constexpr std::uint8_t kA = 0x14; // key number of A: code 0x41, HID usage 0x04
constexpr std::uint8_t kDelay = 0xFF;
constexpr std::uint8_t kLeft = 0xF0;

// Runs the built program against a temporary data folder. XDG_CONFIG_HOME
// points at a second temporary folder, so a run without --data can never
// reach the real configuration.
class Q5ctl : public testing::Test
{
protected:
    Result RunRaw(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("XDG_CONFIG_HOME"), m_configHome.path());
        // A window bus of its own: a configuration program another test runs
        // must not make the commands that change lists refuse.
        env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
        process.setProcessEnvironment(env);
        process.start(S(Q5_BIN_DIR "/q5ctl"), args);
        const QString shown = args.join(u' ');
        EXPECT_TRUE(process.waitForFinished(30000)) << shown.toStdString();
        // Whatever the input, the answer is an exit status, never a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << shown.toStdString();
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    Result Run(const QStringList& args) { return RunRaw(QStringList{S("--data"), m_data.root()} + args); }

    QString File(const char* relative) const { return m_data.file(S(relative)); }

    void ExpectFailure(const Result& r, int code, const QStringList& args)
    {
        const std::string shown = args.join(u' ').toStdString();
        EXPECT_EQ(r.code, code) << shown << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << shown << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith("q5ctl: ")) << shown << "\n" << r.err.toStdString();
        if (code == 2) {
            EXPECT_TRUE(r.err.contains("--help")) << shown;
        }
    }

    TempDataFolder m_data;
    QTemporaryDir m_configHome;
    QTemporaryDir m_runtime;
};

// ---------------------------------------------------------------- calling

TEST_F(Q5ctl, HelpListsEveryCommandOnStdout)
{
    for (const QStringList& args : {L({"--help"}), L({"help"}), L({"profile", "show", "--help"})}) {
        const Result r = RunRaw(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.isEmpty());
        EXPECT_TRUE(r.out.startsWith("Usage: q5ctl")) << r.out.toStdString();
        for (const char* command : {"ini get FILE",
                                    "ini get-int",
                                    "ini get-struct",
                                    "ini set FILE",
                                    "ini set-int",
                                    "ini set-struct",
                                    "profile show",
                                    "profile list",
                                    "profile current",
                                    "profile new NAME",
                                    "profile copy FROM TO",
                                    "profile rename FROM TO",
                                    "profile delete NAME",
                                    "macro show",
                                    "macro compile",
                                    "macro list",
                                    "macro rename FROM TO",
                                    "macro delete NAME [--force]",
                                    "key NUMBER",
                                    "vk CODE",
                                    "--data DIR"})
            EXPECT_TRUE(r.out.contains(command)) << command;
    }
}

TEST_F(Q5ctl, UsageErrorsExitWithTwoAndChangeNothing)
{
    const QString ini = File("kept.ini");
    const QByteArray kept = "[S]\nK=old\nB=0A0B15\n";
    WriteFile(ini, kept);
    const QString f = ini;
    const std::vector<QStringList> cases = {
        {},
        L({"frobnicate"}),
        L({"ini"}),
        L({"ini", "delete"}),
        L({"profile"}),
        QStringList{S("ini"), S("get"), f, S("S")},
        QStringList{S("ini"), S("set"), f, S("S"), S("K")},
        QStringList{S("ini"), S("set"), f, S("S"), S("K"), S("v"), S("extra")},
        QStringList{S("ini"), S("get-int"), f, S("S"), S("K"), S("abc")},
        QStringList{S("ini"), S("get-int"), f, S("S"), S("K"), S(" 5")},
        QStringList{S("ini"), S("set-int"), f, S("S"), S("K"), S("2147483648")},
        QStringList{S("ini"), S("set-int"), f, S("S"), S("K"), S("12abc")},
        QStringList{S("ini"), S("get-struct"), f, S("S"), S("B"), S("-1")},
        QStringList{S("ini"), S("set-struct"), f, S("S"), S("B"), S("ABC")},
        QStringList{S("ini"), S("set-struct"), f, S("S"), S("B"), S("0G")},
        QStringList{S("ini"), S("set-struct"), f, S("S"), S("B"), S("0x0A")},
        QStringList{S("ini"), S("set"), f, S("S"), S("K"), S("v"), S("--raw")},
        QStringList{S("ini"), S("set"), f, S("S"), S("K"), S("--v")},
        L({"profile", "show"}),
        L({"profile", "show", "Default", "--file", "/tmp/x.ini"}),
        L({"profile", "list", "extra"}),
        L({"macro", "compile", "--raw", "m"}),
        L({"key", "256"}),
        L({"key", "-1"}),
        L({"key", "0x"}),
        L({"vk", "0x1G"}),
        L({"vk", "65", "66"}),
        L({"key", "1", "--file", "x"}),
        L({"key", "1", "--data"}),
        L({"key", "1", "--data="}),
    };
    for (const QStringList& args : cases)
        ExpectFailure(Run(args), 2, args);
    ExpectFailure(RunRaw({}), 2, {});
    EXPECT_EQ(ReadFile(ini), kept);
}

TEST_F(Q5ctl, DataFolderOptionStandsAnywhereAndDefaultsToTheConfigFolder)
{
    const QByteArray manage = "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Here\n[CURRENT_PROFILE]\n1=Here\n";
    WriteFile(File("profile_manage.ini"), manage);
    const QString root = m_data.root();
    for (const QStringList& args : {QStringList{S("--data"), root, S("profile"), S("current")},
                                    QStringList{S("profile"), S("current"), S("--data"), root},
                                    QStringList{S("profile"), S("--data=") + root, S("current")}}) {
        const Result r = RunRaw(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "Here\n");
    }

    const QString defaultRoot = m_configHome.path() + S("/Q5/Gaming Mouse");
    ASSERT_TRUE(QDir().mkpath(defaultRoot));
    WriteFile(defaultRoot + S("/profile_manage.ini"), "[CURRENT_PROFILE]\n1=Default place\n");
    const Result r = RunRaw(L({"profile", "current"}));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Default place\n");
}

// ---------------------------------------------------------------- ini

TEST_F(Q5ctl, IniValuesWrittenAreReadBackByTheProgramAndTheTool)
{
    const QString f = File("values.ini");
    // What the tool does not touch must survive its writes.
    WriteFile(f, "; kept comment\n[Other]\nX=1\n");
    const QString text = S("Grüße ✓ = tab\there");
    for (const QStringList& args :
         {QStringList{S("ini"), S("set"), f, S("Main"), S("Text"), text},
          QStringList{S("ini"), S("set-int"), f, S("Main"), S("Neg"), S("-5")},
          QStringList{S("ini"), S("set-int"), f, S("Main"), S("Hex"), S("0x10")},
          QStringList{S("ini"), S("set-struct"), f, S("Main"), S("Block"), S("0a0BfF")},
          QStringList{S("ini"), S("set"), f, S("Main"), S("Empty"), QString()},
          QStringList{S("ini"), S("set"), S("--"), f, S("Main"), S("Dash"), S("--raw")}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }

    const CIniFile ini(f);
    EXPECT_EQ(ini.GetString(S("Main"), S("Text")), text);
    EXPECT_EQ(ini.GetInt(S("Main"), S("Neg"), 0), -5);
    EXPECT_EQ(ini.GetInt(S("Main"), S("Hex"), 0), 16);
    std::uint8_t block[3] = {};
    ASSERT_TRUE(ini.GetStruct(S("Main"), S("Block"), block, sizeof block));
    EXPECT_EQ(block[0], 0x0A);
    EXPECT_EQ(block[1], 0x0B);
    EXPECT_EQ(block[2], 0xFF);
    EXPECT_EQ(ini.GetString(S("Main"), S("Dash")), S("--raw"));
    EXPECT_TRUE(ReadFile(f).startsWith("; kept comment\n[Other]\nX=1\n"));

    struct Get
    {
        QStringList args;
        QByteArray out;
    };
    const std::vector<Get> gets = {
        {{S("ini"), S("get"), f, S("main"), S("text")}, text.toUtf8() + "\n"},
        {{S("ini"), S("get"), f, S("Main"), S("Missing")}, "\n"},
        {{S("ini"), S("get"), f, S("Main"), S("Missing"), S("fallback")}, "fallback\n"},
        {{S("ini"), S("get"), f, S("Main"), S("Empty"), S("fallback")}, "fallback\n"},
        {{S("ini"), S("get"), File("absent.ini"), S("Main"), S("Text"), S("d")}, "d\n"},
        {{S("ini"), S("get-int"), f, S("Main"), S("Neg"), S("7")}, "-5\n"},
        {{S("ini"), S("get-int"), f, S("Main"), S("Missing"), S("-0x20")}, "-32\n"},
        {{S("ini"), S("get-struct"), f, S("Main"), S("Block"), S("3")}, "0A0BFF\n"},
    };
    for (const Get& get : gets) {
        const Result r = Run(get.args);
        EXPECT_EQ(r.code, 0) << get.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, get.out) << get.args.join(u' ').toStdString();
    }
}

TEST_F(Q5ctl, IniStructBlocksThatDoNotDecodeAreRefused)
{
    const QString f = File("blocks.ini");
    WriteFile(f, "[S]\nGood=0A0B15\nBadSum=0A0B16\nNotHex=0A0Z15\n");
    for (const char* key : {"Good", "BadSum", "NotHex", "Missing"}) {
        for (const char* size : {"2", "3"}) {
            const QStringList args{S("ini"), S("get-struct"), f, S("S"), S(key), S(size)};
            const Result r = Run(args);
            if (S(key) == u"Good" && S(size) == u"2") {
                EXPECT_EQ(r.code, 0);
                EXPECT_EQ(r.out, "0A0B\n");
            } else {
                ExpectFailure(r, 1, args);
            }
        }
    }
}

TEST_F(Q5ctl, IniWritesThatCannotBeMadeFailAndKeepTheFile)
{
    const QString f = File("kept.ini");
    const QByteArray kept = "[S]\nK=old\n";
    WriteFile(f, kept);
    const std::vector<QStringList> refused = {
        {S("ini"), S("set"), f, S("S"), S("K"), S("two\nlines")},
        {S("ini"), S("set"), f, S("S"), S("K"), S("cr\rhere")},
        {S("ini"), S("set"), f, S("S"), S("K=x"), S("v")},
        {S("ini"), S("set"), f, S("S]"), S("K"), S("v")},
        {S("ini"), S("set"), f, S("S"), QString(), S("v")},
        {S("ini"), S("set-int"), f, QString(), S("K"), S("1")},
        {S("ini"), S("set-struct"), f, S("S"), S("K\n"), S("00")},
    };
    for (const QStringList& args : refused) {
        const Result r = Run(args);
        ExpectFailure(r, 1, args);
        EXPECT_TRUE(r.err.contains("refused")) << r.err.toStdString();
    }
    EXPECT_EQ(ReadFile(f), kept);

    // The folder is missing, or the path is a folder: nothing can be written.
    for (const QString& path : {File("no such folder/x.ini"), File("Profiles")}) {
        const QStringList args{S("ini"), S("set"), path, S("S"), S("K"), S("v")};
        ExpectFailure(Run(args), 1, args);
    }
    EXPECT_FALSE(QFile::exists(File("no such folder")));
    // Reading a folder as a file would answer every get with its default.
    const QStringList read{S("ini"), S("get"), File("Profiles"), S("S"), S("K"), S("d")};
    ExpectFailure(Run(read), 1, read);
}

// ---------------------------------------------------------------- profiles

TEST_F(Q5ctl, ProfileShowRawPrintsTheFileAsItIs)
{
    // A comment and a key the program does not know show that nothing is
    // re-written on the way.
    const QByteArray saved = "; kept by hand\n[Extra]\nNote=mine\n" + ProfileText(FullRecord());
    WriteFile(File("Profiles/Full set.ini"), saved);
    const QString elsewhere = m_configHome.path() + S("/copy.ini");
    WriteFile(elsewhere, saved);
    for (const QStringList& args :
         {L({"profile", "show", "Full set", "--raw"}),
          QStringList{S("profile"), S("show"), S("--raw"), S("--file"), elsewhere}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, saved) << args.join(u' ').toStdString();
    }
}

TEST_F(Q5ctl, ProfileShowPrintsAReadableTableCorrectedAsTheProgramLoadsIt)
{
    SettingsRecord unread{};
    InitSettings(unread);
    SettingsRecord r{};
    CheckSettings(r, unread);
    r.Profile = 1;
    r.PollingRate = 77; // out of range: the program loads 2
    SettingsGroup& g = r.groups[1];
    g.buttons[0].ButtonFunc = FUNC_SINGLE_KEY;
    g.buttons[0].ButtonID = 0x04; // HID usage of A
    g.buttons[1].ButtonFunc = FUNC_MACRO;
    StoreFixedText(g.buttons[1].MacroName, S("Burst fire"));
    g.buttons[2].ButtonFunc = FUNC_RUN_PROGRAM;
    StoreFixedText(g.buttons[2].Path, S("/usr/games/arena"));
    g.buttons[3].ButtonFunc = 200; // no function the program knows
    g.DPI = 2;
    g.DPIStageValue[0] = {1, 4, 4};
    g.DPIStageValue[1] = {1, 9, 18};
    g.DPIStageValue[4] = {1, 62, 62};
    g.LedColor = 0x00FF8000; // blue 0xFF, green 0x80, red 0
    g.LedState = 4;
    g.FlashState = 1;
    r.groups[2].LedState = 1;
    WriteFile(File("Profiles/Arena.ini"), ProfileText(r));

    const Result shown = Run(L({"profile", "show", "Arena"}));
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    const QByteArray group2 = "Group 2 (current)\n"
                              "  DPI stages: 1: 400 DPI, 2: 800x1600 DPI*, 3: 3200 DPI, 4: 4800 DPI, "
                              "5: 5600 DPI (* selected)\n"
                              "  LED: #0080FF, breathing\n"
                              "  Button  Function        Key, macro or program\n"
                              "  1       key             A\n"
                              "  2       macro           Burst fire\n"
                              "  3       run program     /usr/games/arena\n"
                              "  4       function 200\n"
                              "  5       forward\n"
                              "  6       DPI up\n"
                              "  7       DPI down\n"
                              "  8       next group\n"
                              "  9       scroll up\n"
                              "  10      scroll down\n";
    EXPECT_TRUE(shown.out.startsWith("Current group: 2\nPolling rate: 500 Hz\n\nGroup 1\n"))
        << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(group2)) << shown.out.toStdString();
    EXPECT_TRUE(
        shown.out.contains("Group 1\n  DPI stages: 1: 800 DPI, 2: 1600 DPI, 3: 3200 DPI*, 4: 4800 DPI, "
                           "5: 5600 DPI (* selected)\n  LED: #FF0000, steady\n"));
    EXPECT_TRUE(
        shown.out.contains("Group 3\n  DPI stages: 1: 800 DPI, 2: 1600 DPI, 3: 3200 DPI*, 4: 4800 DPI, "
                           "5: 5600 DPI (* selected)\n  LED: #FFFF00, off\n"));
    EXPECT_EQ(shown.out.count("\nGroup "), 5);

    // The same file through --file.
    const Result byPath = Run({S("profile"), S("show"), S("--file"), File("Profiles/Arena.ini")});
    EXPECT_EQ(byPath.out, shown.out);
}

TEST_F(Q5ctl, ProfileShowRefusesUnsafeNamesMissingAndForeignFiles)
{
    // A file one level up, which a name with ".." must not reach.
    WriteFile(File("secret.ini"), ProfileText(FullRecord()));
    WriteFile(File("Profiles/Macro.ini"), MacroText({{1, kA}}));
    WriteFile(File("Profiles/Garbage.ini"), QByteArray("\x00\xFF\x01 binary\n\x7F", 12));
    const std::vector<QStringList> cases = {
        {S("profile"), S("show"), QString()},
        L({"profile", "show", ".."}),
        L({"profile", "show", "../secret"}),
        L({"profile", "show", "a\\b"}),
        L({"profile", "show", "tab\there"}),
        L({"profile", "show", "Nobody"}),
        L({"profile", "show", "Macro"}),
        L({"profile", "show", "Garbage", "--raw"}),
        QStringList{S("profile"), S("show"), S("--file"), File("Profiles")},
        QStringList{S("profile"), S("show"), S("--file"), File("missing.ini")},
    };
    for (const QStringList& args : cases)
        ExpectFailure(Run(args), 1, args);
}

TEST_F(Q5ctl, ProfileListAndCurrentReadTheManagementFile)
{
    // Key 6 is left over from a longer list and is no longer a name; the
    // entries the profile menu skips (no usable file name) are skipped here,
    // each with a line on stderr.
    WriteFile(File("profile_manage.ini"),
              "[PROILE_COUNT]\n1=5\n[PROILE_LIST]\n1=Alpha\n2=../Evil\n3=Beta Two\n4=\n5=Ünïcode\n"
              "6=Stale\n[CURRENT_PROFILE]\n1=Beta Two\n");
    Result r = Run(L({"profile", "list"}));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Alpha\nBeta Two\nÜnïcode\n");
    EXPECT_EQ(r.err.count("skipping profile entry"), 2) << r.err.toStdString();
    r = Run(L({"profile", "current"}));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Beta Two\n");

    WriteFile(File("profile_manage.ini"), "[PROILE_COUNT]\n1=0\n");
    r = Run(L({"profile", "list"}));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(Q5ctl, ProfileListAndCurrentRefuseAMissingOrDamagedManagementFile)
{
    const std::vector<QStringList> both = {L({"profile", "list"}), L({"profile", "current"})};
    for (const QStringList& args : both)
        ExpectFailure(Run(args), 1, args);

    for (const QByteArray& damaged :
         {QByteArray("[PROILE_LIST]\n1=NoCount\n"), QByteArray("[PROILE_COUNT]\n1=-4\n"),
          QByteArray("[PROILE_COUNT]\n1=2000000000\n"), QByteArray("\x00\x01\x02garbage", 10)}) {
        WriteFile(File("profile_manage.ini"), damaged);
        for (const QStringList& args : both)
            ExpectFailure(Run(args), 1, args);
    }
}

// ---------------------------------------------------------------- macros

TEST_F(Q5ctl, MacroShowListsEventsAsTheEditorDoes)
{
    struct Case
    {
        const char* what;
        std::vector<MacroEntry> entries;
        QByteArray out;
    };
    const std::vector<Case> cases = {
        {"press, pause, release", {{1, kA}, {2, kDelay}, {0, kA}}, "A\tpress\t100\nA\trelease\n"},
        {"pause 0 is 25 ms, 255 the longest",
         {{1, kA}, {0, kDelay}, {0, kA}, {255, kDelay}, {1, kLeft}},
         "A\tpress\t25\nA\trelease\t12750\nLeft Button\tpress\n"},
        // Two events without a pause between get the editor's 50 ms.
        {"odd param of a key is a press", {{3, kA}, {2, kA}}, "A\tpress\t50\nA\trelease\n"},
        // A mouse button with another param has no row, and the second
        // pause in a row is dropped, as the editor drops them.
        {"mouse button param 2",
         {{1, kLeft}, {1, kDelay}, {2, kLeft}, {3, kDelay}, {0, kLeft}},
         "Left Button\tpress\t50\nLeft Button\trelease\n"},
        {"a pause behind the last event stays", {{1, kA}, {6, kDelay}}, "A\tpress\t300\n"},
        {"pause before the first event", {{4, kDelay}, {1, kA}}, "A\tpress\n"},
        {"an empty entry ends the list", {{1, kA}, {0, 0}, {0, kA}}, "A\tpress\n"},
        {"key number without a name", {{1, 0x01}}, "0x01\tpress\n"},
        {"empty macro", {}, ""},
    };
    for (const Case& c : cases) {
        WriteFile(File("Macros/m.mco"), MacroText(c.entries));
        const Result r = Run(L({"macro", "show", "m"}));
        EXPECT_EQ(r.code, 0) << c.what << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST_F(Q5ctl, MacroCompilePrintsTheButtonFieldsTheProgramCompiles)
{
    const QByteArray text = MacroText({{1, kA}, {2, kDelay}, {0, kA}, {1, kDelay}, {1, kLeft}}, 1, 9);
    WriteFile(File("Macros/Click.mco"), text);
    const QString outside = m_configHome.path() + S("/elsewhere.mco");
    WriteFile(outside, text);

    // Press A with 100 ms, release A with 50 ms, press the left button.
    const QByteArray expected =
        "KeyNumber=6\nRepeatType=1\nButtonID=9\nKeySequence=0204810400F0" + QByteArray(320 - 12, '0') + "\n";
    for (const QStringList& args :
         {L({"macro", "compile", "Click"}), QStringList{S("macro"), S("compile"), S("--file"), outside}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, expected) << args.join(u' ').toStdString();
    }

    // KeyNumber is the byte count of the events the button gets: press A,
    // a pause (folded into the press) and release A make two events.
    WriteFile(File("Macros/Tap.mco"), MacroText({{1, kA}, {2, kDelay}, {0, kA}}));
    const Result tap = Run(L({"macro", "compile", "Tap"}));
    EXPECT_EQ(tap.code, 0) << tap.err.toStdString();
    EXPECT_TRUE(tap.out.startsWith("KeyNumber=4\n")) << tap.out.toStdString();

    // The program's own compile by name agrees.
    ButtonAssignment button;
    std::memset(&button, 0, sizeof button);
    ASSERT_EQ(CompileMacroIntoButton(button, DataFolder(m_data.root()), S("Click")), 6);
    EXPECT_EQ(button.ButtonID, 9);
    EXPECT_EQ(button.RepeatType, 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(button.KeySequence), 6).toHex().toUpper(),
              "0204810400F0");
}

TEST_F(Q5ctl, MacroCommandsRefuseUnsafeNamesMissingFilesAndDamagedBlocks)
{
    WriteFile(File("outside.mco"), MacroText({{1, kA}}));
    QByteArray badSum = MacroText({{1, kA}});
    badSum.replace("\nMacroSetting_0=0114", "\nMacroSetting_0=0115");
    WriteFile(File("Macros/BadSum.mco"), badSum);
    WriteFile(File("Macros/Short.mco"), "[Setting]\nCount=1\nMacroSetting_0=011415\n");
    WriteFile(File("Macros/NoBlock.mco"), "[Setting]\nRepeatType=1\nCount=0\n");
    for (const char* command : {"show", "compile"}) {
        const std::vector<QStringList> cases = {
            {S("macro"), S(command), QString()},
            {S("macro"), S(command), S("../outside")},
            {S("macro"), S(command), S("Missing")},
            {S("macro"), S(command), S("BadSum")},
            {S("macro"), S(command), S("Short")},
            {S("macro"), S(command), S("NoBlock")},
            {S("macro"), S(command), S("--file"), File("missing.mco")},
            {S("macro"), S(command), S("--file"), File("Macros")},
        };
        for (const QStringList& args : cases)
            ExpectFailure(Run(args), 1, args);
    }
}

// ---------------------------------------------------------------- keys

TEST_F(Q5ctl, KeyAndVkLookUpEveryTable)
{
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
    const QByteArray a = "name=A\nkey=0x14\nvk=0x41\nhid=0x04\n";
    const std::vector<Case> cases = {
        {L({"key", "0x14"}), a},
        {L({"key", "20"}), a},
        {L({"vk", "0X41"}), a},
        {L({"vk", "65"}), a},
        {L({"key", "0xF0"}), "name=Left Button\nkey=0xF0\nvk=none\nhid=none\n"},
        // A code, but neither a name nor a HID usage.
        {L({"key", "0x96"}), "name=none\nkey=0x96\nvk=0xAF\nhid=none\n"},
        // A name, but code 0.
        {L({"key", "0x17"}), "name=(MuHenkan)\nkey=0x17\nvk=none\nhid=none\n"},
        // A row with a name and no code at all.
        {L({"key", "0xFA"}), "name=? \nkey=0xFA\nvk=none\nhid=none\n"},
        {L({"key", "0"}), "name=none\nkey=0x00\nvk=none\nhid=none\n"},
        // 0 marks keys without a code in the table; it is not a code itself.
        {L({"vk", "0"}), "name=none\nkey=none\nvk=0x00\nhid=none\n"},
        {L({"vk", "255"}), "name=none\nkey=none\nvk=0xFF\nhid=none\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(u' ').toStdString();
    }
}

} // namespace

// ---------------------------------------------------------------- keeping profiles and macros

namespace {

// Two profiles, Default current; `macroButtons` of Game's group 1 and button
// 10 of Default's group 5 carry the macro "Burst".
class Q5ctlKeeping : public Q5ctl
{
protected:
    void SetUp() override
    {
        WriteFile(File("profile_manage.ini"), "[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=Default\n2=Game\n"
                                              "[CURRENT_PROFILE]\n1=Default\n[MOUSE_PLUG_IN]\n1=1\n");
        WriteFile(File("macro_manage.ini"), "[MACRO_COUNT]\n1=2\n[MACRO_LIST]\n1=Burst\n2=Idle\n");
        WriteFile(File("Macros/Burst.mco"), MacroText({{1, kA}, {2, kDelay}, {0, kA}}));
        WriteFile(File("Macros/Idle.mco"), MacroText({{1, kLeft}}));
        SettingsRecord game = Defaults();
        for (int j : {3, 4})
            CarryBurst(game.groups[0].buttons[j]);
        SettingsRecord standard = Defaults();
        CarryBurst(standard.groups[4].buttons[9]);
        WriteFile(File("Profiles/Default.ini"), ProfileText(standard));
        WriteFile(File("Profiles/Game.ini"), ProfileText(game));
    }

    static SettingsRecord Defaults()
    {
        SettingsRecord unread{};
        InitSettings(unread);
        SettingsRecord r{};
        CheckSettings(r, unread);
        return r;
    }

    static void CarryBurst(ButtonAssignment& b)
    {
        b.ButtonFunc = FUNC_MACRO;
        StoreFixedText(b.MacroName, S("Burst"));
    }

    SettingsRecord Load(const char* name) const
    {
        SettingsRecord r{};
        InitSettings(r);
        EXPECT_TRUE(LoadProfile(r, S(name), DataFolder(m_data.root())));
        return r;
    }

    // Every file of the data folder, to show that a refusal changed nothing.
    std::map<QString, QByteArray> Snapshot() const
    {
        std::map<QString, QByteArray> files;
        for (const char* folder : {"", "Profiles/", "Macros/"})
            for (const QString& name : QDir(File(folder)).entryList(QDir::Files | QDir::Hidden))
                files[S(folder) + name] = ReadFile(File(folder) + name);
        return files;
    }

    Result Expect(const QStringList& args, const char* said)
    {
        const Result r = Run(args);
        const std::string shown = args.join(u' ').toStdString();
        EXPECT_EQ(r.code, 0) << shown << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(said)) << shown << "\n" << r.out.toStdString();
        return r;
    }
};

} // namespace

TEST_F(Q5ctlKeeping, ProfileNewCopyRenameAndDeleteKeepTheListAsTheMenuDoes)
{
    Expect(L({"profile", "new", "Night"}),
           "created profile 'Night' with the factory settings and made it current");
    // The factory profile beside the program, as the menu's New copies it.
    EXPECT_EQ(ReadFile(File("Profiles/Night.ini")), ReadFile(S(Q5_BIN_DIR "/config.ini")));
    EXPECT_EQ(Run(L({"profile", "current"})).out, "Night\n");

    Expect(L({"profile", "copy", "Game", "Game 2"}), "the current profile stays 'Night'");
    EXPECT_EQ(ReadFile(File("Profiles/Game 2.ini")), ReadFile(File("Profiles/Game.ini")));

    const QByteArray game = ReadFile(File("Profiles/Game.ini"));
    Expect(L({"profile", "rename", "Game", "Arena"}), "renamed profile 'Game' to 'Arena'");
    EXPECT_FALSE(QFile::exists(File("Profiles/Game.ini")));
    EXPECT_EQ(ReadFile(File("Profiles/Arena.ini")), game);

    Expect(L({"profile", "delete", "Default"}), "deleted profile 'Default'");
    EXPECT_FALSE(QFile::exists(File("Profiles/Default.ini")));

    EXPECT_EQ(Run(L({"profile", "list"})).out, "Arena\nNight\nGame 2\n");
    EXPECT_EQ(Run(L({"profile", "current"})).out, "Night\n");
    // The device host's key is the host's own: no command here touches it.
    EXPECT_TRUE(ReadFile(File("profile_manage.ini")).contains("[MOUSE_PLUG_IN]\n1=1\n"));
}

TEST_F(Q5ctlKeeping, ProfileChangesThatTheMenuRefusesChangeNothing)
{
    struct Case
    {
        QStringList args;
        const char* said;
    };
    const std::vector<Case> cases = {
        {L({"profile", "new", "../Escape"}), "cannot be a profile name"},
        {L({"profile", "new", "a/b"}), "cannot be a profile name"},
        {L({"profile", "new", " Blank"}), "cannot be a profile name"},
        {{S("profile"), S("new"), QString()}, "cannot be a profile name"},
        {L({"profile", "new", "Game"}), "there is a profile 'Game' already"},
        {L({"profile", "copy", "Nobody", "X"}), "there is no profile 'Nobody'"},
        {L({"profile", "copy", "Game", "Default"}), "there is a profile 'Default' already"},
        {L({"profile", "copy", "Game", ".."}), "cannot be a profile name"},
        {L({"profile", "rename", "Default", "Other"}), "'Default' is the current profile"},
        {L({"profile", "rename", "Game", "Default"}), "there is a profile 'Default' already"},
        {L({"profile", "rename", "Game", "Game"}), "nothing to do"},
        {L({"profile", "rename", "../Game", "X"}), "cannot be a profile name"},
        {L({"profile", "delete", "Default"}), "'Default' is the current profile"},
        {L({"profile", "delete", "Nobody"}), "there is no profile 'Nobody'"},
        {L({"profile", "delete", "../Profiles/Game"}), "cannot be a profile name"},
    };
    // An unlisted file of the new name is another profile's, never
    // overwritten by a rename.
    WriteFile(File("Profiles/Stray.ini"), "[Setting]\nProfile=0\n");
    const auto before = Snapshot();
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        ExpectFailure(r, 1, c.args);
        EXPECT_TRUE(r.err.contains(c.said)) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
    }
    const QStringList stray = L({"profile", "rename", "Game", "Stray"});
    ExpectFailure(Run(stray), 1, stray);
    EXPECT_EQ(Snapshot(), before);

    // The last profile is the current one, which the menu never deletes.
    WriteFile(File("profile_manage.ini"),
              "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Game\n[CURRENT_PROFILE]\n1=Game\n");
    const QStringList last = L({"profile", "delete", "Game"});
    ExpectFailure(Run(last), 1, last);
    EXPECT_TRUE(QFile::exists(File("Profiles/Game.ini")));

    // Without a management file there is no list to change.
    QFile::remove(File("profile_manage.ini"));
    for (const QStringList& args : {L({"profile", "new", "X"}), L({"profile", "delete", "Game"})})
        ExpectFailure(Run(args), 1, args);
    EXPECT_FALSE(QFile::exists(File("profile_manage.ini")));
}

TEST_F(Q5ctlKeeping, MacroListRenameAndDeleteCarryTheButtonsAlong)
{
    EXPECT_EQ(Run(L({"macro", "list"})).out, "Burst\nIdle\n");

    Expect(L({"macro", "rename", "Burst", "Spray"}), "3 button(s) now carry the new name");
    EXPECT_EQ(Run(L({"macro", "list"})).out, "Spray\nIdle\n");
    EXPECT_FALSE(QFile::exists(File("Macros/Burst.mco")));
    EXPECT_TRUE(QFile::exists(File("Macros/Spray.mco")));
    for (const auto& [profile, group, button] :
         {std::tuple{"Game", 0, 3}, std::tuple{"Game", 0, 4}, std::tuple{"Default", 4, 9}}) {
        const ButtonAssignment& b = Load(profile).groups[group].buttons[button];
        EXPECT_EQ(FixedTextToString(b.MacroName), S("Spray")) << profile << button;
        EXPECT_EQ(b.ButtonFunc, FUNC_MACRO);
        // The events compiled from the file: press A, release A.
        EXPECT_EQ(b.KeyNumber, 4) << profile << button;
    }

    // In use: refused without --force, and nothing changes.
    const auto before = Snapshot();
    const QStringList unforced = L({"macro", "delete", "Spray"});
    const Result refused = Run(unforced);
    ExpectFailure(refused, 1, unforced);
    EXPECT_TRUE(refused.err.contains("used by 3 button(s)")) << refused.err.toStdString();
    EXPECT_EQ(Snapshot(), before);

    Expect(L({"macro", "delete", "Spray", "--force"}), "3 button(s) went back to their factory functions");
    EXPECT_FALSE(QFile::exists(File("Macros/Spray.mco")));
    const SettingsRecord game = Load("Game");
    EXPECT_EQ(game.groups[0].buttons[3].ButtonFunc, kDefaultButtonFunc[3]);
    EXPECT_EQ(game.groups[0].buttons[4].ButtonFunc, kDefaultButtonFunc[4]);
    EXPECT_EQ(FixedTextToString(game.groups[0].buttons[3].MacroName), QString());
    EXPECT_EQ(Load("Default").groups[4].buttons[9].ButtonFunc, kDefaultButtonFunc[9]);

    // A macro no button uses goes without --force.
    const Result idle = Expect(L({"macro", "delete", "Idle"}), "deleted macro 'Idle'");
    EXPECT_FALSE(idle.out.contains("button"));
    EXPECT_EQ(Run(L({"macro", "list"})).out, "");
}

TEST_F(Q5ctlKeeping, MacroChangesThatTheEditorRefusesChangeNothing)
{
    WriteFile(File("Macros/Stray.mco"), MacroText({{1, kA}}));
    struct Case
    {
        QStringList args;
        const char* said;
    };
    const std::vector<Case> cases = {
        {L({"macro", "rename", "Burst", "../Out"}), "cannot be a macro name"},
        {L({"macro", "rename", "Burst", "Idle"}), "there is a macro 'Idle' already"},
        {L({"macro", "rename", "Burst", "Stray"}), "exists already"},
        {L({"macro", "rename", "Nobody", "X"}), "there is no macro 'Nobody'"},
        {L({"macro", "rename", "Burst", "Burst"}), "nothing to do"},
        {L({"macro", "delete", "../Macros/Burst"}), "cannot be a macro name"},
        {L({"macro", "delete", "Nobody", "--force"}), "there is no macro 'Nobody'"},
        {L({"macro", "delete", "Burst"}), "--force"},
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        ExpectFailure(r, 1, c.args);
        EXPECT_TRUE(r.err.contains(c.said)) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
    }
    EXPECT_EQ(Snapshot(), before);

    QFile::remove(File("macro_manage.ini"));
    for (const QStringList& args : {L({"macro", "list"}), L({"macro", "rename", "Burst", "X"})})
        ExpectFailure(Run(args), 1, args);
}

TEST_F(Q5ctlKeeping, AReadOnlyDataFolderIsToldAndLosesNothing)
{
    const auto before = Snapshot();
    ReadOnlyFolder readOnly(m_data.root());
    if (!readOnly.active())
        GTEST_SKIP() << "no read-only bind mount here";
    const std::vector<QStringList> cases = {
        L({"profile", "new", "Night"}),
        L({"profile", "copy", "Game", "Copy"}),
        L({"profile", "rename", "Game", "Arena"}),
        L({"profile", "delete", "Game"}),
        L({"macro", "rename", "Burst", "Spray"}),
        L({"macro", "delete", "Idle"}),
        L({"macro", "delete", "Burst", "--force"}),
    };
    for (const QStringList& args : cases) {
        const Result r = Run(args);
        ExpectFailure(r, 1, args);
        EXPECT_TRUE(r.err.contains("could not be written")) << args.join(u' ').toStdString() << "\n"
                                                            << r.err.toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
}
