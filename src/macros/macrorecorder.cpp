#include "macros/macrorecorder.h"

#include "macros/keytables.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcRecorder, "q5.macrorecorder", QtWarningMsg)

namespace q5 {

namespace {

constexpr std::int64_t kPress = 0;
constexpr std::int64_t kPressExtended = 1;
constexpr std::int64_t kRelease = 0x80;
constexpr std::int64_t kReleaseExtended = 0x81;

constexpr std::uint8_t kKeyNumpadEnter = 0x74;
constexpr std::uint8_t kNameLeftWindows = 0xF4;
constexpr std::uint8_t kNameRightWindows = 0xF5;
constexpr int kMaxDelayMs = 12750;

bool IsPress(std::int64_t flags)
{
    return flags == kPress || flags == kPressExtended;
}

bool IsRelease(std::int64_t flags)
{
    return flags == kRelease || flags == kReleaseExtended;
}

std::uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

bool IsMouseReport(std::uint64_t wParam)
{
    switch (wParam) {
    case kMouseLeftDown:
    case kMouseLeftUp:
    case kMouseRightDown:
    case kMouseRightUp:
    case kMouseMiddleDown:
    case kMouseMiddleUp:
        return true;
    default:
        return false;
    }
}

std::uint8_t RecordedKeyNumber(std::uint64_t vk, std::int64_t flags)
{
    std::uint8_t keyNumber = vk <= 0xFF ? VkToKeyNumber(std::uint8_t(vk)) : 0;
    if (vk == 0x0D && (flags == kPressExtended || flags == kReleaseExtended))
        return kKeyNumpadEnter;
    if (flags != kPress && flags != kRelease)
        return keyNumber;
    // Keys of Japanese keyboards and the 102nd key, which the key table knows
    // under no number or another key's. The period key (0xBE) is not among
    // them: it is recorded as the period.
    switch (vk) {
    case 0x1D:
        return 0xF6;
    case 0xF3:
    case 0xF4:
        return 0xFC;
    case 0xE2:
        return 0xFB;
    case 0x1C:
        return 0xF7;
    case 0xF0:
    case 0xF2:
        return 0xF8;
    case 0xCF:
        return 0xF9;
    case 0xE9:
        return 0xFA;
    default:
        return keyNumber;
    }
}

QString RecordedRowName(std::uint64_t vk, std::uint8_t keyNumber)
{
    // Both Windows keys share one key number; the row tells them apart.
    if (vk == 0x5B)
        return KeyNameOf(kNameLeftWindows);
    if (vk == 0x5C)
        return KeyNameOf(kNameRightWindows);
    return KeyNameOf(keyNumber);
}

RowArrow RecordedArrow(std::uint64_t vk, std::int64_t flags)
{
    // Some Japanese keys report their two states the other way round.
    if (IsRelease(flags)) {
        if (vk == 0xE9 || vk == 0xCF)
            return RowArrow::None;
        if (vk == 0xF0 || vk == 0xF3)
            return RowArrow::Press;
        return RowArrow::Release;
    }
    if (vk == 0xF2 || vk == 0xF4)
        return RowArrow::Release;
    return RowArrow::Press;
}

MacroRecorder::MacroRecorder(MacroRows& rows, Clock clock) : m_rows(rows)
{
    SetClock(std::move(clock));
}

void MacroRecorder::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(SteadyMilliseconds);
}

void MacroRecorder::Start()
{
    m_rows.Clear();
    m_recording = true;
}

MacroRecorder::Outcome MacroRecorder::RecordReport(std::uint64_t wParam, std::int64_t lParam,
                                                   bool pointerOnStop)
{
    if (!m_recording)
        return Outcome::Ignored;
    const std::pair<std::uint64_t, std::int64_t> report{wParam, lParam};
    if (wParam == 0 && m_lastReport == report)
        return Outcome::Ignored;

    const MacroBuffer& buffer = m_rows.buffer();
    qCDebug(lcRecorder, "iLen = %d", CountMacroEvents(buffer));
    if (CountMacroEvents(buffer) >= MaxMacroEvents) {
        m_recording = false;
        return Outcome::LimitReached;
    }
    qCDebug(lcRecorder, "%llx,%llx", static_cast<unsigned long long>(wParam),
            static_cast<unsigned long long>(lParam));

    std::uint8_t keyNumber = 0;
    std::int64_t flags = lParam;
    RowArrow arrow = RowArrow::None;
    QString name;
    if (IsMouseReport(wParam)) {
        if (pointerOnStop)
            return Outcome::Ignored;
        const bool press =
            wParam == kMouseLeftDown || wParam == kMouseRightDown || wParam == kMouseMiddleDown;
        if (wParam == kMouseLeftDown || wParam == kMouseLeftUp)
            keyNumber = kKeyMouseLeft;
        else if (wParam == kMouseRightDown || wParam == kMouseRightUp)
            keyNumber = kKeyMouseRight;
        else
            keyNumber = kKeyMouseMiddle;
        flags = press ? kPressExtended : kReleaseExtended;
        arrow = press ? RowArrow::Press : RowArrow::Release;
        name = KeyNameOf(keyNumber);
    } else {
        // A report that is neither press nor release, or a key without a key
        // number, would leave a pause without an event (rows and entries out
        // of step) or an entry of code 0, which ends the macro when it is
        // read back. Neither is recorded.
        if (!IsPress(flags) && !IsRelease(flags))
            return Outcome::Ignored;
        keyNumber = RecordedKeyNumber(wParam, flags);
        if (keyNumber == 0)
            return Outcome::Ignored;
        arrow = RecordedArrow(wParam, flags);
        name = RecordedRowName(wParam, keyNumber);
    }

    const std::uint32_t now = m_clock();
    std::optional<std::uint8_t> delayParam;
    if (buffer.entryCount > 0) {
        if (m_lastTick == 0)
            m_lastTick = now;
        const std::uint32_t elapsed = now - m_lastTick;
        int delay = int(std::min<std::uint32_t>(elapsed / 50 * 50, kMaxDelayMs));
        if (delay == 0)
            delay = 50;
        delayParam = std::uint8_t(delay / 50);
    }
    const MacroEntry event{std::uint8_t(IsRelease(flags) ? 0 : 1), keyNumber};
    m_rows.AppendRecorded(event, name, arrow, delayParam);

    m_lastTick = now;
    m_lastReport = report;
    return Outcome::Recorded;
}

} // namespace q5
