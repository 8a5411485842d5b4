#pragma once

#include "macros/macromodel.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace q5 {

// The arrows the editor's list draws beside a row; the numbers are the list
// box's entry data for its press and release bitmaps.
enum class RowArrow : int
{
    None = 0,
    Press = 131,
    Release = 132,
};

// One row of the macro editor: a key event and the pause after it. The text
// the list shows is the name, then, once the row has been given a pause on
// screen, seven blanks, the pause and " MS". The shown pause is kept apart
// from the delay entry on purpose: moves and pastes give a row 50 ms without
// touching its text.
struct MacroRow
{
    MacroEntry event{};
    MacroEntry delay{}; // {0, 0} when the row has no delay
    QString name;
    std::optional<int> shownDelayMs;
    RowArrow arrow = RowArrow::None;
    bool selected = false;

    bool hasDelay() const { return delay.code == 0xFF; }
    QString text() const;
};

// The text of a row: "name       250 MS", or the name alone.
QString MacroRowText(const QString& name, std::optional<int> delayMs);
// The arrow of an event when nothing else decides it: param 1 presses,
// anything else releases; a delay has none.
RowArrow ArrowOfEvent(const MacroEntry& event);

// The macro being edited as rows, kept in step with the macro buffer: row i is
// entries 2i (the event) and 2i + 1 (the pause before the next event). Every
// operation changes rows and buffer together, so neither can fall behind the
// other.
//
// The selection lives here too, so that the operations that depend on it can
// be tested without a window; the editor copies its list's selection in
// before an operation and shows the rows and selection afterwards.
class MacroRows
{
public:
    enum class Result
    {
        Done,         // rows and buffer changed
        Nothing,      // the selection did not fit; nothing changed
        NoRoom,       // more than MaxMacroEvents events would result
        DelayTooShort // a custom pause below 50 ms
    };

    explicit MacroRows(MacroBuffer& buffer) : m_buffer(buffer) {}

    MacroBuffer& buffer() { return m_buffer; }
    const MacroBuffer& buffer() const { return m_buffer; }
    const std::vector<MacroRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // The row the list shows as current; -1 for none.
    int caret() const { return m_caret; }

    // Rows from the buffer, as the editor opens. Entries that do not
    // alternate event and pause (only a damaged or hand-made file holds such)
    // are brought into that layout: a leading or doubled pause is dropped and
    // a missing pause between two events becomes 50 ms; a mouse-button event
    // that is neither press nor release is dropped. True when the buffer had
    // to change, which makes the macro modified. The last row ends selected.
    bool BuildRows();
    // No rows, an empty buffer.
    void Clear();

    // Selection.
    void SelectAll();
    void SelectNone();
    void SetSelected(int row, bool selected);
    void SelectOnly(int row);
    std::vector<int> Selected() const;

    // CountMacroEvents() plus `events` stays within MaxMacroEvents.
    bool HasRoomFor(int events) const;

    // Exactly one selected row, not the first / not the last.
    Result MoveUp();
    Result MoveDown();
    // One or more selected rows.
    Result Delete();
    // Remembers the indexes of the selected rows.
    Result Copy();
    // Below the one selected row: the rows that stand at the remembered
    // indexes now, in their present form. Indexes that no longer name a row
    // are skipped; the room check counts only the rows pasted.
    Result Paste();
    // A press and a release of key `keyNumber` named `name` below the one
    // selected row. The room is checked first, as the editor checks it before
    // it asks for the key.
    Result InsertKey(std::uint8_t keyNumber, const QString& name);
    Result CheckInsertRoom() const;
    // Custom pause: every selected row with a pause gets `milliseconds`,
    // rounded down to 50 ms steps (at most 12750).
    Result ApplyCustomDelay(int milliseconds);
    // 25 ms pause on every row that has one; exactly those rows end selected.
    Result ApplyShortDelay();

    const std::vector<int>& copyList() const { return m_copy; }

    // Recording: appends an event row, giving the row before it the pause
    // `delayParam` (in 50 ms units) first when there is one.
    void AppendRecorded(const MacroEntry& event, const QString& name, RowArrow arrow,
                        std::optional<std::uint8_t> delayParam);

    // Rows to buffer; the entry count follows the rows.
    void WriteBuffer();

private:
    int SingleSelection() const;

    MacroBuffer& m_buffer;
    std::vector<MacroRow> m_rows;
    std::vector<int> m_copy;
    int m_caret = -1;
    // Whether the entry count includes a pause behind the last event. A macro
    // reopened with such a pause counts it; one left behind by a move does
    // not, as the editor that made it never counted it.
    bool m_countsTrailingDelay = false;
};

} // namespace q5
