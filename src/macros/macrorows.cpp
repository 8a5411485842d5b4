#include "macros/macrorows.h"

#include "macros/keytables.h"

#include <algorithm>
#include <cstring>

namespace q5 {

namespace {

constexpr MacroEntry kNoDelay{0, 0};
// The pause a row gets where the design fills one in: 50 ms.
constexpr MacroEntry kDefaultDelay{1, kKeyDelay};
constexpr int kMaxDelayMs = 12750;

bool IsMouseButton(std::uint8_t code)
{
    return code == kKeyMouseLeft || code == kKeyMouseRight || code == kKeyMouseMiddle;
}

} // namespace

QString MacroRowText(const QString& name, std::optional<int> delayMs)
{
    if (!delayMs)
        return name;
    return name + QStringLiteral("       ") + QString::number(*delayMs) + QStringLiteral(" MS");
}

QString MacroRow::text() const
{
    return MacroRowText(name, shownDelayMs);
}

RowArrow ArrowOfEvent(const MacroEntry& event)
{
    if (event.code == kKeyDelay)
        return RowArrow::None;
    return event.param == 1 ? RowArrow::Press : RowArrow::Release;
}

bool MacroRows::BuildRows()
{
    m_rows.clear();
    m_caret = -1;
    bool repaired = false;
    bool trailingDelay = false;
    for (const MacroEntry& entry : m_buffer.entries) {
        if (entry.code == 0)
            break;
        if (entry.code == kKeyDelay) {
            // A pause belongs to the event before it; one before the first
            // event or a second in a row has no place in a row.
            if (m_rows.empty() || m_rows.back().hasDelay()) {
                repaired = true;
                continue;
            }
            m_rows.back().delay = entry;
            m_rows.back().shownDelayMs = DelayMilliseconds(entry.param);
            trailingDelay = true;
            continue;
        }
        if (IsMouseButton(entry.code) && entry.param > 1) {
            // Neither press nor release: the list has no row for it, so it
            // cannot stay in the buffer either.
            repaired = true;
            continue;
        }
        if (count() == MaxMacroEvents) {
            // Only a hand-made file holds more events than a macro may.
            repaired = true;
            break;
        }
        if (!m_rows.empty() && !m_rows.back().hasDelay()) {
            m_rows.back().delay = kDefaultDelay;
            m_rows.back().shownDelayMs = DelayMilliseconds(kDefaultDelay.param);
            repaired = true;
        }
        MacroRow row;
        row.event = entry;
        row.name = KeyNameOf(entry.code);
        if (IsMouseButton(entry.code))
            row.arrow = entry.param == 1 ? RowArrow::Press : RowArrow::Release;
        else
            row.arrow = (entry.param % 2) == 1 ? RowArrow::Press : RowArrow::Release;
        m_rows.push_back(row);
        trailingDelay = false;
    }
    // A pause behind the last event is counted when the macro was saved with
    // it, as reopening always did.
    m_countsTrailingDelay = trailingDelay;
    WriteBuffer();
    if (!m_rows.empty()) {
        m_rows.back().selected = true;
        m_caret = count() - 1;
    }
    return repaired;
}

void MacroRows::Clear()
{
    m_rows.clear();
    m_caret = -1;
    m_countsTrailingDelay = false;
    ClearMacroBuffer(m_buffer);
}

void MacroRows::SelectAll()
{
    for (MacroRow& row : m_rows)
        row.selected = true;
    m_caret = count() - 1;
}

void MacroRows::SelectNone()
{
    for (MacroRow& row : m_rows)
        row.selected = false;
    m_caret = count() - 1;
}

void MacroRows::SetSelected(int row, bool selected)
{
    if (row >= 0 && row < count())
        m_rows[std::size_t(row)].selected = selected;
}

void MacroRows::SelectOnly(int row)
{
    for (int i = 0; i < count(); ++i)
        m_rows[std::size_t(i)].selected = i == row;
    if (row >= 0 && row < count())
        m_caret = row;
}

std::vector<int> MacroRows::Selected() const
{
    std::vector<int> selected;
    for (int i = 0; i < count(); ++i) {
        if (m_rows[std::size_t(i)].selected)
            selected.push_back(i);
    }
    return selected;
}

int MacroRows::SingleSelection() const
{
    const std::vector<int> selected = Selected();
    return selected.size() == 1 ? selected.front() : -1;
}

bool MacroRows::HasRoomFor(int events) const
{
    return CountMacroEvents(m_buffer) + events <= MaxMacroEvents;
}

MacroRows::Result MacroRows::MoveUp()
{
    const int s = SingleSelection();
    if (s < 1)
        return Result::Nothing;
    MacroRow& moving = m_rows[std::size_t(s)];
    if (!moving.hasDelay())
        moving.delay = kDefaultDelay;
    moving.arrow = ArrowOfEvent(moving.event);
    std::swap(m_rows[std::size_t(s - 1)], m_rows[std::size_t(s)]);
    SelectOnly(s - 1);
    WriteBuffer();
    return Result::Done;
}

MacroRows::Result MacroRows::MoveDown()
{
    const int s = SingleSelection();
    if (s < 0 || s >= count() - 1)
        return Result::Nothing;
    MacroRow& movingUp = m_rows[std::size_t(s + 1)];
    if (!movingUp.hasDelay())
        movingUp.delay = kDefaultDelay;
    MacroRow& movingDown = m_rows[std::size_t(s)];
    movingDown.arrow = ArrowOfEvent(movingDown.event);
    std::swap(m_rows[std::size_t(s)], m_rows[std::size_t(s + 1)]);
    SelectOnly(s + 1);
    WriteBuffer();
    return Result::Done;
}

MacroRows::Result MacroRows::Delete()
{
    const std::vector<int> selected = Selected();
    if (selected.empty())
        return Result::Nothing;
    std::erase_if(m_rows, [](const MacroRow& row) { return row.selected; });
    m_caret = std::min(m_caret, count() - 1);
    WriteBuffer();
    return Result::Done;
}

MacroRows::Result MacroRows::Copy()
{
    std::vector<int> selected = Selected();
    if (selected.empty())
        return Result::Nothing;
    m_copy = std::move(selected);
    return Result::Done;
}

MacroRows::Result MacroRows::Paste()
{
    // Copy keeps indexes, not rows: whatever stands there now is pasted. An
    // index that names no row any more (rows were deleted since) is skipped.
    std::vector<MacroRow> pasted;
    for (int index : m_copy) {
        if (index >= 0 && index < count())
            pasted.push_back(m_rows[std::size_t(index)]);
    }
    if (!HasRoomFor(int(pasted.size())))
        return Result::NoRoom;
    const int s = SingleSelection();
    if (s < 0 || pasted.empty())
        return Result::Nothing;

    for (MacroRow& row : pasted) {
        row.selected = false;
        row.arrow = ArrowOfEvent(row.event);
    }
    MacroRow& below = m_rows[std::size_t(s)];
    if (!below.hasDelay())
        below.delay = kDefaultDelay;
    const bool atEnd = s == count() - 1;
    // Every pasted row but a new last one is followed by an event and needs a
    // pause before it.
    for (std::size_t j = 0; j < pasted.size(); ++j) {
        const bool newLast = atEnd && j + 1 == pasted.size();
        if (!newLast && !pasted[j].hasDelay())
            pasted[j].delay = kDefaultDelay;
    }
    m_rows.insert(m_rows.begin() + s + 1, pasted.begin(), pasted.end());
    WriteBuffer();
    return Result::Done;
}

MacroRows::Result MacroRows::CheckInsertRoom() const
{
    return HasRoomFor(2) ? Result::Done : Result::NoRoom;
}

MacroRows::Result MacroRows::InsertKey(std::uint8_t keyNumber, const QString& name)
{
    if (!HasRoomFor(2))
        return Result::NoRoom;
    const int s = SingleSelection();
    if (s < 0)
        return Result::Nothing;

    const bool atEnd = s == count() - 1;
    MacroRow& below = m_rows[std::size_t(s)];
    if (atEnd) {
        below.delay = kDefaultDelay;
        below.shownDelayMs = DelayMilliseconds(kDefaultDelay.param);
        m_countsTrailingDelay = false;
    }
    MacroRow press;
    press.event = MacroEntry{1, keyNumber};
    press.delay = kDefaultDelay;
    press.name = name;
    press.shownDelayMs = DelayMilliseconds(kDefaultDelay.param);
    press.arrow = RowArrow::Press;
    MacroRow release;
    release.event = MacroEntry{0, keyNumber};
    release.name = name;
    release.arrow = RowArrow::Release;
    if (!atEnd) {
        release.delay = kDefaultDelay;
        release.shownDelayMs = DelayMilliseconds(kDefaultDelay.param);
    }
    m_rows.insert(m_rows.begin() + s + 1, {press, release});
    WriteBuffer();
    return Result::Done;
}

MacroRows::Result MacroRows::ApplyCustomDelay(int milliseconds)
{
    if (milliseconds < 50)
        return Result::DelayTooShort;
    // The field's cap runs on a timer; a value typed just before the press
    // may not have met it yet, and would not fit the entry's byte.
    milliseconds = std::min(milliseconds, kMaxDelayMs);
    const std::vector<int> selected = Selected();
    if (selected.empty())
        return Result::Nothing;
    const std::uint8_t param = std::uint8_t(milliseconds / 50);
    for (int index : selected) {
        MacroRow& row = m_rows[std::size_t(index)];
        if (!row.hasDelay())
            continue;
        row.delay.param = param;
        row.shownDelayMs = param * 50;
        row.arrow = ArrowOfEvent(row.event);
    }
    WriteBuffer();
    return Result::Done;
}

MacroRows::Result MacroRows::ApplyShortDelay()
{
    for (MacroRow& row : m_rows) {
        row.selected = row.hasDelay();
        if (!row.hasDelay())
            continue;
        row.delay.param = 0;
        row.shownDelayMs = DelayMilliseconds(0);
        row.arrow = ArrowOfEvent(row.event);
    }
    WriteBuffer();
    return Result::Done;
}

void MacroRows::AppendRecorded(const MacroEntry& event, const QString& name, RowArrow arrow,
                               std::optional<std::uint8_t> delayParam)
{
    if (!m_rows.empty()) {
        // Every row but the last is followed by an event: it must have a pause.
        MacroRow& last = m_rows.back();
        const std::uint8_t param = delayParam.value_or(last.hasDelay() ? last.delay.param : 1);
        last.delay = MacroEntry{param, kKeyDelay};
        last.shownDelayMs = DelayMilliseconds(param);
    }
    MacroRow row;
    row.event = event;
    row.name = name;
    row.arrow = arrow;
    m_rows.push_back(row);
    m_countsTrailingDelay = false;
    m_caret = count() - 1;
    WriteBuffer();
}

void MacroRows::WriteBuffer()
{
    std::memset(m_buffer.entries, 0, sizeof m_buffer.entries);
    int next = 0;
    for (const MacroRow& row : m_rows) {
        if (next >= kMacroEntries)
            break;
        m_buffer.entries[next++] = row.event;
        if (next < kMacroEntries)
            m_buffer.entries[next++] = row.hasDelay() ? row.delay : kNoDelay;
    }
    if (m_rows.empty()) {
        m_buffer.entryCount = 0;
        return;
    }
    const bool countTrailing = m_countsTrailingDelay && m_rows.back().hasDelay();
    m_buffer.entryCount = std::min(2 * count() - 1 + (countTrailing ? 1 : 0), kMacroEntries);
}

} // namespace q5
