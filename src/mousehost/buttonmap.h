#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Which of the profile's ten buttons a physical button is. Buttons 9 and 10
// are the wheel's notches up and down; the others are key codes of the mouse.

namespace q5::mousehost {

inline constexpr int kWheelUpButton = 9;
inline constexpr int kWheelDownButton = 10;

class ButtonMap
{
public:
    ButtonMap();

    // The logical button 1..8 of a key code of the mouse, if any.
    std::optional<int> LogicalOf(std::uint16_t code) const;
    // The key code the logical button 1..8 stands for now; 0 for none.
    std::uint16_t CodeOf(int logical) const;

    // Makes `code` button `logical` (1..8): the code it had before is freed,
    // and the code that was `logical` before keeps no number.
    void Learn(std::uint16_t code, int logical);
    // What differs from the default table, for storing per mouse; learning
    // the pairs again in order gives the same table.
    std::vector<std::pair<std::uint16_t, int>> Learned() const;

    static const std::array<std::uint16_t, 8>& DefaultCodes();

private:
    std::array<std::uint16_t, 8> m_codes;
};

} // namespace q5::mousehost
