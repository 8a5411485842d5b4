#pragma once

#include "macros/macrorows.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace q5 {

// The mouse messages the key hook reports with its mouse report.
inline constexpr std::uint64_t kMouseLeftDown = 0x201;
inline constexpr std::uint64_t kMouseLeftUp = 0x202;
inline constexpr std::uint64_t kMouseRightDown = 0x204;
inline constexpr std::uint64_t kMouseRightUp = 0x205;
inline constexpr std::uint64_t kMouseMiddleDown = 0x207;
inline constexpr std::uint64_t kMouseMiddleUp = 0x208;

bool IsMouseReport(std::uint64_t wParam);

// What one key report of the hook becomes in a recorded macro: the key
// number stored, the name the row shows and the row's arrow. Keyboard reports
// only; lParam is 0 or 1 for a press, 0x80 or 0x81 for a release.
std::uint8_t RecordedKeyNumber(std::uint64_t vk, std::int64_t flags);
QString RecordedRowName(std::uint64_t vk, std::uint8_t keyNumber);
RowArrow RecordedArrow(std::uint64_t vk, std::int64_t flags);

// Turns the key hook's reports into macro rows while the editor records: the
// pause since the last event, measured and rounded down to 50 ms steps, goes
// to the row before, the event becomes a new row, and the 41st event ends the
// recording.
class MacroRecorder
{
public:
    // Milliseconds of a clock that never goes back; wraps like a tick count.
    using Clock = std::function<std::uint32_t()>;

    enum class Outcome
    {
        Ignored,     // not recording, a repeat, the click on Stop, or no key
        Recorded,    // a row was added
        LimitReached // recording stopped: the macro holds MaxMacroEvents events
    };

    explicit MacroRecorder(MacroRows& rows, Clock clock = {});

    bool recording() const { return m_recording; }
    // Record: the macro is emptied and reports count from now.
    void Start();
    void Stop() { m_recording = false; }

    // One report of the hook (a key report's virtual-key code and flags, or a
    // mouse report's message). `pointerOnStop` tells whether the pointer is
    // on the Stop button; a mouse report then is the click that stops the
    // recording and is not recorded.
    Outcome RecordReport(std::uint64_t wParam, std::int64_t lParam, bool pointerOnStop);

    void SetClock(Clock clock);

private:
    MacroRows& m_rows;
    Clock m_clock;
    bool m_recording = false;
    std::uint32_t m_lastTick = 0;
    std::optional<std::pair<std::uint64_t, std::int64_t>> m_lastReport;
};

} // namespace q5
