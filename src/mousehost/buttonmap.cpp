#include "mousehost/buttonmap.h"

#include <linux/input-event-codes.h>

namespace q5::mousehost {

const std::array<std::uint16_t, 8>& ButtonMap::DefaultCodes()
{
    static const std::array<std::uint16_t, 8> codes{BTN_LEFT,  BTN_RIGHT,   BTN_MIDDLE, BTN_SIDE,
                                                    BTN_EXTRA, BTN_FORWARD, BTN_BACK,   BTN_TASK};
    return codes;
}

ButtonMap::ButtonMap() : m_codes(DefaultCodes()) {}

std::optional<int> ButtonMap::LogicalOf(std::uint16_t code) const
{
    for (std::size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i] == code && code != 0)
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::uint16_t ButtonMap::CodeOf(int logical) const
{
    if (logical < 1 || logical > static_cast<int>(m_codes.size()))
        return 0;
    return m_codes[static_cast<std::size_t>(logical - 1)];
}

void ButtonMap::Learn(std::uint16_t code, int logical)
{
    if (logical < 1 || logical > static_cast<int>(m_codes.size()))
        return;
    for (std::uint16_t& c : m_codes)
        if (c == code)
            c = 0;
    m_codes[static_cast<std::size_t>(logical - 1)] = code;
}

std::vector<std::pair<std::uint16_t, int>> ButtonMap::Learned() const
{
    std::vector<std::pair<std::uint16_t, int>> out;
    for (std::size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i] != 0 && m_codes[i] != DefaultCodes()[i])
            out.emplace_back(m_codes[i], static_cast<int>(i) + 1);
    return out;
}

} // namespace q5::mousehost
