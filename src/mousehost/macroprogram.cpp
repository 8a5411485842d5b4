#include "mousehost/macroprogram.h"

#include "macros/hidkeys.h"
#include "macros/keytables.h"
#include "public/settingsrecord.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <set>

namespace q5::mousehost {

namespace {

constexpr std::uint8_t kReleaseFlag = 0x80;
constexpr std::uint8_t kPauseMask = 0x7F;

} // namespace

int MacroProgram::totalMs() const
{
    int total = 0;
    for (const MacroStep& s : steps)
        total += s.pauseAfterMs;
    return total;
}

MacroProgram CompileMacroProgram(const ButtonAssignment& button)
{
    MacroProgram program;
    const int bytes = std::min<int>(button.KeyNumber, kKeySequenceBytes);
    std::set<std::pair<Target, std::uint16_t>> down;
    for (int i = 0; i + 1 < bytes; i += 2) {
        const std::uint8_t flags = button.KeySequence[i];
        const std::uint8_t key = button.KeySequence[i + 1];
        MacroStep step;
        step.press = (flags & kReleaseFlag) == 0;
        step.pauseAfterMs = (flags & kPauseMask) * kMacroPauseStepMs;
        if (key == 0) {
            step.code = 0;
        } else if (key == kKeyMouseLeft || key == kKeyMouseRight || key == kKeyMouseMiddle) {
            step.target = Target::Mouse;
            step.code = key == kKeyMouseLeft ? BTN_LEFT : key == kKeyMouseRight ? BTN_RIGHT : BTN_MIDDLE;
        } else if (const std::optional<std::uint16_t> code = HidUsageToEvdevKey(key)) {
            step.code = *code;
        } else {
            program.cutAt = i / 2;
            break;
        }
        if (step.code != 0) {
            const auto id = std::make_pair(step.target, step.code);
            if (step.press) {
                down.insert(id);
            } else if (down.erase(id) == 0) {
                // A recording may start with the release of the key that
                // started it; releasing what this macro never pressed would
                // release the user's own key, so only its pause is kept.
                step.code = 0;
            }
        }
        program.steps.push_back(step);
    }
    return program;
}

} // namespace q5::mousehost
