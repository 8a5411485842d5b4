#pragma once

#include <QColor>
#include <QPalette>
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

inline constexpr ColorRef kWhite = 0xFFFFFF;       // captions, list text
inline constexpr ColorRef kBlack = 0x000000;       // list and edit backgrounds
inline constexpr ColorRef kAccent = 0x8622B7;      // hovered and current captions (#B72286)
inline constexpr ColorRef kSelection = 0x80184F;   // selected list entries (#4F1880)
inline constexpr ColorRef kRuling = 0x686868;      // list ruling lines
inline constexpr ColorRef kButtonFill = 0x0000FF;  // flat fill of a skinned button (red) until set
inline constexpr ColorRef kGreyed = 0x707070;      // captions of entries that cannot be chosen
inline constexpr ColorRef kDialogFace = 0x2B2B2B;  // face of the standard dialogs (file dialogs)
inline constexpr ColorRef kDialogLight = 0x4A4A4A; // their button bevels and frames

} // namespace SkinPalette

// The skin's colours for the platform's standard dialogs (the file dialogs),
// which are not drawn from skin pictures: dark faces, black fields, white
// text and the skin's selection colour.
inline QPalette StandardDialogPalette()
{
    using namespace SkinPalette;
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, ColorFromRef(kDialogFace));
        p.setColor(group, QPalette::WindowText, ColorFromRef(kWhite));
        p.setColor(group, QPalette::Base, ColorFromRef(kBlack));
        p.setColor(group, QPalette::AlternateBase, ColorFromRef(kDialogFace));
        p.setColor(group, QPalette::Text, ColorFromRef(kWhite));
        p.setColor(group, QPalette::PlaceholderText, ColorFromRef(kGreyed));
        p.setColor(group, QPalette::Button, ColorFromRef(kDialogFace));
        p.setColor(group, QPalette::ButtonText, ColorFromRef(kWhite));
        p.setColor(group, QPalette::Light, ColorFromRef(kDialogLight));
        p.setColor(group, QPalette::Midlight, ColorFromRef(kDialogLight));
        p.setColor(group, QPalette::Mid, ColorFromRef(kRuling));
        p.setColor(group, QPalette::Dark, ColorFromRef(kBlack));
        p.setColor(group, QPalette::Highlight, ColorFromRef(kSelection));
        p.setColor(group, QPalette::HighlightedText, ColorFromRef(kWhite));
        p.setColor(group, QPalette::ToolTipBase, ColorFromRef(kBlack));
        p.setColor(group, QPalette::ToolTipText, ColorFromRef(kWhite));
        p.setColor(group, QPalette::Link, ColorFromRef(kAccent));
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, ColorFromRef(kGreyed));
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        p.setColor(QPalette::Disabled, role, ColorFromRef(kDialogFace));
    p.setColor(QPalette::Disabled, QPalette::Base, ColorFromRef(kBlack));
    return p;
}

} // namespace q5
