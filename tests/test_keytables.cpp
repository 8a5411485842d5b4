#include "macros/keytables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

using namespace q5;

namespace {

struct NameCase
{
    std::uint8_t keyNumber;
    const char16_t* name;
};

// Names with characters that are easy to get wrong: non-ASCII text, a
// backslash, the grave accent, a trailing blank; and numbers without a name.
constexpr NameCase kNameCases[] = {
    {0x10, u"~"},
    {0x7F, u"Right Alt"},
    {0xF1, u"Right Button"},
    {0xF4, u"Left Windows"},
    {0x3F, u"\u0060(Dos/v)"},
    {0x54, u"\\"},
    {0xFB, u"\\"},
    {0xF6, u"\u7121\u5909\u63db"},
    {0xF7, u"\u5909\u63db"},
    {0xF8, u"\u304b\u305f\u304b\u306a/\u3072\u3089\u304c\u306a"},
    {0xF9, u"?/?"},
    {0xFA, u"? "},
    {0xFC, u"\u534a\u89d2"},
    {0x4E, u"$/}(102W)"},
    {0x1D, u""},
    {0x80, u""},
    {0x96, u""},
    {0xF3, u""},
    {0x00, u""},
    {0x0F, u""},
    {0xFD, u""},
    {0xFF, u""},
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << "key number " << int(c.keyNumber);
}

class KeyNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(KeyNameTest, NameOfKeyNumber)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(KeyNameOf(c.keyNumber), QString::fromUtf16(c.name)) << "key number " << int(c.keyNumber);
}

INSTANTIATE_TEST_SUITE_P(Names, KeyNameTest, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& p) {
                             return "Key" + QString::number(p.param.keyNumber, 16).toUpper().toStdString();
                         });

TEST(KeyTables, ExactlyTheKnownKeyNumbersHaveNames)
{
    int named = 0;
    for (int k = 0; k < 256; ++k) {
        if (!KeyNameOf(static_cast<std::uint8_t>(k)).isEmpty())
            ++named;
    }
    EXPECT_EQ(named, 133);
}

struct CodeCase
{
    std::uint8_t from;
    std::uint8_t to;
};

// Where a code or a key number occurs twice, the last row wins.
constexpr CodeCase kVkToKeyNumber[] = {
    {0x5C, 0xFB},                             // Win's second row and "\" share the code; "\" comes last
    {0x5B, 0x9C}, {0xB1, 0x94}, {0x00, 0xF9}, // many rows carry code 0; the rows without a code never match
    {0xAF, 0x96},                             // a media key maps to a key number without a name
    {0xC0, 0x10},                             // first row
    {0x2C, 0x7A}, {0xFB, 0x9F}, {0xE1, 0xF6}, {0xE2, 0xF7}, {0xFF, 0x00}, // no row
    {0x07, 0x00},
};

constexpr CodeCase kKeyNumberToVk[] = {
    {0x9C, 0x5C}, {0x10, 0xC0}, {0x7A, 0x2C}, {0x9F, 0xFB}, {0xFB, 0x5C}, {0xF6, 0xE1},
    {0xFA, 0x00},               // rows without a code
    {0xFC, 0x00}, {0xF0, 0x00}, // mouse buttons and the Windows names have no row
    {0xF1, 0x00}, {0xF2, 0x00}, {0xF4, 0x00}, {0xF5, 0x00}, {0x00, 0x00}, {0xFF, 0x00},
};

TEST(KeyTables, VkToKeyNumberKeepsLastRow)
{
    for (const CodeCase& c : kVkToKeyNumber)
        EXPECT_EQ(VkToKeyNumber(c.from), c.to) << "vk " << int(c.from);
}

TEST(KeyTables, KeyNumberToVkKeepsLastRow)
{
    for (const CodeCase& c : kKeyNumberToVk)
        EXPECT_EQ(KeyNumberToVk(c.from), c.to) << "key number " << int(c.from);
}

TEST(KeyTables, HidTableIsAOneToOneMapOf104Keys)
{
    int forward = 0;
    int backward = 0;
    for (int i = 0; i < 256; ++i) {
        const auto code = static_cast<std::uint8_t>(i);
        if (const std::optional<std::uint8_t> usage = VkToHidUsage(code)) {
            ++forward;
            EXPECT_EQ(HidUsageToVk(*usage), std::optional<std::uint8_t>(code)) << "vk " << i;
        }
        if (HidUsageToVk(code))
            ++backward;
    }
    EXPECT_EQ(forward, 104);
    EXPECT_EQ(backward, 104);
}

// Each key of the keyboard has a named key number that leads back to its code,
// so a recorded key can be shown and compiled. The one exception is the left
// Windows key, whose key number (Win) translates to the right one's code.
TEST(KeyTables, EveryKeyboardKeyHasANamedKeyNumber)
{
    for (int i = 0; i < 256; ++i) {
        const auto vk = static_cast<std::uint8_t>(i);
        if (!VkToHidUsage(vk))
            continue;
        const std::uint8_t keyNumber = VkToKeyNumber(vk);
        ASSERT_NE(keyNumber, 0) << "vk " << i;
        EXPECT_FALSE(KeyNameOf(keyNumber).isEmpty()) << "vk " << i;
        if (vk != 0x5B) {
            EXPECT_EQ(KeyNumberToVk(keyNumber), vk) << "vk " << i;
        }
    }
}

struct HidCase
{
    std::uint8_t vk;
    std::optional<std::uint8_t> usage;
};

const HidCase kHidCases[] = {
    {0x41, 0x04},         // A
    {0x2C, 0x46},         // Print Screen
    {0x6C, 0x58},         // keypad Enter
    {0x0D, 0x28},         // Enter
    {0x5B, 0xE3},         // left Windows
    {0x5C, 0xE7},         // right Windows
    {0x13, 0x48},         // Pause, the last row
    {0xC0, 0x35},         // the first row
    {0x5F, std::nullopt}, // sleep: not on a 104-key keyboard
    {0xAF, std::nullopt}, {0x00, std::nullopt}, {0xFF, std::nullopt},
};

TEST(KeyTables, VkToHidUsage)
{
    for (const HidCase& c : kHidCases)
        EXPECT_EQ(VkToHidUsage(c.vk), c.usage) << "vk " << int(c.vk);
}

TEST(KeyTables, HidUsageWithoutRowIsNotFound)
{
    for (std::uint8_t usage : {0x00, 0x01, 0x64, 0xE8, 0xFF})
        EXPECT_EQ(HidUsageToVk(usage), std::nullopt) << "usage " << int(usage);
}

TEST(KeyTables, PrintScreenChain)
{
    EXPECT_EQ(KeyNameOf(0x7A), QStringLiteral("PrtScr"));
    EXPECT_EQ(KeyNumberToVk(0x7A), 0x2C);
    EXPECT_EQ(VkToHidUsage(KeyNumberToVk(0x7A)), std::optional<std::uint8_t>(0x46));
}

TEST(KeyTables, MouseButtonsHaveNeitherCodeNorUsage)
{
    for (std::uint8_t key : {kKeyMouseLeft, kKeyMouseRight, kKeyMouseMiddle}) {
        EXPECT_FALSE(KeyNameOf(key).isEmpty());
        EXPECT_EQ(KeyNumberToVk(key), 0);
        EXPECT_EQ(VkToHidUsage(KeyNumberToVk(key)), std::nullopt);
    }
}

} // namespace
