#pragma once

#include <array>
#include <cstdint>

// The sensor resolutions a DPI stage can hold. A stage stores a resolution
// step (DPIStageValue's X and Y); the DPI pop-up offers these eight, the panel
// shows their DPI, and the device host scales motion by them.

namespace q5 {

struct DpiResolution
{
    std::uint32_t step;
    int dpi;
};

// In the order the DPI pop-up offers them.
inline constexpr std::array<DpiResolution, 8> kDpiResolutions{
    {{4, 400}, {9, 800}, {18, 1600}, {27, 2400}, {36, 3200}, {44, 4000}, {53, 4800}, {62, 5600}}};

// The DPI of one of the eight steps; 0 for any other step.
int ResolutionOfStep(std::uint32_t step);

// The DPI of any step the record allows (1..64): one of the eight exactly, in
// between them on the straight line through its neighbours, so that a hand-made
// step still gives a sensible speed.
int SensorDpiOfStep(std::uint32_t step);

} // namespace q5
