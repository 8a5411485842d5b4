#include "macros/macrocompile.h"
#include "macros/macromodel.h"
#include "public/datafolder.h"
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
#include <ostream>
#include <vector>

// Program output compares as text, so a failure shows the text.
static void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

using namespace q5;
using q5::test::FullRecord;
using q5::test::ReadFile;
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
};

// ---------------------------------------------------------------- calling

TEST_F(Q5ctl, HelpListsEveryCommandOnStdout)
{
    for (const QStringList& args : {L({"--help"}), L({"help"}), L({"profile", "show", "--help"})}) {
        const Result r = RunRaw(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.isEmpty());
        EXPECT_TRUE(r.out.startsWith("Usage: q5ctl")) << r.out.toStdString();
        for (const char* command :
             {"ini get FILE", "ini get-int", "ini get-struct", "ini set FILE", "ini set-int",
              "ini set-struct", "profile show", "profile list", "profile current", "macro show",
              "macro compile", "key NUMBER", "vk CODE", "--data DIR"})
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

TEST_F(Q5ctl, ProfileShowPrintsTheSavedTextByNameAndByPath)
{
    const QByteArray saved = ProfileText(FullRecord());
    WriteFile(File("Profiles/Full set.ini"), saved);
    const QString elsewhere = m_configHome.path() + S("/copy.ini");
    WriteFile(elsewhere, saved);
    for (const QStringList& args :
         {L({"profile", "show", "Full set"}), L({"profile", "show", "Full set", "--raw"}),
          QStringList{S("profile"), S("show"), S("--file"), elsewhere}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, saved) << args.join(u' ').toStdString();
    }
}

TEST_F(Q5ctl, ProfileShowCorrectsBadValuesUnlessRaw)
{
    QByteArray text = ProfileText(FullRecord());
    ASSERT_TRUE(text.contains("\nPollingRate=1\n"));
    text.replace("\nPollingRate=1\n", "\nPollingRate=77\n");
    WriteFile(File("Profiles/Bad.ini"), text);

    const Result checked = Run(L({"profile", "show", "Bad"}));
    EXPECT_EQ(checked.code, 0) << checked.err.toStdString();
    EXPECT_TRUE(checked.out.contains("\nPollingRate=2\n"));
    EXPECT_EQ(checked.out, ProfileText(FullRecord()).replace("\nPollingRate=1\n", "\nPollingRate=2\n"));

    const Result raw = Run(L({"profile", "show", "--raw", "Bad"}));
    EXPECT_EQ(raw.code, 0) << raw.err.toStdString();
    EXPECT_EQ(raw.out, text);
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
    // Key 3 is left over from a longer list and is no longer a name.
    WriteFile(File("profile_manage.ini"),
              "[PROILE_COUNT]\n1=3\n[PROILE_LIST]\n1=Alpha\n2=Beta Two\n3=Ünïcode\n"
              "4=Stale\n[CURRENT_PROFILE]\n1=Beta Two\n");
    Result r = Run(L({"profile", "list"}));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Alpha\nBeta Two\nÜnïcode\n");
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
        {"odd param of a key is a press", {{3, kA}, {2, kA}}, "A\tpress\nA\trelease\n"},
        // A mouse button with another param has no row; the pause after it
        // goes to the row before, as in the editor.
        {"mouse button param 2",
         {{1, kLeft}, {1, kDelay}, {2, kLeft}, {3, kDelay}, {0, kLeft}},
         "Left Button\tpress\t50\t150\nLeft Button\trelease\n"},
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
