/*
 * Checks the macro buffer and the files it is kept in. The first group counts, balances and clears
 * entries in memory and reads numbers from typed text. The second works in a temporary data folder
 * of its own per test: it saves and loads the list of names, saves macros through the name checks,
 * and reads their blocks back. Saving writes the entry block in full with the count beside it,
 * while loading takes only the block and works the count out again from the entries, so the two
 * counts can differ.
 */
#include "macros/macromodel.h"

#include "macros/keytables.h"

#include "public/datafolder.h"
#include "public/inifile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <vector>

using namespace q5;
using q5::test::ReadFile;
using q5::test::TempDataFolder;
using q5::test::WriteFile;

namespace {

constexpr std::uint8_t kA = 0x14; // key number of A

// Fills entries from the front and leaves the rest zero. The count is passed apart from the
// entries so that a test can make the two disagree. The copy checks no bound: at most
// kMacroEntries entries.
MacroBuffer MakeBuffer(std::initializer_list<MacroEntry> entries, int entryCount)
{
    MacroBuffer buffer;
    ClearMacroBuffer(buffer);
    int i = 0;
    for (const MacroEntry& e : entries)
        buffer.entries[i++] = e;
    buffer.entryCount = entryCount;
    return buffer;
}

// Press A, 100 ms, release A.
MacroBuffer PressReleaseA()
{
    return MakeBuffer({{1, kA}, {2, kKeyDelay}, {0, kA}}, 3);
}

// A buffer without a single zero byte, count included, so that whatever a clear or a failed load
// leaves untouched can be seen.
MacroBuffer Garbage()
{
    MacroBuffer buffer;
    std::memset(&buffer, 0x5A, sizeof buffer);
    return buffer;
}

// Leaves out entryCount; tests that care about it compare it themselves.
bool SameEntries(const MacroBuffer& a, const MacroBuffer& b)
{
    return std::memcmp(a.entries, b.entries, sizeof a.entries) == 0;
}

// --- counting ---------------------------------------------------------------

struct CountCase
{
    const char* what;
    std::vector<MacroEntry> entries;
    int entryCount;
    // Entries within the count that are not delays, empty ones included.
    int events;
    // Presses (param 1) minus releases (param 0).
    int balance;
};

// Another param than 0 or 1 makes an event but does not move the balance: {2, kA} and {0, kA} are
// 2 events with balance -1. The compile is less strict and turns such a param into a release. A
// count of 500 is held to the 80 entries of the buffer: 2 presses and 78 empty entries make 80
// events, and the empty ones, despite their param 0, are no releases.
const CountCase kCountCases[] = {
    {"empty", {}, 0, 0, 0},
    {"press delay release", {{1, kA}, {2, kKeyDelay}, {0, kA}}, 3, 2, 0},
    {"one press, no delay", {{1, kA}}, 1, 1, 1},
    {"entries past entryCount ignored", {{1, kA}, {2, kKeyDelay}, {0, kA}}, 1, 1, 1},
    {"param neither press nor release", {{2, kA}, {1, kKeyDelay}, {0, kA}}, 3, 2, -1},
    {"empty entry inside count is an event that balances nothing", {{0, 0}}, 1, 1, 0},
    {"mouse click", {{1, 0xF0}, {0, kKeyDelay}, {0, 0xF0}}, 3, 2, 0},
    {"delay params never count", {{1, kKeyDelay}, {0, kKeyDelay}}, 2, 0, 0},
    {"negative entryCount", {{1, kA}}, -4, 0, 0},
    {"entryCount beyond the buffer", {{1, kA}, {1, kA}}, 500, 80, 2},
};

TEST(MacroCounting, EventsAndBalance)
{
    for (const CountCase& c : kCountCases) {
        MacroBuffer buffer;
        ClearMacroBuffer(buffer);
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            buffer.entries[i] = c.entries[i];
        // Has to follow ClearMacroBuffer, which resets the count to 0.
        buffer.entryCount = c.entryCount;
        EXPECT_EQ(CountMacroEvents(buffer), c.events) << c.what;
        EXPECT_EQ(MacroBalance(buffer), c.balance) << c.what;
    }
}

// One unit is 50 ms, but 0 stands for 25 ms rather than no delay. The values 128 and 255 show that
// the param is taken as unsigned: 255 * 50 = 12750.
TEST(MacroCounting, DelayMilliseconds)
{
    const struct
    {
        std::uint8_t param;
        int ms;
    } cases[] = {{0, 25}, {1, 50}, {2, 100}, {128, 6400}, {255, 12750}};
    for (const auto& c : cases)
        EXPECT_EQ(DelayMilliseconds(c.param), c.ms) << int(c.param);
}

// The count is the number of usable entries before the first empty key code, whatever param goes
// with that code. Delays count too. A mouse event whose param is neither 0 nor 1 is skipped
// without ending the scan: press, delay, {7, 0xF1}, release gives 3, not 4 and not 2. An ordinary
// key counts with such a param as well.
TEST(MacroCounting, RecoverEntryCount)
{
    struct Case
    {
        const char* what;
        std::vector<MacroEntry> entries;
        int expected;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one event", {{1, kA}}, 1},
        {"stops at the first empty code", {{1, kA}, {2, kKeyDelay}, {0, kA}, {0, 0}, {1, kA}}, 3},
        {"a delay left behind the last event", {{1, kA}, {2, kKeyDelay}}, 2},
        {"mouse event with an odd param has no row", {{1, 0xF0}, {1, kKeyDelay}, {7, 0xF1}, {0, 0xF0}}, 3},
        {"key event with an odd param still counts", {{7, kA}}, 1},
        {"empty code with a param still ends the scan", {{1, kA}, {5, 0}, {0, kA}}, 1},
    };
    for (const Case& c : cases) {
        MacroBuffer buffer;
        ClearMacroBuffer(buffer);
        for (std::size_t i = 0; i < c.entries.size(); ++i)
            buffer.entries[i] = c.entries[i];
        // entryCount is still 0 from the clear, so the result can only come from the entries.
        EXPECT_EQ(RecoverEntryCount(buffer), c.expected) << c.what;
    }

    // No empty entry ends the scan here; it has to stop at the end of the buffer.
    MacroBuffer full{};
    for (MacroEntry& e : full.entries)
        e = {1, kA};
    EXPECT_EQ(RecoverEntryCount(full), kMacroEntries);
}

TEST(MacroCounting, ClearZeroesEverything)
{
    MacroBuffer buffer = Garbage();
    ClearMacroBuffer(buffer);
    EXPECT_EQ(buffer.entryCount, 0);
    EXPECT_TRUE(SameEntries(buffer, MakeBuffer({}, 0)));
}

// Only ASCII digits from the very first character on are read: a blank or a sign in front gives 0,
// and the first other character ends the number, so "12ab34" is 12. Values that do not fit an int
// stop at INT_MAX instead of wrapping round, as 2147483648 shows.
TEST(MacroCounting, LeadingDigitsValue)
{
    const struct
    {
        QString text;
        int value;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("12"), 12},
        {QStringLiteral("12ab34"), 12},
        {QStringLiteral("007"), 7},
        {QStringLiteral(" 5"), 0},
        {QStringLiteral("-5"), 0},
        {QStringLiteral("+5"), 0},
        {QStringLiteral("32767"), 32767},
        {QStringLiteral("2147483647"), INT_MAX},
        {QStringLiteral("2147483648"), INT_MAX},
        {QStringLiteral("99999999999999999999"), INT_MAX},
        {QString::fromUtf16(u"\uff11\uff12"), 0}, // full-width digits are not decimal digits here
        {QString::fromUtf16(u"\u0663"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingDigitsValue(c.text), c.value) << c.text.toStdString();
}

// --- files ------------------------------------------------------------------

class MacroFiles : public testing::Test
{
protected:
    QString ManagePath() const { return m_folder.macroManagePath(); }
    // Joins the path without any check of the name, unlike macroPath, so it suits only the plain
    // names used here.
    QString MacroFile(const QString& name) const
    {
        return m_folder.macrosDir() + name + QStringLiteral(".mco");
    }

    TempDataFolder m_temp;
    // Needs m_temp to be built first, so the order of these two members matters.
    DataFolder m_folder{m_temp.root()};
};

// The names differ only in letter case, hold blanks inside, go beyond ASCII or use characters with
// a meaning in an INI file; each must come back as it was.
TEST_F(MacroFiles, NamesRoundTrip)
{
    const MacroNameList saved = {QStringLiteral("Combo"), QStringLiteral("combo"),
                                 QStringLiteral("two words"), QString::fromUtf16(u"\u30de\u30af\u30ed"),
                                 QStringLiteral("=[x];")};
    ASSERT_TRUE(SaveMacroNames(saved, m_folder));

    // Loading must replace the list, not add to it, so an old name is put in first.
    MacroNameList loaded = {QStringLiteral("stale")};
    LoadMacroNames(loaded, m_folder);
    EXPECT_EQ(loaded, saved);

    // An empty list is stored as well and takes the place of the five names.
    ASSERT_TRUE(SaveMacroNames({}, m_folder));
    LoadMacroNames(loaded, m_folder);
    EXPECT_TRUE(loaded.isEmpty());
}

// Saving a shorter list writes keys 1 to 3 and the count, but does not remove keys 4 and 5. The
// count alone decides how many names are valid, so a reader that went by the keys would bring back
// "d" and "e".
TEST_F(MacroFiles, ShrinkingListLeavesOldKeysButReadsNewCount)
{
    ASSERT_TRUE(SaveMacroNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                QStringLiteral("d"), QStringLiteral("e")},
                               m_folder));
    ASSERT_TRUE(SaveMacroNames({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, m_folder));

    const CIniFile file(ManagePath());
    EXPECT_EQ(file.GetInt(QStringLiteral("MACRO_COUNT"), QStringLiteral("1"), -1), 3);
    EXPECT_EQ(file.GetString(QStringLiteral("MACRO_LIST"), QStringLiteral("4")), QStringLiteral("d"));
    EXPECT_EQ(file.GetString(QStringLiteral("MACRO_LIST"), QStringLiteral("5")), QStringLiteral("e"));

    MacroNameList loaded;
    LoadMacroNames(loaded, m_folder);
    EXPECT_EQ(loaded, (MacroNameList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

// The count rules the reading: without a usable one there are no names, even if some are listed. A
// key missing within the count gives an empty name instead of being skipped, so the count of 3
// with keys 1 and 3 yields "a", "", "c" and the later names keep their place.
TEST_F(MacroFiles, NamesFromHandMadeFiles)
{
    const struct
    {
        const char* what;
        const char* text; // nullptr: no file
        MacroNameList expected;
    } cases[] = {
        {"no file", nullptr, {}},
        {"no count", "[MACRO_LIST]\n1=a\n", {}},
        {"zero count", "[MACRO_COUNT]\n1=0\n[MACRO_LIST]\n1=a\n", {}},
        {"negative count", "[MACRO_COUNT]\n1=-2\n[MACRO_LIST]\n1=a\n", {}},
        {"count not a number", "[MACRO_COUNT]\n1=many\n[MACRO_LIST]\n1=a\n", {}},
        {"count beyond the names",
         "[MACRO_COUNT]\n1=3\n[MACRO_LIST]\n1=a\n3=c\n",
         {QStringLiteral("a"), QString(), QStringLiteral("c")}},
        {"count below the names", "[MACRO_COUNT]\n1=1\n[MACRO_LIST]\n1=a\n2=b\n", {QStringLiteral("a")}},
        {"names case-blind",
         "[macro_count]\r\n1 = 2\r\n[Macro_List]\r\n2=b\r\n1=a\r\n",
         {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto& c : cases) {
        // Removed first so that the case without a file does not find the one of the case before.
        QFile::remove(ManagePath());
        if (c.text)
            WriteFile(ManagePath(), c.text);
        MacroNameList loaded = {QStringLiteral("stale")};
        LoadMacroNames(loaded, m_folder);
        EXPECT_EQ(loaded, c.expected) << c.what;
    }
}

// The count comes from a file and may be anything. The test fixes no exact limit, only that the
// names present are read and the list stays below a million entries.
TEST_F(MacroFiles, AbsurdCountDoesNotExhaustMemory)
{
    WriteFile(ManagePath(), "[MACRO_COUNT]\n1=2147483647\n[MACRO_LIST]\n1=a\n2=b\n");
    MacroNameList loaded;
    LoadMacroNames(loaded, m_folder);
    // Ends the test before the indexing below if the names are missing.
    ASSERT_GE(loaded.size(), 2);
    EXPECT_LT(loaded.size(), 1000000);
    EXPECT_EQ(loaded[0], QStringLiteral("a"));
    EXPECT_EQ(loaded[1], QStringLiteral("b"));
}

TEST_F(MacroFiles, SavedFileHoldsTheFiveKeysInOrder)
{
    MacroNameList names;
    MacroProperties properties;
    properties.RepeatType = 1;
    const MacroBuffer buffer = PressReleaseA();
    // Only the leading digits of the typed text count: "37 times" gives 37, stored both in
    // properties and in the file.
    ASSERT_EQ(SaveMacroFile(names, buffer, properties, m_folder, QStringLiteral("Tap A"), true,
                            QStringLiteral("37 times")),
              MacroSaveResult::Saved);
    EXPECT_EQ(names, MacroNameList{QStringLiteral("Tap A")});
    EXPECT_EQ(properties.RepeatTime, 37);

    const QString path = MacroFile(QStringLiteral("Tap A"));
    // The block is hexadecimal, param before key: 01 14, 02 FF and 00 14 for press, delay and
    // release, then 77 empty entries as 308 zeros. The last two digits are the low byte of the sum
    // of all block bytes: 01 + 14 + 02 + FF + 00 + 14 = 12A, so 2A. MacroFilePath holds the path
    // of the file itself.
    const QByteArray expected = "[Setting]\n"
                                "MacroFilePath=" +
                                path.toUtf8() +
                                "\n"
                                "RepeatType=1\n"
                                "RepeatTime=37\n"
                                "Count=3\n"
                                "MacroSetting_0=011402FF0014" +
                                QByteArray(308, '0') + "2A\n";
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(MacroFiles, BlockIsWrittenInFullWhateverTheCount)
{
    // One event, with a delay left behind it by a row move: all 80 entries
    // go to the file, the stale delay included.
    MacroNameList names;
    MacroProperties properties;
    const MacroBuffer buffer = MakeBuffer({{1, kA}, {1, kKeyDelay}}, 1);
    ASSERT_EQ(
        SaveMacroFile(names, buffer, properties, m_folder, QStringLiteral("m"), true, QStringLiteral("1")),
        MacroSaveResult::Saved);

    const CIniFile file(MacroFile(QStringLiteral("m")));
    const QString block = file.GetString(QStringLiteral("Setting"), QStringLiteral("MacroSetting_0"));
    // 80 entries of two bytes are 320 digits, and the checksum adds 2.
    EXPECT_EQ(block.size(), 322);
    EXPECT_TRUE(block.startsWith(QStringLiteral("011401FF00")));
    EXPECT_EQ(file.GetInt(QStringLiteral("Setting"), QStringLiteral("Count"), -1), 1);
}

struct SaveCase
{
    const char* what;
    MacroNameList listed;
    QString name;
    // Decides how often the name may already be listed: not at all for a new macro, at most once
    // for an opened one.
    bool isNewMacro;
    MacroSaveResult result;
    MacroNameList listAfter;
};

// A refusal must leave three things as they were: the list, properties and a file already at that
// path. Saving an opened macro under another name adds the new name and keeps the old one listed.
TEST_F(MacroFiles, SaveRefusals)
{
    const QString x = QStringLiteral("x");
    const SaveCase cases[] = {
        {"new name", {QStringLiteral("a")}, x, true, MacroSaveResult::Saved, {QStringLiteral("a"), x}},
        {"new macro under a listed name", {x}, x, true, MacroSaveResult::NameTaken, {x}},
        {"opened macro under its own name", {x}, x, false, MacroSaveResult::Saved, {x}},
        {"name listed twice", {x, x}, x, false, MacroSaveResult::NameTaken, {x, x}},
        {"name listed twice, new", {x, x}, x, true, MacroSaveResult::NameTaken, {x, x}},
        {"letter case counts",
         {QStringLiteral("X")},
         x,
         true,
         MacroSaveResult::Saved,
         {QStringLiteral("X"), x}},
        {"opened macro saved under a new name",
         {QStringLiteral("a")},
         x,
         false,
         MacroSaveResult::Saved,
         {QStringLiteral("a"), x}},
        {"empty name", {}, QString(), true, MacroSaveResult::BadName, {}},
        {"dot dot", {}, QStringLiteral(".."), true, MacroSaveResult::BadName, {}},
        {"slash", {}, QStringLiteral("../x"), true, MacroSaveResult::BadName, {}},
        {"backslash", {}, QStringLiteral("a\\b"), true, MacroSaveResult::BadName, {}},
        {"line break", {}, QStringLiteral("a\nb"), true, MacroSaveResult::BadName, {}},
        // The list file would give these back without their blanks or quotes.
        {"leading blank", {}, QStringLiteral(" a"), true, MacroSaveResult::BadName, {}},
        {"trailing blank", {}, QStringLiteral("a "), true, MacroSaveResult::BadName, {}},
        {"quoted", {}, QStringLiteral("\"a\""), true, MacroSaveResult::BadName, {}},
        // The name check comes first, even when the name is already listed.
        {"listed unsafe name",
         {QStringLiteral("a/b"), QStringLiteral("a/b")},
         QStringLiteral("a/b"),
         true,
         MacroSaveResult::BadName,
         {QStringLiteral("a/b"), QStringLiteral("a/b")}},
    };
    // Its Count=9 differs from the 3 that a save writes, so an overwritten file can be told from
    // an untouched one.
    const QByteArray previous = "[Setting]\nCount=9\n";
    for (const SaveCase& c : cases) {
        // A folder per case, because the number of files in it is checked after a refusal.
        TempDataFolder temp;
        const DataFolder folder(temp.root());
        // Empty for a name that macroPath refuses; then no earlier file exists and the folder must
        // stay empty.
        const std::optional<QString> path = folder.macroPath(c.name);
        if (path)
            WriteFile(*path, previous);

        MacroNameList names = c.listed;
        MacroProperties properties;
        // Differs from the typed "5", so a refusal that still stored the new time would be
        // noticed.
        properties.RepeatTime = 99;
        const MacroSaveResult result = SaveMacroFile(names, PressReleaseA(), properties, folder, c.name,
                                                     c.isNewMacro, QStringLiteral("5"));
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(names, c.listAfter) << c.what;
        if (result == MacroSaveResult::Saved) {
            EXPECT_EQ(properties.RepeatTime, 5) << c.what;
            EXPECT_EQ(CIniFile(*path).GetInt(QStringLiteral("Setting"), QStringLiteral("Count"), -1), 3)
                << c.what;
        } else {
            EXPECT_EQ(properties.RepeatTime, 99) << c.what;
            if (path) {
                EXPECT_EQ(ReadFile(*path), previous) << c.what;
            }
            // Nothing was written anywhere: the data folder holds no new file.
            EXPECT_EQ(QDir(temp.root() + QStringLiteral("Macros")).entryList(QDir::Files).size(),
                      path ? 1 : 0)
                << c.what;
            EXPECT_EQ(QDir(temp.root()).entryList(QDir::Files).size(), 0) << c.what;
        }
    }
}

// The name may be listed only once its file is written; otherwise the list would show a macro that
// has nothing to open.
TEST_F(MacroFiles, FailedWriteDoesNotListTheName)
{
    // A plain file where the macro folder should be: nothing can be written.
    ASSERT_TRUE(QDir(m_folder.macrosDir()).removeRecursively());
    WriteFile(m_temp.root() + QStringLiteral("Macros"), "not a folder");

    MacroNameList names = {QStringLiteral("a")};
    MacroProperties properties;
    EXPECT_EQ(SaveMacroFile(names, PressReleaseA(), properties, m_folder, QStringLiteral("x"), true,
                            QStringLiteral("3")),
              MacroSaveResult::WriteFailed);
    EXPECT_EQ(names, MacroNameList{QStringLiteral("a")});
}

// Here the folder is merely absent, with nothing in its place, so the save can create it and go
// on.
TEST_F(MacroFiles, SaveRecreatesAMissingMacroFolder)
{
    ASSERT_TRUE(QDir(m_folder.macrosDir()).removeRecursively());
    MacroNameList names;
    MacroProperties properties;
    EXPECT_EQ(SaveMacroFile(names, PressReleaseA(), properties, m_folder, QStringLiteral("x"), true,
                            QStringLiteral("3")),
              MacroSaveResult::Saved);
    EXPECT_TRUE(QFile::exists(MacroFile(QStringLiteral("x"))));
}

TEST_F(MacroFiles, BlockRoundTrip)
{
    MacroNameList names;
    MacroProperties properties;
    // A mouse event with a param the editor shows no row for is kept in the
    // block but left out of the recovered count.
    const MacroBuffer saved =
        MakeBuffer({{1, 0xF0}, {0, kKeyDelay}, {0, 0xF0}, {3, kKeyDelay}, {4, 0xF1}, {255, kKeyDelay}}, 6);
    // The count saved is 6. Of the entries, {4, 0xF1} is the one that the recovery passes over,
    // which gives the 5 expected after loading.
    ASSERT_EQ(
        SaveMacroFile(names, saved, properties, m_folder, QStringLiteral("m"), true, QStringLiteral("1")),
        MacroSaveResult::Saved);

    MacroBuffer loaded = Garbage();
    ASSERT_TRUE(LoadMacroBlock(loaded, m_folder, QStringLiteral("m")));
    EXPECT_TRUE(SameEntries(loaded, saved));
    EXPECT_EQ(loaded.entryCount, 5);
}

// A failed load must return false and also hand back a cleared buffer, not the garbage it was
// given or a block decoded halfway.
TEST_F(MacroFiles, DamagedBlockOpensEmpty)
{
    // The same block as a saved press, delay and release of A, with its right checksum. The cases
    // damage it in one way each: left(320) cuts off just the two checksum digits, and "00" behind
    // it makes the text one byte too long.
    const QByteArray good = "011402FF0014" + QByteArray(308, '0') + "2A";
    const struct
    {
        const char* what;
        QByteArray text; // empty: no file
    } cases[] = {
        {"no file", {}},
        {"no block", "[Setting]\nCount=3\n"},
        {"wrong checksum", "[Setting]\nMacroSetting_0=011402FF0014" + QByteArray(308, '0') + "2B\n"},
        {"too short", "[Setting]\nMacroSetting_0=" + good.left(320) + "\n"},
        {"too long", "[Setting]\nMacroSetting_0=" + good + "00\n"},
        {"not hexadecimal", "[Setting]\nMacroSetting_0=0114G2FF0014" + QByteArray(308, '0') + "2A\n"},
        {"block of another number", "[Setting]\nMacroSetting_1=" + good + "\n"},
        {"block in another section", "[Other]\nMacroSetting_0=" + good + "\n"},
    };
    for (const auto& c : cases) {
        const QString path = MacroFile(QStringLiteral("m"));
        QFile::remove(path);
        // An empty text stands for the case in which no file exists.
        if (!c.text.isEmpty())
            WriteFile(path, c.text);
        MacroBuffer buffer = Garbage();
        EXPECT_FALSE(LoadMacroBlock(buffer, m_folder, QStringLiteral("m"))) << c.what;
        EXPECT_EQ(buffer.entryCount, 0) << c.what;
        EXPECT_TRUE(SameEntries(buffer, MakeBuffer({}, 0))) << c.what;
    }

    // Unsafe names never reach a file, even one that exists where they point.
    WriteFile(m_temp.root() + QStringLiteral("evil.mco"), "[Setting]\nMacroSetting_0=" + good + "\n");
    // The block in that file is a good one, so only the refusal of the name can make this load
    // fail.
    MacroBuffer buffer = Garbage();
    EXPECT_FALSE(LoadMacroBlock(buffer, m_folder, QStringLiteral("../evil")));
    EXPECT_EQ(buffer.entryCount, 0);
}

TEST_F(MacroFiles, BlockReadsTheExampleText)
{
    // Line ends are CR LF here, and the CR must not become part of the block text. Count=70
    // contradicts the three entries on purpose.
    WriteFile(MacroFile(QStringLiteral("m")),
              "[Setting]\r\nCount=70\r\nMacroSetting_0=011402FF0014" + QByteArray(308, '0') + "2A\r\n");
    MacroBuffer buffer = Garbage();
    ASSERT_TRUE(LoadMacroBlock(buffer, m_folder, QStringLiteral("m")));
    EXPECT_TRUE(SameEntries(buffer, PressReleaseA()));
    EXPECT_EQ(buffer.entryCount, 3); // recovered from the entries, not from Count
}

} // namespace
