#pragma once

#include <QColor>
#include <QRgb>

#include <cstdint>

// The skin's colours in one place. The windows are designed with colour
// values in 0x00BBGGRR form (red in the low byte); they keep that form here
// and become QColor only when drawn.

namespace q5 {

using ColorRef = std::uint32_t;

constexpr QRgb RgbFromColorRef(ColorRef c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline QColor ColorFromRef(ColorRef c)
{
    return QColor::fromRgb(RgbFromColorRef(c));
}

namespace SkinPalette {

inline constexpr ColorRef kWhite = 0xFFFFFF;      // captions, list text
inline constexpr ColorRef kBlack = 0x000000;      // list and edit backgrounds
inline constexpr ColorRef kAccent = 0x8622B7;     // hovered and current captions (#B72286)
inline constexpr ColorRef kSelection = 0x80184F;  // selected list entries (#4F1880)
inline constexpr ColorRef kRuling = 0x686868;     // list ruling lines
inline constexpr ColorRef kButtonFill = 0x0000FF; // flat fill of a skinned button (red) until set
inline constexpr ColorRef kGreyed = 0x707070;     // captions of entries that cannot be chosen

} // namespace SkinPalette

} // namespace q5
