/*
 * Tests the editing model that keeps a list of macro rows and a raw entry buffer in step. Rows
 * come from BuildRows, which reads the buffer, or from AppendRecorded; a test then selects rows,
 * runs an edit and compares texts, arrows and entries. Row i owns the event at entry 2i and the
 * pause after it at 2i + 1, so n rows count 2n - 1 entries, or 2n when a pause behind the last
 * event is counted. Edits act on the current selection and Paste on the indexes of the last Copy,
 * so the order of calls matters.
 */
#include "macros/macrorows.h"

#include "macros/keytables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace q5;

namespace {

constexpr std::uint8_t kA = 0x14;
constexpr std::uint8_t kB = 0x2F;
constexpr std::uint8_t kC = 0x26;
constexpr std::uint8_t kD = 0x24;
constexpr std::uint8_t kE = 0x22;
// An unused entry, as found behind the end of a macro.
constexpr MacroEntry kNone{0, 0};

MacroEntry Press(std::uint8_t key)
{
    // An entry is a param and a code. For a key or mouse button the param is 1 for down and 0 for
    // up.
    return {1, key};
}
MacroEntry Release(std::uint8_t key)
{
    return {0, key};
}
MacroEntry Delay(std::uint8_t units)
{
    // For a pause the param is its length in units of 50 ms, except that 0 stands for 25 ms.
    return {units, kKeyDelay};
}

void Fill(MacroBuffer& buffer, std::initializer_list<MacroEntry> entries)
{
    // Clearing first matters, because some tests look at entries behind the counted ones and
    // expect zeros there.
    ClearMacroBuffer(buffer);
    int i = 0;
    for (const MacroEntry& e : entries)
        buffer.entries[i++] = e;
    // A pause at the end of the list is counted too, so a caller that wants the usual 2n - 1
    // entries must end the list with an event.
    buffer.entryCount = i;
}

std::vector<std::pair<int, int>> Entries(const MacroBuffer& buffer, int n)
{
    // Reads n entries whatever entryCount says, so a test can also inspect what lies behind the
    // counted part. Each pair is param first, then code.
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(buffer.entries[i].param, buffer.entries[i].code);
    return out;
}

std::vector<std::string> Texts(const MacroRows& rows)
{
    std::vector<std::string> out;
    for (const MacroRow& row : rows.rows())
        out.push_back(row.text().toStdString());
    return out;
}

std::vector<RowArrow> Arrows(const MacroRows& rows)
{
    std::vector<RowArrow> out;
    for (const MacroRow& row : rows.rows())
        out.push_back(row.arrow);
    return out;
}

// Rows and buffer tell the same story: row i is entries 2i and 2i + 1, and
// nothing lies behind the last row's pair.
void ExpectInStep(const MacroRows& rows)
{
    const MacroBuffer& buffer = rows.buffer();
    const int n = rows.count();
    for (int i = 0; i < n; ++i) {
        const MacroRow& row = rows.rows()[std::size_t(i)];
        EXPECT_EQ(buffer.entries[2 * i].code, row.event.code) << "row " << i;
        EXPECT_EQ(buffer.entries[2 * i].param, row.event.param) << "row " << i;
        // The last row is left out, since its pause may be missing.
        if (i + 1 < n) {
            EXPECT_EQ(buffer.entries[2 * i + 1].code, kKeyDelay) << "row " << i << " lacks its pause";
        }
    }
    // Only a pause may lie behind the last event, left there by a move.
    for (int i = 2 * n; i < kMacroEntries; ++i) {
        EXPECT_EQ(buffer.entries[i].code, 0) << "entry " << i;
    }
    // Both counts are valid: three rows may count 5 entries, or 6 when the pause behind the last
    // event is included.
    EXPECT_TRUE(buffer.entryCount == (n == 0 ? 0 : 2 * n - 1) || buffer.entryCount == 2 * n)
        << buffer.entryCount << " for " << n << " rows";
    EXPECT_EQ(CountMacroEvents(buffer), n);
}

// Five rows: A press, B press, C press, D press, E press, 100 ms apart.
class FiveRows : public testing::Test
{
protected:
    void SetUp() override
    {
        Fill(buffer,
             {Press(kA), Delay(2), Press(kB), Delay(2), Press(kC), Delay(2), Press(kD), Delay(2), Press(kE)});
        // False means the layout was already in order and BuildRows changed nothing.
        ASSERT_FALSE(rows.BuildRows());
        // BuildRows leaves the last row selected. Clearing that lets a test add rows with
        // SetSelected without row 4 being in the selection as well.
        rows.SelectNone();
    }

    MacroBuffer buffer{};
    MacroRows rows{buffer};
};

// A macro of `events` alternating presses and releases of A.
void FillEvents(MacroRows& rows, int events)
{
    // Writes through the buffer the rows object already holds and then rebuilds, so one object can
    // be refilled several times within a test.
    MacroBuffer& buffer = rows.buffer();
    ClearMacroBuffer(buffer);
    for (int i = 0; i < events; ++i) {
        buffer.entries[2 * i] = (i % 2 == 0) ? Press(kA) : Release(kA);
        if (i + 1 < events)
            buffer.entries[2 * i + 1] = Delay(1);
    }
    // 38 events give 75 entries, 38 events and 37 pauses; zero events must not give -1.
    buffer.entryCount = events == 0 ? 0 : 2 * events - 1;
    rows.BuildRows();
}

} // namespace

// --- building rows ------------------------------------------------------------

TEST(MacroRowsBuild, KeysAndMouseButtonsWithTheirPausesAndArrows)
{
    MacroBuffer buffer;
    // Covers both ends of the pause range: 0 units reads as 25 MS and 255 units as 12750 MS.
    Fill(buffer, {Press(kKeyMouseLeft), Delay(0), Release(kKeyMouseLeft), Delay(4), Press(kA), Delay(255),
                  Release(kA)});
    MacroRows rows(buffer);
    EXPECT_FALSE(rows.BuildRows());
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Left Button       25 MS", "Left Button       200 MS",
                                                     "A       12750 MS", "A"}));
    EXPECT_EQ(Arrows(rows), (std::vector<RowArrow>{RowArrow::Press, RowArrow::Release, RowArrow::Press,
                                                   RowArrow::Release}));
    EXPECT_EQ(buffer.entryCount, 7);
    // After building, the last row is both the selection and the caret.
    EXPECT_EQ(rows.Selected(), std::vector<int>{3});
    EXPECT_EQ(rows.caret(), 3);
}

TEST(MacroRowsBuild, OneEventAndAnEmptyMacro)
{
    MacroBuffer buffer;
    Fill(buffer, {Press(kA)});
    MacroRows rows(buffer);
    rows.BuildRows();
    EXPECT_EQ(Texts(rows), std::vector<std::string>{"A"});
    EXPECT_EQ(buffer.entryCount, 1);

    ClearMacroBuffer(buffer);
    EXPECT_FALSE(rows.BuildRows());
    EXPECT_EQ(rows.count(), 0);
    // With no rows there is nothing for the caret to stand on, which is shown as -1.
    EXPECT_EQ(rows.caret(), -1);
}

TEST(MacroRowsBuild, DamagedLayoutsAreBroughtIntoRows)
{
    struct Case
    {
        const char* what;
        std::vector<MacroEntry> entries;
        std::vector<std::pair<int, int>> expected;
        std::vector<std::string> texts;
    };
    // When two pauses end up next to each other the first one wins: a doubled 2 and 7 keeps 2, and
    // dropping the mouse event with param 5 leaves 2 and 3, of which 2 stays. Two events without a
    // pause between them get one unit.
    const Case cases[] = {
        {"leading pause dropped",
         {Delay(3), Press(kA), Delay(2), Release(kA)},
         {{1, kA}, {2, 0xFF}, {0, kA}},
         {"A       100 MS", "A"}},
        {"doubled pause dropped",
         {Press(kA), Delay(2), Delay(7), Release(kA)},
         {{1, kA}, {2, 0xFF}, {0, kA}},
         {"A       100 MS", "A"}},
        {"missing pause becomes 50 ms",
         {Press(kA), Release(kA), Delay(4), Press(kB), Release(kB)},
         {{1, kA}, {1, 0xFF}, {0, kA}, {4, 0xFF}, {1, kB}, {1, 0xFF}, {0, kB}},
         {"A       50 MS", "A       200 MS", "B       50 MS", "B"}},
        {"mouse event neither press nor release dropped",
         {Press(kKeyMouseRight), Delay(2), {5, kKeyMouseRight}, Delay(3), Release(kKeyMouseRight)},
         {{1, kKeyMouseRight}, {2, 0xFF}, {0, kKeyMouseRight}},
         {"Right Button       100 MS", "Right Button"}},
    };
    for (const Case& c : cases) {
        MacroBuffer buffer;
        ClearMacroBuffer(buffer);
        std::memcpy(buffer.entries, c.entries.data(), c.entries.size() * sizeof(MacroEntry));
        // The count is worked out from the entries, as the copied data brings none of its own.
        buffer.entryCount = RecoverEntryCount(buffer);
        MacroRows rows(buffer);
        EXPECT_TRUE(rows.BuildRows()) << c.what;
        // Compares one entry more than expected, which must be zero, so leftovers from a longer
        // damaged layout are noticed.
        EXPECT_EQ(Entries(buffer, int(c.expected.size()) + 1), [&] {
            auto e = c.expected;
            e.emplace_back(0, 0);
            return e;
        }()) << c.what;
        EXPECT_EQ(buffer.entryCount, int(c.expected.size())) << c.what;
        EXPECT_EQ(Texts(rows), c.texts) << c.what;
        ExpectInStep(rows);
    }
}

TEST(MacroRowsBuild, APauseBehindTheLastEventIsKeptAndCounted)
{
    // What a move leaves behind, saved and reopened.
    MacroBuffer buffer;
    // Four entries for two events: the trailing pause belongs to the last row, shows in its text
    // as 150 MS and does not count as damage.
    Fill(buffer, {Press(kA), Delay(2), Release(kA), Delay(3)});
    MacroRows rows(buffer);
    EXPECT_FALSE(rows.BuildRows());
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       100 MS", "A       150 MS"}));
    EXPECT_EQ(buffer.entryCount, 4);
}

TEST(MacroRowsBuild, MoreEventsThanAMacroHoldsAreCut)
{
    MacroBuffer buffer;
    ClearMacroBuffer(buffer);
    // Every slot holds an event, so there are more events than a macro may have and no pauses at
    // all. Building has to add the pauses and cut the events.
    for (int i = 0; i < kMacroEntries; ++i)
        buffer.entries[i] = (i % 2 == 0) ? Press(kA) : Release(kA);
    MacroRows rows(buffer);
    EXPECT_TRUE(rows.BuildRows());
    EXPECT_EQ(rows.count(), MaxMacroEvents);
    ExpectInStep(rows);
}

// --- moves ----------------------------------------------------------------------

TEST_F(FiveRows, MoveUpAndDownInTheMiddle)
{
    rows.SelectOnly(2);
    EXPECT_EQ(rows.MoveUp(), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       100 MS", "C       100 MS", "B       100 MS",
                                                     "D       100 MS", "E"}));
    // Selection and caret travel with the moved row, so MoveDown right after MoveUp puts the same
    // row back.
    EXPECT_EQ(rows.Selected(), std::vector<int>{1});
    EXPECT_EQ(rows.caret(), 1);
    EXPECT_EQ(rows.MoveDown(), MacroRows::Result::Done);
    EXPECT_EQ(rows.Selected(), std::vector<int>{2});
    // Row 2 starts at entry 4, so C is in its old place again.
    EXPECT_EQ(buffer.entries[4].code, kC);
    ExpectInStep(rows);
}

TEST_F(FiveRows, MovingTheLastRowUpGivesIt50Ms)
{
    rows.SelectOnly(4);
    ASSERT_EQ(rows.MoveUp(), MacroRows::Result::Done);
    // E had no pause while it was last. Now at row 3 it needs one, and gets a single unit in entry
    // 7.
    EXPECT_EQ(Entries(buffer, 10)[6], (std::pair<int, int>{1, kE}));
    EXPECT_EQ(Entries(buffer, 10)[7], (std::pair<int, int>{1, 0xFF}));
    // The row that became the last keeps its pause behind it, uncounted, and
    // the texts are as they were.
    EXPECT_EQ(Entries(buffer, 10)[8], (std::pair<int, int>{1, kD}));
    EXPECT_EQ(Entries(buffer, 10)[9], (std::pair<int, int>{2, 0xFF}));
    EXPECT_EQ(buffer.entryCount, 9);
    EXPECT_EQ(rows.rows()[3].text(), QStringLiteral("E"));
    EXPECT_EQ(rows.rows()[4].text(), QStringLiteral("D       100 MS"));
}

// The same swap as moving the last row up, started from the other row. The buffer gets the same E
// entries, but the selection follows D to row 4.
TEST_F(FiveRows, MovingTheSecondToLastDownGivesTheFormerLast50Ms)
{
    rows.SelectOnly(3);
    ASSERT_EQ(rows.MoveDown(), MacroRows::Result::Done);
    EXPECT_EQ(Entries(buffer, 10)[6], (std::pair<int, int>{1, kE}));
    EXPECT_EQ(Entries(buffer, 10)[7], (std::pair<int, int>{1, 0xFF}));
    EXPECT_EQ(rows.Selected(), std::vector<int>{4});
}

TEST_F(FiveRows, MovesNeedExactlyOneRowAwayFromTheEnd)
{
    // The whole buffer is compared at the end, so a refused move must not have written anything,
    // not even behind the counted entries.
    const MacroBuffer before = buffer;
    rows.SelectOnly(0);
    EXPECT_EQ(rows.MoveUp(), MacroRows::Result::Nothing);
    rows.SelectOnly(4);
    EXPECT_EQ(rows.MoveDown(), MacroRows::Result::Nothing);
    rows.SelectOnly(1);
    rows.SetSelected(2, true);
    EXPECT_EQ(rows.MoveUp(), MacroRows::Result::Nothing);
    EXPECT_EQ(rows.MoveDown(), MacroRows::Result::Nothing);
    rows.SelectNone();
    EXPECT_EQ(rows.MoveUp(), MacroRows::Result::Nothing);
    EXPECT_EQ(std::memcmp(&before, &buffer, sizeof buffer), 0);
}

TEST(MacroRowsMove, AMovedRowShowsTheArrowOfItsEvent)
{
    // A recorded Japanese key may show the other arrow; once moved, its
    // event decides.
    MacroBuffer buffer;
    MacroRows rows(buffer);
    // The arrow passed here contradicts the event on purpose: the param is 1, a press, but the row
    // is recorded showing Release.
    rows.AppendRecorded(Press(0xFC), QStringLiteral("x"), RowArrow::Release, std::nullopt);
    rows.AppendRecorded(Release(kA), QStringLiteral("A"), RowArrow::Release, 1);
    rows.SelectOnly(0);
    ASSERT_EQ(rows.MoveDown(), MacroRows::Result::Done);
    EXPECT_EQ(rows.rows()[1].arrow, RowArrow::Press);
}

// --- delete, copy, paste ------------------------------------------------------------

TEST_F(FiveRows, DeletingRowsOneAndThreeTogether)
{
    rows.SetSelected(1, true);
    rows.SetSelected(3, true);
    // Each deleted row takes its own pause along, so A and C keep their 100 MS. Three rows remain,
    // counting 2 * 3 - 1 = 5 entries.
    ASSERT_EQ(rows.Delete(), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       100 MS", "C       100 MS", "E"}));
    EXPECT_EQ(buffer.entryCount, 5);
    ExpectInStep(rows);
}

TEST_F(FiveRows, DeletingEverythingAndTheOnlyRow)
{
    rows.SelectAll();
    ASSERT_EQ(rows.Delete(), MacroRows::Result::Done);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(buffer.entryCount, 0);
    ExpectInStep(rows);
    // An empty list has nothing selected, so a second Delete reports Nothing.
    EXPECT_EQ(rows.Delete(), MacroRows::Result::Nothing);
}

TEST_F(FiveRows, DeletingTheLastRowLeavesNoCountedPause)
{
    rows.SelectOnly(4);
    ASSERT_EQ(rows.Delete(), MacroRows::Result::Done);
    // D is the last row now, and its pause is no longer counted: 4 events and 3 pauses.
    EXPECT_EQ(buffer.entryCount, 7);
    EXPECT_EQ(CountMacroEvents(buffer), 4);
}

TEST_F(FiveRows, PasteTakesTheRowsAsTheyAreNow)
{
    rows.SelectOnly(0);
    // Copy remembers row indexes, not contents, so a later edit of row 0 shows up in the paste.
    ASSERT_EQ(rows.Copy(), MacroRows::Result::Done);
    // Row 0 is edited after the copy: the paste brings the edited row.
    ASSERT_EQ(rows.ApplyCustomDelay(300), MacroRows::Result::Done);
    rows.SelectOnly(2);
    ASSERT_EQ(rows.Paste(), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows)[3], "A       300 MS");
    // The paste goes below selected row 2, so the new row is row 3 with entries 6 and 7; 300 ms
    // are 6 units.
    EXPECT_EQ(Entries(buffer, 8)[6], (std::pair<int, int>{1, kA}));
    EXPECT_EQ(Entries(buffer, 8)[7], (std::pair<int, int>{6, 0xFF}));
    EXPECT_EQ(buffer.entryCount, 11);
    ExpectInStep(rows);
}

TEST_F(FiveRows, PastingTheLastRowBelowTheLastRow)
{
    rows.SelectOnly(4);
    rows.Copy();
    ASSERT_EQ(rows.Paste(), MacroRows::Result::Done);
    // The old last row gets one unit, because another event follows it now. The pasted E becomes
    // the last row and has none, so entry 11 stays zero.
    EXPECT_EQ(Entries(buffer, 12)[9], (std::pair<int, int>{1, 0xFF}));
    EXPECT_EQ(Entries(buffer, 12)[10], (std::pair<int, int>{1, kE}));
    EXPECT_EQ(Entries(buffer, 12)[11], (std::pair<int, int>{0, 0}));
    EXPECT_EQ(buffer.entryCount, 11);
    ExpectInStep(rows);
}

TEST_F(FiveRows, PasteInTheMiddleGivesTheLastPastedRowAPause)
{
    rows.SetSelected(3, true);
    rows.SetSelected(4, true);
    rows.Copy();
    rows.SelectOnly(0);
    ASSERT_EQ(rows.Paste(), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows),
              (std::vector<std::string>{"A       100 MS", "D       100 MS", "E", "B       100 MS",
                                        "C       100 MS", "D       100 MS", "E"}));
    // E was copied without a pause and now has B behind it, so the buffer gets one unit at entry
    // 5. The row text still reads plain E, as it does after a move.
    EXPECT_EQ(Entries(buffer, 6)[5], (std::pair<int, int>{1, 0xFF}));
    ExpectInStep(rows);
}

TEST_F(FiveRows, PasteSkipsIndexesThatNoLongerNameARow)
{
    rows.SetSelected(1, true);
    rows.SetSelected(4, true);
    rows.Copy();
    rows.SelectOnly(3);
    // With D gone the rows are A, B, C, E. Copied index 1 still names B, while index 4 is past the
    // end and is skipped instead of failing the paste.
    ASSERT_EQ(rows.Delete(), MacroRows::Result::Done); // four rows: index 4 is gone
    rows.SelectOnly(0);
    ASSERT_EQ(rows.Paste(), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       100 MS", "B       100 MS", "B       100 MS",
                                                     "C       100 MS", "E"}));
    ExpectInStep(rows);
}

TEST_F(FiveRows, PasteNeedsExactlyOneSelectedRowAndSomethingCopied)
{
    rows.SelectOnly(1);
    // One row is selected here, so the missing copy alone causes the refusal. After Copy it is the
    // other way round: there is something to paste, but no row is selected.
    EXPECT_EQ(rows.Paste(), MacroRows::Result::Nothing); // nothing copied
    rows.Copy();
    rows.SelectNone();
    EXPECT_EQ(rows.Paste(), MacroRows::Result::Nothing);
    EXPECT_EQ(rows.count(), 5);
}

// --- insert key ------------------------------------------------------------------

TEST_F(FiveRows, InsertKeyInTheMiddle)
{
    rows.SelectOnly(1);
    // Inserting a key adds two rows below the selected one, a press and a release, each followed
    // by one unit. Five rows become seven, counting 13 entries.
    ASSERT_EQ(rows.InsertKey(0x57, QStringLiteral("Space Bar")), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows),
              (std::vector<std::string>{"A       100 MS", "B       100 MS", "Space Bar       50 MS",
                                        "Space Bar       50 MS", "C       100 MS", "D       100 MS", "E"}));
    EXPECT_EQ(Arrows(rows)[2], RowArrow::Press);
    EXPECT_EQ(Arrows(rows)[3], RowArrow::Release);
    EXPECT_EQ(Entries(buffer, 8)[4], (std::pair<int, int>{1, 0x57}));
    EXPECT_EQ(Entries(buffer, 8)[6], (std::pair<int, int>{0, 0x57}));
    EXPECT_EQ(Entries(buffer, 8)[7], (std::pair<int, int>{1, 0xFF}));
    EXPECT_EQ(buffer.entryCount, 13);
    ExpectInStep(rows);
}

TEST_F(FiveRows, InsertKeyAtTheEnd)
{
    rows.SelectOnly(4);
    ASSERT_EQ(rows.InsertKey(kA, QStringLiteral("A")), MacroRows::Result::Done);
    // Unlike a move or a paste, the insert also updates the text of the former last row to show
    // its new pause.
    EXPECT_EQ(Texts(rows)[4], "E       50 MS");
    EXPECT_EQ(Texts(rows)[5], "A       50 MS");
    EXPECT_EQ(Texts(rows)[6], "A");
    EXPECT_EQ(buffer.entryCount, 13);
    // The inserted release is now the last event, so no pause may be behind it.
    EXPECT_EQ(buffer.entries[13].code, 0);
    ExpectInStep(rows);
}

TEST(MacroRowsRoom, InsertAndPasteStayWithinFortyEvents)
{
    MacroBuffer buffer;
    MacroRows rows(buffer);

    // A key needs room for two events: 39 + 2 is over 40, while 38 + 2 below just fits.
    FillEvents(rows, 39);
    rows.SelectOnly(0);
    EXPECT_EQ(rows.CheckInsertRoom(), MacroRows::Result::NoRoom);
    EXPECT_EQ(rows.InsertKey(kA, QStringLiteral("A")), MacroRows::Result::NoRoom);
    EXPECT_EQ(rows.count(), 39);

    FillEvents(rows, 38);
    rows.SelectOnly(37);
    EXPECT_EQ(rows.InsertKey(kA, QStringLiteral("A")), MacroRows::Result::Done);
    EXPECT_EQ(CountMacroEvents(buffer), 40);
    ExpectInStep(rows);

    // Paste counts the rows it would paste, and checks before the selection.
    FillEvents(rows, 38);
    rows.SelectAll();
    rows.Copy();
    rows.SelectNone();
    // No row is selected, which alone would give Nothing; NoRoom shows that the room is checked
    // first, 38 + 38 being over 40.
    EXPECT_EQ(rows.Paste(), MacroRows::Result::NoRoom);
    rows.SelectOnly(0);
    rows.SetSelected(1, true);
    rows.Copy();
    rows.SelectOnly(5);
    EXPECT_EQ(rows.Paste(), MacroRows::Result::Done);
    EXPECT_EQ(CountMacroEvents(buffer), 40);
    rows.SelectOnly(0);
    rows.Copy();
    // At exactly 40 events even a single copied row is refused.
    EXPECT_EQ(rows.Paste(), MacroRows::Result::NoRoom);
    ExpectInStep(rows);
}

// --- pauses -------------------------------------------------------------------------

TEST_F(FiveRows, CustomDelayRoundsDownAndSkipsTheLastRow)
{
    rows.SetSelected(1, true);
    rows.SetSelected(4, true);
    // 120 / 50 gives 2 whole units, shown as 100 MS. Row 4 is selected too, but a last row has no
    // pause to set, so it is passed over and the call still succeeds.
    ASSERT_EQ(rows.ApplyCustomDelay(120), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       100 MS", "B       100 MS", "C       100 MS",
                                                     "D       100 MS", "E"}));
    EXPECT_EQ(buffer.entries[3].param, 2);
    EXPECT_EQ(buffer.entries[9].code, 0);
}

TEST_F(FiveRows, CustomDelayBelow50IsRefusedAndAboveTheMaximumCapped)
{
    rows.SelectAll();
    const MacroBuffer before = buffer;
    // The refusal comes before any write, so the buffer must match byte for byte.
    EXPECT_EQ(rows.ApplyCustomDelay(30), MacroRows::Result::DelayTooShort);
    EXPECT_EQ(std::memcmp(&before, &buffer, sizeof buffer), 0);
    ASSERT_EQ(rows.ApplyCustomDelay(20000), MacroRows::Result::Done);
    // 20000 ms would be 400 units; the param stops at 255, which is 12750 ms.
    EXPECT_EQ(buffer.entries[1].param, 255);
    EXPECT_EQ(Texts(rows)[0], "A       12750 MS");
    rows.SelectNone();
    EXPECT_EQ(rows.ApplyCustomDelay(100), MacroRows::Result::Nothing);
}

TEST_F(FiveRows, ShortDelaySelectsExactlyTheRowsWithAPause)
{
    rows.SelectOnly(4);
    // The selection beforehand does not matter: only row 4 is selected, yet all rows with a pause
    // are changed and become the new selection.
    ASSERT_EQ(rows.ApplyShortDelay(), MacroRows::Result::Done);
    EXPECT_EQ(rows.Selected(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       25 MS", "B       25 MS", "C       25 MS",
                                                     "D       25 MS", "E"}));
    // The pauses of rows 0 to 3 are at the odd entries. Unit 0 means 25 MS here, not a missing
    // pause.
    for (int i : {1, 3, 5, 7})
        EXPECT_EQ(buffer.entries[i].param, 0) << i;
}

TEST(MacroRowsDelay, NamesWithBlanksKeepTheirWholeName)
{
    MacroBuffer buffer;
    Fill(buffer, {Press(kKeyMouseLeft), Delay(4), Release(kKeyMouseLeft), Delay(1), Press(0x57), Delay(1),
                  Release(0x57)});
    MacroRows rows(buffer);
    rows.BuildRows();
    rows.SelectAll();
    ASSERT_EQ(rows.ApplyCustomDelay(500), MacroRows::Result::Done);
    // Setting a pause replaces the old one in the text. Cutting the text at its first blank would
    // leave only "Left" or "Space" of these names.
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"Left Button       500 MS", "Left Button       500 MS",
                                                     "Space Bar       500 MS", "Space Bar"}));
    ASSERT_EQ(rows.ApplyShortDelay(), MacroRows::Result::Done);
    EXPECT_EQ(Texts(rows)[1], "Left Button       25 MS");
}

TEST(MacroRowsRecording, AppendGivesThePreviousRowItsPause)
{
    MacroBuffer buffer;
    ClearMacroBuffer(buffer);
    MacroRows rows(buffer);
    // The first event has nothing before it, so it is passed without a pause and takes a single
    // entry.
    rows.AppendRecorded(Press(kA), QStringLiteral("A"), RowArrow::Press, std::nullopt);
    EXPECT_EQ(buffer.entryCount, 1);
    // The 4 units belong between the two events: they go to entry 1, and the text of row 0 changes
    // to 200 MS, while the new row has no pause of its own.
    rows.AppendRecorded(Release(kA), QStringLiteral("A"), RowArrow::Release, 4);
    EXPECT_EQ(Entries(buffer, 4),
              (std::vector<std::pair<int, int>>{{1, kA}, {4, 0xFF}, {0, kA}, {kNone.param, kNone.code}}));
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{"A       200 MS", "A"}));
    EXPECT_EQ(rows.caret(), 1);
}
