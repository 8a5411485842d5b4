/*
 * Checks how a macro file on disk becomes the key sequence of a button. The tests write a file
 * into a temporary data folder, as hand-built text or through the editor's save, compile it into a
 * button filled beforehand with telling values, and compare bytes, return value and the other
 * fields. Compiled events are byte pairs: flags first, with 0x80 for a release and the low seven
 * bits for the pause that follows, then a HID usage or a mouse button's number. RepeatTime from
 * the file ends up in ButtonID. The return value is the number of bytes used, or -1 without a
 * usable file.
 */
#include "macros/macrocompile.h"

#include "macros/keytables.h"
#include "macros/macromodel.h"
#include "public/datafolder.h"
#include "public/inidocument.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace q5;
using q5::test::TempDataFolder;
using q5::test::WriteFile;

namespace {

constexpr std::uint8_t kA = 0x14;        // key number of A, HID usage 0x04
constexpr std::uint8_t kB = 0x2F;        // key number of B, HID usage 0x05
constexpr std::uint8_t kWin = 0x9C;      // its last code is the right Windows key, usage 0xE7
constexpr std::uint8_t kMedia = 0x96;    // has a code, but no HID usage
constexpr std::uint8_t kMuHenkan = 0x17; // code 0
constexpr std::uint8_t kNoCode = 0xFA;   // row without a code

// Writes the text of a macro file; a field left empty is left out.
QByteArray MacroText(std::optional<int> repeatType, std::optional<int> repeatTime, std::optional<int> count,
                     const std::vector<MacroEntry>& entries)
{
    // Entries past the given ones stay zero. The copy below checks no bound, so a case may pass at
    // most kMacroEntries entries.
    MacroEntry block[kMacroEntries] = {};
    for (std::size_t i = 0; i < entries.size(); ++i)
        block[i] = entries[i];
    QByteArray text = "[Setting]\n";
    if (repeatType)
        text += "RepeatType=" + QByteArray::number(*repeatType) + "\n";
    if (repeatTime)
        text += "RepeatTime=" + QByteArray::number(*repeatTime) + "\n";
    if (count)
        text += "Count=" + QByteArray::number(*count) + "\n";
    // The whole block is encoded whatever Count says, so a case can pair any Count with any
    // entries.
    text += "MacroSetting_0=" + IniDocument::EncodeStruct(block, sizeof block).toLatin1() + "\n";
    return text;
}

// A button already holding an assignment, so that "unchanged" means something.
ButtonAssignment UsedButton()
{
    ButtonAssignment button;
    // Zeroed as raw memory so that padding, if there is any, has a fixed value too: SameButton
    // compares whole objects.
    std::memset(&button, 0, sizeof button);
    button.ButtonID = 77;
    button.ButtonFunc = FUNC_SINGLE_KEY;
    button.KeyNumber = 12;
    // No byte starts as zero, so one that the compile fails to clear shows up in RestIsZero.
    std::memset(button.KeySequence, 0xAA, sizeof button.KeySequence);
    button.MacroName[0] = u'q';
    button.Path[0] = u'p';
    button.RepeatType = 1;
    return button;
}

bool SameButton(const ButtonAssignment& a, const ButtonAssignment& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MacroCompile : public testing::Test
{
protected:
    // The path is dereferenced unchecked, so the name must be one that macroPath accepts. A file
    // for a refused name has to be written by its full path, as NoFileLeavesTheButtonAlone does.
    void Write(const QString& name, const QByteArray& text) { WriteFile(*m_folder.macroPath(name), text); }

    // Leaves out the last argument, which reports cut pauses; the test of long pauses calls the
    // function directly to get it.
    int Compile(const QString& name) { return CompileMacroIntoButton(m_button, m_folder, name); }

    std::vector<std::uint8_t> Events(int bytes) const
    {
        return std::vector<std::uint8_t>(m_button.KeySequence, m_button.KeySequence + bytes);
    }

    // Called with 0 it asks whether the whole sequence is clear; with kKeySequenceBytes there is
    // nothing left to check and it is true.
    bool RestIsZero(int from) const
    {
        for (int i = from; i < kKeySequenceBytes; ++i) {
            if (m_button.KeySequence[i] != 0)
                return false;
        }
        return true;
    }

    TempDataFolder m_temp;
    // Must stay declared after m_temp: members are initialised in order of declaration, and this
    // one needs the folder's root.
    DataFolder m_folder{m_temp.root()};
    ButtonAssignment m_button = UsedButton();
};

// Three entries give two pairs. The delay of 2 goes into the flags of the press before it, 0x00 |
// 2 = 0x02, and the release gets 0x80 with no pause, hence 4 bytes.
TEST_F(MacroCompile, PressDelayRelease)
{
    Write(QStringLiteral("tap"), MacroText(2, 5, 3, {{1, kA}, {2, kKeyDelay}, {0, kA}}));
    const ButtonAssignment before = m_button;

    EXPECT_EQ(Compile(QStringLiteral("tap")), 4);
    EXPECT_EQ(Events(4), (std::vector<std::uint8_t>{0x02, 0x04, 0x80, 0x04}));
    EXPECT_TRUE(RestIsZero(4));
    EXPECT_EQ(m_button.RepeatType, 2);
    // The file's RepeatTime, in place of the 77 the button held.
    EXPECT_EQ(m_button.ButtonID, 5);

    // The caller owns the rest of the assignment.
    EXPECT_EQ(m_button.ButtonFunc, before.ButtonFunc);
    EXPECT_EQ(m_button.KeyNumber, before.KeyNumber);
    EXPECT_EQ(std::memcmp(m_button.MacroName, before.MacroName, sizeof before.MacroName), 0);
    EXPECT_EQ(std::memcmp(m_button.Path, before.Path, sizeof before.Path), 0);
}

struct EventCase
{
    const char* what;
    std::vector<MacroEntry> entries;
    // Expected return value; pause-only and empty pairs count as well.
    int result;
    std::vector<std::uint8_t> events;
};

// A pause of 255 splits into 127 + 127 + 1: the first part sits in the flags of the press, the
// others in two pairs of their own. After a release, 200 gives 0x80 | 127 = 0xFF and leaves 73 =
// 0x49. A key without a usage keeps its pair with key byte 0, and a pause after it goes into that
// pair's flags.
const EventCase kEventCases[] = {
    // A pause the flags byte cannot hold never touches the release bit: the
    // rest waits in pause-only events (key byte 0) after its event.
    {"the longest pause one event holds", {{1, kA}, {127, kKeyDelay}, {0, kA}}, 4, {0x7F, 0x04, 0x80, 0x04}},
    {"a longer pause goes on in a pause-only event",
     {{1, kA}, {128, kKeyDelay}, {0, kA}},
     6,
     {0x7F, 0x04, 0x01, 0x00, 0x80, 0x04}},
    {"the longest pause a macro holds",
     {{1, kA}, {255, kKeyDelay}, {0, kA}},
     8,
     {0x7F, 0x04, 0x7F, 0x00, 0x01, 0x00, 0x80, 0x04}},
    {"a long pause after the last event", {{0, kA}, {200, kKeyDelay}}, 4, {0xFF, 0x04, 0x49, 0x00}},
    {"pause after a release", {{0, kA}, {3, kKeyDelay}, {1, kB}}, 4, {0x83, 0x04, 0x00, 0x05}},
    {"two pauses in a row are OR-ed", {{1, kA}, {1, kKeyDelay}, {6, kKeyDelay}}, 2, {0x07, 0x04}},
    {"pause before the first event is dropped", {{9, kKeyDelay}, {1, kA}}, 2, {0x00, 0x04}},
    {"param other than 1 is a release", {{2, kA}}, 2, {0x80, 0x04}},
    {"mouse buttons stored as themselves",
     {{1, 0xF0}, {0, 0xF0}, {1, 0xF1}, {0, 0xF1}, {1, 0xF2}, {0, 0xF2}},
     12,
     {0x00, 0xF0, 0x80, 0xF0, 0x00, 0xF1, 0x80, 0xF1, 0x00, 0xF2, 0x80, 0xF2}},
    {"Win compiles to its last code", {{1, kWin}}, 2, {0x00, 0xE7}},
    {"keys without a usage leave empty slots that still count",
     {{1, kMedia}, {1, kKeyDelay}, {1, kMuHenkan}, {1, kNoCode}, {1, 0}, {1, kA}},
     10,
     {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}},
    {"mouse number without a button", {{1, 0xF3}, {1, kA}}, 4, {0x00, 0x00, 0x00, 0x04}},
};

TEST_F(MacroCompile, Events)
{
    for (const EventCase& c : kEventCases) {
        // Filled anew for each case, so that bytes of the case before cannot pass for a result of
        // this one.
        m_button = UsedButton();
        Write(QStringLiteral("m"), MacroText(2, 1, static_cast<int>(c.entries.size()), c.entries));
        EXPECT_EQ(Compile(QStringLiteral("m")), c.result) << c.what;
        const int bytes = static_cast<int>(c.events.size());
        EXPECT_EQ(Events(bytes), c.events) << c.what;
        EXPECT_TRUE(RestIsZero(bytes)) << c.what;
    }
}

// The key events of compiled bytes, pause-only events left out, and the
// pause after each, in 50 ms units.
struct KeyEvent
{
    std::uint8_t key;
    bool release;
    // Can exceed 127, because the pause-only pairs behind the key event are added in.
    int pause;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Undoes the splitting of pauses: 7F 04 7F 00 01 00 becomes one press of key 4 with a pause of
// 255. Bytes are read in pairs, so count must be even. An empty pair left by a key without a usage
// would be taken for a pause, so the macro may only hold keys that have one.
std::vector<KeyEvent> KeyEvents(const std::uint8_t* bytes, int count)
{
    std::vector<KeyEvent> events;
    for (int i = 0; i < count; i += 2) {
        if (bytes[i + 1] == 0) {
            EXPECT_FALSE(events.empty());
            EXPECT_EQ(bytes[i] & 0x80, 0) << "a pause-only event at byte " << i;
            // A failed EXPECT does not leave the function, and back() on an empty vector is
            // undefined, so the check is repeated here.
            if (!events.empty())
                events.back().pause += bytes[i] & 0x7F;
            continue;
        }
        events.push_back({bytes[i + 1], (bytes[i] & 0x80) != 0, bytes[i] & 0x7F});
    }
    return events;
}

// Press and release of A 20 times, with the longest pause after every event
// but the last: every pause fits whole. Twice that: the key events keep their
// slots, and pauses are cut (and said to be) where the slots run out.
TEST_F(MacroCompile, LongPausesKeepEveryKeyEventAndFitWhereTheSlotsAllow)
{
    // 40 key events with 39 pauses between them make 79 entries, which still fit the block of 80.
    for (const int keys : {20, 40}) {
        SCOPED_TRACE(keys);
        std::vector<MacroEntry> entries;
        std::vector<KeyEvent> expected;
        for (int i = 0; i < keys; ++i) {
            const bool press = i % 2 == 0;
            entries.push_back({std::uint8_t(press ? 1 : 0), kA});
            expected.push_back({0x04, !press, i + 1 < keys ? 255 : 0});
            if (i + 1 < keys)
                entries.push_back({255, kKeyDelay});
        }
        Write(QStringLiteral("long"), MacroText(2, 1, int(entries.size()), entries));
        // Starts as true, so the pass with 20 keys shows that the call sets it to false when
        // nothing is cut.
        bool cut = true;
        const int bytes = CompileMacroIntoButton(m_button, m_folder, QStringLiteral("long"), &cut);
        ASSERT_GT(bytes, 0);
        // Stops the test before KeyEvents could read past the end of the sequence.
        ASSERT_LE(bytes, kKeySequenceBytes);
        std::vector<KeyEvent> events = KeyEvents(m_button.KeySequence, bytes);
        ASSERT_EQ(events.size(), expected.size());
        if (keys == 20) {
            EXPECT_FALSE(cut);
            // 20 pairs for the keys, and for each of the 19 pauses two more, since 255 needs 127 +
            // 127 + 1: 116 bytes.
            EXPECT_EQ(bytes, 2 * (20 + 19 * 2));
            EXPECT_EQ(events, expected);
        } else {
            EXPECT_TRUE(cut);
            EXPECT_EQ(bytes, kKeySequenceBytes);
            for (std::size_t i = 0; i < events.size(); ++i) {
                EXPECT_EQ(events[i].key, expected[i].key) << i;
                EXPECT_EQ(events[i].release, expected[i].release) << i;
                // The first 127 units cost no extra pair, as they fit in the key event's own
                // flags; only what goes beyond them may be cut.
                EXPECT_GE(events[i].pause, expected[i].pause == 0 ? 0 : 127) << i;
                EXPECT_LE(events[i].pause, expected[i].pause) << i;
            }
        }
    }
}

// With Count=1 the pause in entry 1 is not reached and the first flags stay 0x00; with Count=2 it
// is, still in the same 2 bytes. A larger Count is held to the block: 80 entries less the one
// pause make 79 pairs, 158 bytes. A missing or negative Count works like 0.
TEST_F(MacroCompile, OnlyTheFirstCountEntriesAreUsed)
{
    struct Case
    {
        const char* what;
        std::optional<int> count;
        int result;
        std::uint8_t firstFlags;
    };
    const Case cases[] = {
        {"zero", 0, 0, 0x00},
        {"missing", std::nullopt, 0, 0x00},
        {"negative", -5, 0, 0x00},
        {"cuts the pause off", 1, 2, 0x00},
        {"takes the pause", 2, 2, 0x64},
        {"above the block", 200, 2 * (kMacroEntries - 1), 0x64},
        {"far above", 2147483647, 2 * (kMacroEntries - 1), 0x64},
    };
    // The whole block: presses of A, with a pause after the first.
    std::vector<MacroEntry> entries(kMacroEntries, MacroEntry{1, kA});
    entries[1] = {100, kKeyDelay};
    for (const Case& c : cases) {
        m_button = UsedButton();
        Write(QStringLiteral("m"), MacroText(1, 1, c.count, entries));
        EXPECT_EQ(Compile(QStringLiteral("m")), c.result) << c.what;
        EXPECT_EQ(m_button.KeySequence[0], c.firstFlags) << c.what;
        // Key bytes sit at the odd offsets; 0x04 is the usage of A.
        for (int i = 1; i < c.result; i += 2)
            ASSERT_EQ(m_button.KeySequence[i], 0x04) << c.what << " byte " << i;
        EXPECT_TRUE(RestIsZero(c.result)) << c.what;
    }
}

// Types 1 and 2 are taken from the file; with another or none the button ends with the 1 it had.
// The time is stored even then, as in {0, 3}, without a range check on negative values, and a
// missing one gives 0. An empty macro returns 0, not -1, and still clears the old sequence.
TEST_F(MacroCompile, RepeatTypeAndTime)
{
    struct Case
    {
        std::optional<int> fileType;
        std::optional<int> fileTime;
        std::uint8_t repeatType; // button before: 1
        std::int32_t buttonId;
    };
    const Case cases[] = {
        {2, 10, 2, 10}, {1, 32767, 1, 32767}, {0, 3, 1, 3},
        {3, 3, 1, 3},   {-1, 3, 1, 3},        {std::nullopt, std::nullopt, 1, 0},
        {2, -4, 2, -4},
    };
    for (const Case& c : cases) {
        m_button = UsedButton();
        Write(QStringLiteral("m"), MacroText(c.fileType, c.fileTime, 0, {}));
        EXPECT_EQ(Compile(QStringLiteral("m")), 0);
        // -99 marks the case without a RepeatType in the failure message.
        EXPECT_EQ(m_button.RepeatType, c.repeatType) << c.fileType.value_or(-99);
        EXPECT_EQ(m_button.ButtonID, c.buttonId) << c.fileType.value_or(-99);
        EXPECT_TRUE(RestIsZero(0));
    }
}

// A block of two bytes cannot be decoded, so its entries count as empty. Count=2 still applies and
// yields two empty pairs, 4 bytes of zeros, while the file as a whole is accepted.
TEST_F(MacroCompile, DamagedBlockGivesEmptyEvents)
{
    Write(QStringLiteral("m"), "[Setting]\nRepeatType=2\nCount=2\nMacroSetting_0=0114\n");
    EXPECT_EQ(Compile(QStringLiteral("m")), 4);
    EXPECT_TRUE(RestIsZero(0));
}

TEST_F(MacroCompile, NoFileLeavesTheButtonAlone)
{
    // A file one level up, where an unsafe name would lead.
    WriteFile(m_temp.root() + QStringLiteral("outside.mco"), MacroText(2, 5, 1, {{1, kA}}));
    const ButtonAssignment before = m_button;
    for (const QString& name :
         {QStringLiteral("missing"), QString(), QStringLiteral(".."), QStringLiteral("../outside"),
          QStringLiteral("a\\b"), QStringLiteral("a\tb")}) {
        EXPECT_EQ(Compile(name), -1) << name.toStdString();
        EXPECT_TRUE(SameButton(m_button, before)) << name.toStdString();
    }
}

TEST_F(MacroCompile, CompilesWhatTheEditorSaved)
{
    MacroBuffer buffer;
    ClearMacroBuffer(buffer);
    buffer.entries[0] = {1, 0xF1};
    // A delay param of 0 sets no pause bits, so the press before it compiles to flags 0x00.
    buffer.entries[1] = {0, kKeyDelay};
    buffer.entries[2] = {0, 0xF1};
    buffer.entryCount = 3;
    MacroNameList names;
    MacroProperties properties;
    properties.RepeatType = 1;
    ASSERT_EQ(SaveMacroFile(names, buffer, properties, m_folder, QStringLiteral("click"), true,
                            QStringLiteral("250")),
              MacroSaveResult::Saved);

    // Differs from the saved type, so the 1 expected below can only come from the file.
    m_button.RepeatType = 2;
    EXPECT_EQ(Compile(QStringLiteral("click")), 4);
    EXPECT_EQ(Events(4), (std::vector<std::uint8_t>{0x00, 0xF1, 0x80, 0xF1}));
    EXPECT_EQ(m_button.RepeatType, 1);
    EXPECT_EQ(m_button.ButtonID, 250);
}

} // namespace
