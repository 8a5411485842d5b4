#pragma once

#include "mousehost/eventsink.h"

#include <cstdint>
#include <vector>

// A button's compiled macro (KeySequence of the profile) as the events to
// play. Each stored event is a flags byte (top bit: release; low seven bits:
// the pause after the event in 50 ms steps) and a key byte (an HID keyboard
// usage, or one of the three mouse buttons). A key byte of 0 carries only its
// pause, which lets a pause longer than seven bits hold be stored.

namespace q5 {
struct ButtonAssignment;
}

namespace q5::mousehost {

inline constexpr int kMacroPauseStepMs = 50;

struct MacroStep
{
    Target target = Target::Keyboard;
    std::uint16_t code = 0; // 0: a pause only
    bool press = false;
    int pauseAfterMs = 0;
};

struct MacroProgram
{
    std::vector<MacroStep> steps;
    // Index of the stored event where the macro was cut because from there on
    // it made no sense (a key byte that is no key); -1 when every event was
    // taken.
    int cutAt = -1;
    int totalMs() const;
};

MacroProgram CompileMacroProgram(const ButtonAssignment& button);

} // namespace q5::mousehost
