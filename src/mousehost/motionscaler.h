#pragma once

#include <cstdint>

// Scales one axis of relative motion by a ratio of resolutions, carrying what
// the integer division leaves, so that over any run the output's sum equals
// the scaled input's sum within one count: no motion lost, none invented.

namespace q5::mousehost {

class MotionScaler
{
public:
    // Output counts per input count = numerator / denominator (both > 0).
    void SetRatio(std::int64_t numerator, std::int64_t denominator);
    std::int32_t Scale(std::int32_t delta);
    void Reset() { m_remainder = 0; }
    bool IsIdentity() const { return m_num == m_den; }

private:
    std::int64_t m_num = 1;
    std::int64_t m_den = 1;
    // In units of 1/denominator of an output count; |m_remainder| < m_den.
    std::int64_t m_remainder = 0;
};

} // namespace q5::mousehost
