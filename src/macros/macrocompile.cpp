#include "macros/macrocompile.h"

#include "macros/keytables.h"
#include "macros/macromodel.h"
#include "public/datafolder.h"
#include "public/inifile.h"
#include "public/settingsrecord.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace q5 {
namespace {

// The device reads the top bit of an event's flags byte as "release"; the low
// bits carry the pause after the event in 50 ms units. An event whose key
// byte is 0 presses nothing: it only waits for its pause.
constexpr std::uint8_t kReleaseFlag = 0x80;
constexpr int kEventSlots = kKeySequenceBytes / 2;

static_assert(kKeySequenceBytes == 2 * kMacroEntries, "every entry of a macro must fit as an event");

} // namespace

int CompileMacroIntoButton(ButtonAssignment& button, const DataFolder& folder, const QString& macroName,
                           bool* pauseCut)
{
    const std::optional<QString> path = folder.macroPath(macroName);
    if (!path)
        return -1;
    return CompileMacroIntoButton(button, *path, pauseCut);
}

int CompileMacroIntoButton(ButtonAssignment& button, const QString& macroFilePath, bool* pauseCut)
{
    if (pauseCut)
        *pauseCut = false;
    if (!QFileInfo(macroFilePath).isFile())
        return -1;

    const CIniFile file(macroFilePath);
    const IniDocument& doc = file.Snapshot();
    const QString section = QStringLiteral("Setting");
    const int repeatType = doc.GetInt(section, QStringLiteral("RepeatType"), 0);
    const int repeatTime = doc.GetInt(section, QStringLiteral("RepeatTime"), 0);
    const int count = std::clamp(doc.GetInt(section, QStringLiteral("Count"), 0), 0, kMacroEntries);

    // A missing or damaged block compiles as empty entries, which become empty
    // events: the count in the file still decides how many slots are used.
    MacroEntry entries[kMacroEntries] = {};
    doc.GetStruct(section, QStringLiteral("MacroSetting_0"), entries, sizeof entries);

    std::uint8_t* events = button.KeySequence;
    std::memset(events, 0, kKeySequenceBytes);
    // Key events still to come from entry p on, each needing a slot of its own.
    int keysLeft = 0;
    for (int p = 0; p < count; ++p)
        keysLeft += entries[p].code != kKeyDelay;

    int k = 0;
    // The pause after event k - 1, gathered from the delay entries after it.
    int pause = 0;
    const auto placePause = [&] {
        // A pause belongs to the event before it; one before the first event
        // has nothing to attach to.
        if (k == 0 || pause == 0) {
            pause = 0;
            return;
        }
        int units = std::min(pause, kMaxEventPauseUnits);
        events[2 * (k - 1)] |= std::uint8_t(units);
        // More than the flags byte holds must never reach its release bit:
        // the rest waits in pause-only events, while slots are left over for
        // the key events still to come.
        for (int rest = pause - units; rest > 0; rest -= units) {
            if (k + keysLeft >= kEventSlots) {
                if (pauseCut)
                    *pauseCut = true;
                break;
            }
            units = std::min(rest, kMaxEventPauseUnits);
            events[2 * k] = std::uint8_t(units);
            events[2 * k + 1] = 0;
            ++k;
        }
        pause = 0;
    };
    for (int p = 0; p < count; ++p) {
        const MacroEntry& entry = entries[p];
        if (entry.code == kKeyDelay) {
            // Two delays in a row (one left behind by a row move) combine as
            // the flags byte always combined them.
            pause |= entry.param;
            continue;
        }
        placePause();
        --keysLeft;
        const std::uint8_t flags = entry.param == 1 ? 0 : kReleaseFlag;
        if (const std::optional<std::uint8_t> usage = VkToHidUsage(KeyNumberToVk(entry.code))) {
            events[2 * k] = flags;
            events[2 * k + 1] = *usage;
        } else if (entry.code == kKeyMouseLeft || entry.code == kKeyMouseRight ||
                   entry.code == kKeyMouseMiddle) {
            events[2 * k] = flags;
            events[2 * k + 1] = entry.code;
        }
        ++k;
    }
    placePause();

    if (repeatType == 1 || repeatType == 2)
        button.RepeatType = static_cast<std::uint8_t>(repeatType);
    button.ButtonID = repeatTime;
    return 2 * k;
}

} // namespace q5
