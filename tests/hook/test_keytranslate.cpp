// The translation of X keys into Windows virtual-key codes, for layouts and
// keys the Xvfb tests cannot reach: other layouts, keypad digits with Num Lock
// on, keys the default keymap lacks.

#include "hook/keytranslate.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string_view>

using kbhook::TranslateKey;
using kbhook::VirtualKey;

namespace kbhook {
void PrintTo(const VirtualKey& key, std::ostream* out)
{
    char text[32];
    std::snprintf(text, sizeof text, "{0x%02X%s}", key.code, key.extended ? ", extended" : "");
    *out << text;
}
} // namespace kbhook

namespace {

constexpr unsigned long kUnbound = 0;

struct TranslateCase
{
    const char* what;
    unsigned long keysym;
    std::string_view keyName;
    std::optional<VirtualKey> expected;
};

constexpr VirtualKey Plain(std::uint8_t code)
{
    return {code, false};
}

constexpr VirtualKey Extended(std::uint8_t code)
{
    return {code, true};
}

const TranslateCase kCases[] = {
    // Letters follow the symbol, so the layout decides.
    {"US A", XK_a, "AC01", Plain(0x41)},
    {"AZERTY A on the Q key", XK_a, "AD01", Plain(0x41)},
    {"AZERTY Q on the A key", XK_q, "AC01", Plain(0x51)},
    {"QWERTZ Z on the Y key", XK_z, "AD06", Plain(0x5A)},
    {"upper-case symbol", XK_M, "AB07", Plain(0x4D)},
    // The number row keeps the digit codes whatever it types.
    {"US 1", XK_1, "AE01", Plain(0x31)},
    {"AZERTY ampersand", XK_ampersand, "AE01", Plain(0x31)},
    {"AZERTY e acute", XK_eacute, "AE02", Plain(0x32)},
    {"AZERTY minus on 6", XK_minus, "AE06", Plain(0x36)},
    {"AZERTY a grave on 0", XK_agrave, "AE10", Plain(0x30)},
    // Punctuation by its character where it is a US one, else by position.
    {"US minus", XK_minus, "AE11", Plain(0xBD)},
    {"German sharp s", XK_ssharp, "AE11", Plain(0xBD)},
    {"German plus", XK_plus, "AD12", Plain(0xBB)},
    {"German o umlaut", XK_odiaeresis, "AC10", Plain(0xBA)},
    {"German dead circumflex", XK_dead_circumflex, "TLDE", Plain(0xC0)},
    {"ISO hash key", XK_numbersign, "BKSL", Plain(0xDC)},
    {"AZERTY semicolon", XK_semicolon, "AB08", Plain(0xBA)},
    {"US apostrophe", XK_apostrophe, "AC11", Plain(0xDE)},
    {"US slash", XK_slash, "AB10", Plain(0xBF)},
    {"ISO 102nd key", XK_less, "LSGT", Plain(0xE2)},
    {"Japanese ro key", XK_backslash, "AB11", Plain(0xE2)},
    {"Japanese yen key", XK_backslash, "AE13", Plain(0xDC)},
    // Non-Latin layouts take the US code of the position.
    {"Russian short i", XK_Cyrillic_shorti, "AD01", Plain(0x51)},
    {"Greek alpha", XK_Greek_alpha, "AC01", Plain(0x41)},
    {"unbound key at a letter position", kUnbound, "AC02", Plain(0x53)},
    // The keypad gives the digit codes with Num Lock on or off.
    {"keypad 7", XK_KP_7, "KP7", Plain(0x67)},
    {"keypad Home", XK_KP_Home, "KP7", Plain(0x67)},
    {"keypad 0", XK_KP_0, "KP0", Plain(0x60)},
    {"keypad Insert", XK_KP_Insert, "KP0", Plain(0x60)},
    {"keypad 5", XK_KP_5, "KP5", Plain(0x65)},
    {"keypad Begin", XK_KP_Begin, "KP5", Plain(0x65)},
    {"keypad 3", XK_KP_3, "KP3", Plain(0x63)},
    {"keypad Page Down", XK_KP_Next, "KP3", Plain(0x63)},
    {"keypad decimal", XK_KP_Decimal, "KPDL", Plain(0x6E)},
    {"keypad Delete", XK_KP_Delete, "KPDL", Plain(0x6E)},
    {"keypad separator", XK_KP_Separator, "KPDL", Plain(0x6C)},
    {"keypad Enter", XK_KP_Enter, "KPEN", Extended(0x0D)},
    {"keypad divide", XK_KP_Divide, "KPDV", Extended(0x6F)},
    {"main Enter", XK_Return, "RTRN", Plain(0x0D)},
    // Left and right modifiers, AltGr on the right Alt key.
    {"AltGr", XK_ISO_Level3_Shift, "RALT", Extended(0xA5)},
    {"Meta on the left Alt key", XK_Meta_L, "LALT", Plain(0xA4)},
    {"right Control", XK_Control_R, "RCTL", Extended(0xA3)},
    {"right Windows", XK_Super_R, "RWIN", Extended(0x5C)},
    {"Caps Lock remapped to Control", XK_Control_L, "CAPS", Plain(0xA2)},
    // Function keys up to F24.
    {"F13", XK_F13, "FK13", Plain(0x7C)},
    {"F24", XK_F24, "FK24", Plain(0x87)},
    {"Tab with Shift bound first", XK_ISO_Left_Tab, "TAB", Plain(0x09)},
    // Media and browser keys.
    {"volume down", XF86XK_AudioLowerVolume, "VOL-", Extended(0xAE)},
    {"next track", XF86XK_AudioNext, "I171", Extended(0xB0)},
    {"previous track", XF86XK_AudioPrev, "I173", Extended(0xB1)},
    {"stop", XF86XK_AudioStop, "I174", Extended(0xB2)},
    {"browser home", XF86XK_HomePage, "I180", Extended(0xAC)},
    // Japanese and Korean keys.
    {"Henkan", XK_Henkan_Mode, "HENK", Plain(0x1C)},
    {"Muhenkan", XK_Muhenkan, "MUHE", Plain(0x1D)},
    {"Hiragana/Katakana", XK_Hiragana_Katakana, "HKTG", Plain(0xF2)},
    {"Zenkaku/Hankaku", XK_Zenkaku_Hankaku, "TLDE", Plain(0xF3)},
    {"Hanja", XK_Hangul_Hanja, "HJCV", Plain(0x19)},
    // Keys Windows has no code for, and nonsense.
    {"F25", XK_F25, "", std::nullopt},
    {"keypad equals", XK_KP_Equal, "KPEQ", std::nullopt},
    {"power key", XF86XK_PowerOff, "POWR", std::nullopt},
    {"unbound key without a name", kUnbound, "", std::nullopt},
    {"unknown name", kUnbound, "ZZZZ", std::nullopt},
    {"number-row look-alike name", XK_eacute, "AE0X", std::nullopt},
};

TEST(HookKeyTranslation, MapsEveryKindOfKey)
{
    for (const TranslateCase& row : kCases) {
        EXPECT_EQ(TranslateKey(row.keysym, row.keyName), row.expected) << row.what;
    }
}

} // namespace
