/*
 * Converts stored resolution steps to DPI from the ascending table kDpiResolutions, by exact match
 * or by interpolation.
 */
#include "public/dpiresolution.h"

#include <algorithm>

namespace q5 {

int ResolutionOfStep(std::uint32_t step)
{
    for (const DpiResolution& r : kDpiResolutions)
        if (r.step == step)
            return r.dpi;
    return 0;
}

int SensorDpiOfStep(std::uint32_t step)
{
    const DpiResolution& first = kDpiResolutions.front();
    const DpiResolution& last = kDpiResolutions.back();
    // Step 0 counts as 1, so the result is never 0: 400 * 1 / 4 = 100.
    if (step <= first.step)
        return first.dpi * static_cast<int>(std::max<std::uint32_t>(step, 1)) / static_cast<int>(first.step);
    if (step >= last.step)
        return last.dpi + (static_cast<int>(step) - static_cast<int>(last.step)) * 100;
    for (std::size_t i = 1; i < kDpiResolutions.size(); ++i) {
        const DpiResolution& lo = kDpiResolutions[i - 1];
        const DpiResolution& hi = kDpiResolutions[i];
        if (step <= hi.step) {
            const int span = static_cast<int>(hi.step - lo.step);
            // Integer division rounds down: step 20 gives 1600 + 800 * 2 / 9 = 1777.
            return lo.dpi + (hi.dpi - lo.dpi) * static_cast<int>(step - lo.step) / span;
        }
    }
    return last.dpi;
}

} // namespace q5
