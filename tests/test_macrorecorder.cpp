/*
 * Checks how keyboard and mouse reports turn into macro entries while a recording runs. The first
 * test exercises the translation from key code and flags to key number, row name and arrow. The
 * others go through a fixture that joins a buffer, the rows built over it and a recorder whose
 * clock is a plain variable, so a report can be sent at any chosen time. A report shows up in two
 * places, the raw entries and the row texts. Events sit at even entry indexes, and the pause
 * leading to the next event sits between them in units of 50 ms.
 */
#include "macros/macrorecorder.h"

#include "macros/keytables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace q5;

namespace {

// Flag values handed to the recorder with a key code: 0x80 marks a key going up. Some Japanese
// keys show the opposite arrow, as the translation table below lists.
constexpr std::int64_t kPress = 0;
constexpr std::int64_t kRelease = 0x80;

// A recorder on a clock the test moves by hand.
class Recording : public testing::Test
{
protected:
    void SetUp() override
    {
        ClearMacroBuffer(buffer);
        // A stopped recorder ignores reports, so each test begins with a running one.
        recorder.Start();
    }

    MacroRecorder::Outcome Report(std::uint64_t w, std::int64_t l, std::uint32_t at, bool onStop = false)
    {
        now = at;
        return recorder.RecordReport(w, l, onStop);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const MacroRow& row : rows.rows())
            out.push_back(row.text().toStdString());
        return out;
    }

    MacroBuffer buffer{};
    // The declaration order must stay: rows is built on buffer and recorder on rows, and members
    // are constructed in the order they are declared.
    MacroRows rows{buffer};
    std::uint32_t now = 1000;
    // The clock captures this, not a copy of now, so it returns whatever time Report() has just
    // set.
    MacroRecorder recorder{rows, [this] { return now; }};
};

} // namespace

TEST(RecordTranslation, KeyNumbersNamesAndArrows)
{
    struct Case
    {
        std::uint64_t vk;
        std::int64_t flags;
        std::uint8_t keyNumber;
        const char* name;
        RowArrow arrow;
    };
    // Flag 0x01 can select another key for the same code: 0x0D gives 0x74 with it and 0x56
    // without. The arrow cannot be read from 0x80 alone, since 0xF3 with 0x80 shows Press and 0xF4
    // with no flag shows Release.
    const Case cases[] = {
        {0x0D, 0x01, 0x74, "Num Enter", RowArrow::Press}, // keypad Enter
        {0x0D, 0x81, 0x74, "Num Enter", RowArrow::Release},
        {0x0D, 0x00, 0x56, "Enter", RowArrow::Press}, // main Enter
        {0x0D, 0x80, 0x56, "Enter", RowArrow::Release},
        {0x5B, 0x00, 0x9C, "Left Windows", RowArrow::Press}, // stored as Win
        {0x5C, 0x80, 0xFB, "Right Windows", RowArrow::Release},
        {0xBE, 0x00, 0x46, ".", RowArrow::Press}, // the period key
        {0xBE, 0x80, 0x46, ".", RowArrow::Release},
        {0x41, 0x00, 0x14, "A", RowArrow::Press},
        {0x1D, 0x00, 0xF6, "無変換", RowArrow::Press},
        {0x1D, 0x01, 0x00, "", RowArrow::Press}, // extended: the plain table
        {0xF4, 0x00, 0xFC, "半角", RowArrow::Release},
        {0xF3, 0x80, 0xFC, "半角", RowArrow::Press},
        {0xF0, 0x80, 0xF8, "かたかな/ひらがな", RowArrow::Press},
        {0xF2, 0x00, 0xF8, "かたかな/ひらがな", RowArrow::Release},
        {0xE2, 0x00, 0xFB, "\\", RowArrow::Press},
        {0x1C, 0x80, 0xF7, "変換", RowArrow::Release},
        {0xCF, 0x80, 0xF9, "?/?", RowArrow::None},
        {0xE9, 0x80, 0xFA, "? ", RowArrow::None},
    };
    for (const Case& c : cases) {
        const std::uint8_t k = RecordedKeyNumber(c.vk, c.flags);
        EXPECT_EQ(k, c.keyNumber) << std::hex << c.vk << "," << c.flags;
        if (c.keyNumber != 0) {
            // The name needs the code as well as the key number, because a number can be shared:
            // 0x5C and 0xE2 both give 0xFB, yet one row reads "Right Windows" and the other a
            // backslash.
            EXPECT_EQ(RecordedRowName(c.vk, k).toStdString(), c.name) << std::hex << c.vk;
        }
        EXPECT_EQ(RecordedArrow(c.vk, c.flags), c.arrow) << std::hex << c.vk << "," << c.flags;
    }
}

// The gap is 230 ms, which rounds down to 4 units and reads as 200 MS on the row of the press. A
// pause is known only once the next event arrives, so the second report adds two entries and the
// count goes from 1 to 3.
TEST_F(Recording, PressAndReleaseOfAWithTheirPause)
{
    EXPECT_EQ(Report(0x41, kPress, 5000), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(Report(0x41, kRelease, 5230), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(buffer.entryCount, 3);
    EXPECT_EQ(buffer.entries[0].param, 1);
    EXPECT_EQ(buffer.entries[0].code, 0x14);
    EXPECT_EQ(buffer.entries[1].param, 4);
    EXPECT_EQ(buffer.entries[1].code, kKeyDelay);
    EXPECT_EQ(buffer.entries[2].param, 0);
    EXPECT_EQ(buffer.entries[2].code, 0x14);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A       200 MS", "A"}));
    EXPECT_EQ(rows.rows()[0].arrow, RowArrow::Press);
    EXPECT_EQ(rows.rows()[1].arrow, RowArrow::Release);
}

TEST_F(Recording, PausesAreWhole50MsStepsBetween50AndTheMaximum)
{
    struct Step
    {
        std::uint32_t elapsed;
        int units;
    };
    // Elapsed time is divided by 50 and rounded down, then held between 1 and 255: 149 gives 2, 0
    // is raised to 1, and 600000 is cut to 255.
    const Step steps[] = {{0, 1}, {49, 1}, {50, 1}, {149, 2}, {12749, 254}, {12750, 255}, {600000, 255}};
    std::uint32_t at = 100;
    Report(0x41, kPress, at);
    for (const Step& s : steps) {
        at += s.elapsed;
        ASSERT_EQ(Report(0x42, kPress, at), MacroRecorder::Outcome::Recorded);
        // The newest event is the last counted entry, so the pause before it is at entryCount - 2.
        EXPECT_EQ(buffer.entries[buffer.entryCount - 2].param, s.units) << s.elapsed;
    }
}

TEST_F(Recording, TheTickCounterWrappingStillGivesThePause)
{
    Report(0x41, kPress, 0xFFFFFF00u);
    // Unsigned 32-bit subtraction bridges the wrap: 0x40 - 0xFFFFFF00 is 0x140, or 320 ms, and
    // that makes 6 units.
    Report(0x41, kRelease, 0x00000040u); // 320 ms later
    EXPECT_EQ(buffer.entries[1].param, 6);
}

TEST_F(Recording, MouseButtonsAndTheClickOnStop)
{
    EXPECT_EQ(Report(kMouseLeftDown, 0, 1000), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(Report(kMouseLeftUp, 0, 1100), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(Report(kMouseRightDown, 0, 1200), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(Report(kMouseMiddleUp, 0, 1300), MacroRecorder::Outcome::Recorded);
    // A click flagged as landing on the stop control adds neither an event nor a pause, so the
    // buffer stays at 4 events and 3 pauses.
    EXPECT_EQ(Report(kMouseLeftDown, 0, 1400, true), MacroRecorder::Outcome::Ignored);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Left Button       100 MS", "Left Button       100 MS",
                                                 "Right Button       100 MS", "Middle Button"}));
    EXPECT_EQ(buffer.entries[0].param, 1);
    EXPECT_EQ(buffer.entries[2].param, 0);
    EXPECT_EQ(buffer.entries[4].code, kKeyMouseRight);
    EXPECT_EQ(buffer.entries[6].code, kKeyMouseMiddle);
    EXPECT_EQ(rows.rows()[1].arrow, RowArrow::Release);
    EXPECT_EQ(buffer.entryCount, 7);
}

TEST_F(Recording, OnlyARepeatedReportOfCodeZeroIsDropped)
{
    EXPECT_EQ(Report(0x00, kPress, 1000), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(Report(0x00, kPress, 1100), MacroRecorder::Outcome::Ignored);
    EXPECT_EQ(Report(0x41, kPress, 1200), MacroRecorder::Outcome::Recorded);
    // A held key's auto-repeat is recorded each time.
    EXPECT_EQ(Report(0x41, kPress, 1200), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(CountMacroEvents(buffer), 3);
    // Both A reports carry time 1200; the elapsed 0 ms is raised to the minimum of one unit.
    EXPECT_EQ(buffer.entries[3].param, 1);
}

TEST_F(Recording, ReportsThatWouldBreakTheMacroAreNotRecorded)
{
    Report(0x41, kPress, 1000);
    // Flags that are neither press nor release (Alt held), and a key the
    // table has no number for.
    EXPECT_EQ(Report(0x41, 0x20, 1100), MacroRecorder::Outcome::Ignored);
    EXPECT_EQ(Report(0xFF, kPress, 1200), MacroRecorder::Outcome::Ignored);
    // The low byte of 0x141 is 0x41, the A key, so cutting the code to a byte before checking it
    // would record an A that was not pressed.
    EXPECT_EQ(Report(0x141, kPress, 1200), MacroRecorder::Outcome::Ignored);
    EXPECT_EQ(Report(0x41, kRelease, 1300), MacroRecorder::Outcome::Recorded);
    EXPECT_EQ(buffer.entryCount, 3);
    // Ignored reports do not restart the pause: it runs from 1000 to 1300, which is 6 units.
    // Counted from the last ignored report it would be 2.
    EXPECT_EQ(buffer.entries[1].param, 6);
}

TEST_F(Recording, TheFortyFirstEventStopsTheRecording)
{
    for (int i = 0; i < MaxMacroEvents; ++i)
        ASSERT_EQ(Report(0x41, i % 2 ? kRelease : kPress, 1000 + std::uint32_t(i) * 60),
                  MacroRecorder::Outcome::Recorded);
    // The report over the limit is the one that stops the recorder. It gets LimitReached, and the
    // next one gets Ignored like any report to a stopped recorder.
    EXPECT_EQ(Report(0x42, kPress, 9000), MacroRecorder::Outcome::LimitReached);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(CountMacroEvents(buffer), MaxMacroEvents);
    // 40 events plus the 39 pauses between them.
    EXPECT_EQ(buffer.entryCount, 79);
    EXPECT_EQ(Report(0x42, kPress, 9100), MacroRecorder::Outcome::Ignored);
}

TEST_F(Recording, NothingIsRecordedWhileStoppedAndRecordStartsAfresh)
{
    Report(0x41, kPress, 1000);
    recorder.Stop();
    EXPECT_EQ(Report(0x41, kRelease, 1100), MacroRecorder::Outcome::Ignored);
    recorder.Start();
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(buffer.entryCount, 0);
    // The first event of a new recording has no pause before it.
    Report(0x42, kPress, 90000);
    // Start also forgets the time of the last event; otherwise the long gap up to 90000 would have
    // put a pause entry in front of this one.
    EXPECT_EQ(buffer.entryCount, 1);
}
