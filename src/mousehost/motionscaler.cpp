#include "mousehost/motionscaler.h"

#include <limits>

namespace q5::mousehost {

void MotionScaler::SetRatio(std::int64_t numerator, std::int64_t denominator)
{
    if (numerator <= 0 || denominator <= 0)
        numerator = denominator = 1;
    // The carried part stays a fraction of an output count: rescale it to the
    // new denominator so a stage change neither drops nor adds motion.
    if (denominator != m_den)
        m_remainder = m_remainder * denominator / m_den;
    m_num = numerator;
    m_den = denominator;
}

std::int32_t MotionScaler::Scale(std::int32_t delta)
{
    const std::int64_t total = m_remainder + static_cast<std::int64_t>(delta) * m_num;
    std::int64_t out = total / m_den; // toward zero; the rest is carried with its sign
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (out > kMax)
        out = kMax;
    if (out < -kMax)
        out = -kMax;
    m_remainder = total - out * m_den;
    return static_cast<std::int32_t>(out);
}

} // namespace q5::mousehost
