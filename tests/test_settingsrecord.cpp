#include "public/fixedtext.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>

using namespace q5;

namespace {

SettingsRecord ValidDefaults()
{
    SettingsRecord r{};
    InitSettings(r);
    SettingsRecord v{};
    CheckSettings(v, r);
    return v;
}

} // namespace

TEST(SettingsRecord, InitSettingsMarksEverythingNotRead)
{
    SettingsRecord r = test::FullRecord();
    r.MouseButtons = 7;
    EXPECT_EQ(InitSettings(r), 0);
    EXPECT_EQ(r.MouseButtons, 7u) << "the header's button count is not touched";
    EXPECT_EQ(r.Profile, 0xFFFFFFFFu);
    EXPECT_EQ(r.PollingRate, 0xFFFFFFFFu);
    EXPECT_EQ(r.TrayEnabled, -1);
    for (const SettingsGroup& g : r.groups) {
        EXPECT_EQ(g.DoubleClickSpeed, 0xFFFFFFFFu);
        EXPECT_EQ(g.LedColor, 0xFFFFFFFFu);
        EXPECT_EQ(g.DPIStageNum, 0xFFFFFFFFu);
        EXPECT_EQ(g.DPIStageValue[2].enabled, 0u);
        EXPECT_EQ(g.MappingName[0], 0);
        for (int j = 0; j < kButtonCount; ++j) {
            EXPECT_EQ(g.buttons[j].ButtonID, j + 1);
            EXPECT_EQ(g.buttons[j].ButtonFunc, FUNC_UNSET);
            EXPECT_EQ(g.buttons[j].KeyNumber, 0);
            EXPECT_EQ(g.buttons[j].RepeatType, 1);
            EXPECT_EQ(g.buttons[j].Path[0], 0);
            EXPECT_EQ(g.buttons[j].KeySequence[159], 0);
        }
    }
}

TEST(SettingsRecord, ValidationOfANotReadRecordGivesTheDefaults)
{
    const SettingsRecord v = ValidDefaults();
    EXPECT_EQ(v.Profile, 0u);
    EXPECT_EQ(v.PollingRate, 2u);
    for (int gi = 0; gi < kGroupCount; ++gi) {
        const SettingsGroup& g = v.groups[gi];
        SettingsRecord reset = v;
        ResetGroup(reset, gi);
        EXPECT_EQ(std::memcmp(&reset.groups[gi], &g, sizeof g), 0) << "group " << gi;
        EXPECT_EQ(g.LedColor, kDefaultLedColor[gi]);
        EXPECT_EQ(FixedTextToString(g.MappingName), QString::number(gi + 1));
    }
}

// One validation rule per row: the value stored, and what validation leaves.
struct FieldCase
{
    const char* field;
    std::uint32_t SettingsGroup::*member;
    std::uint32_t stored;
    std::uint32_t expected;
};

class CheckSettingsField : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(CheckSettingsField, CorrectsOrKeeps)
{
    const FieldCase& c = GetParam();
    SettingsRecord in = ValidDefaults();
    for (SettingsGroup& g : in.groups)
        g.*(c.member) = c.stored;
    SettingsRecord out{};
    CheckSettings(out, in);
    for (const SettingsGroup& g : out.groups)
        EXPECT_EQ(g.*(c.member), c.expected) << c.field << " stored as " << c.stored;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CheckSettingsField,
    ::testing::Values(FieldCase{"DoubleClickSpeed", &SettingsGroup::DoubleClickSpeed, 0, 0},
                      FieldCase{"DoubleClickSpeed", &SettingsGroup::DoubleClickSpeed, 10, 10},
                      FieldCase{"DoubleClickSpeed", &SettingsGroup::DoubleClickSpeed, 11, 6},
                      FieldCase{"LiftDetectValue", &SettingsGroup::LiftDetectValue, 0, 3},
                      FieldCase{"LiftDetectValue", &SettingsGroup::LiftDetectValue, 5, 5},
                      FieldCase{"LiftDetectValue", &SettingsGroup::LiftDetectValue, 6, 3},
                      FieldCase{"WheelScrollLines", &SettingsGroup::WheelScrollLines, 0, 3},
                      FieldCase{"WheelScrollLines", &SettingsGroup::WheelScrollLines, 11, 3},
                      FieldCase{"UniversalScrollEnabled", &SettingsGroup::UniversalScrollEnabled, 2, 0},
                      FieldCase{"UniversalScrollEnabled", &SettingsGroup::UniversalScrollEnabled, 1, 1},
                      FieldCase{"MouseSensitivity", &SettingsGroup::MouseSensitivity, 0, 5},
                      FieldCase{"MouseSensitivity", &SettingsGroup::MouseSensitivity, 10, 10},
                      FieldCase{"MouseSensitivity", &SettingsGroup::MouseSensitivity, 11, 5},
                      FieldCase{"AccelerationEnabled", &SettingsGroup::AccelerationEnabled, 0xFFFFFFFF, 0},
                      FieldCase{"XYSensitivityEnabled", &SettingsGroup::XYSensitivityEnabled, 7, 0},
                      FieldCase{"OFASensitivity", &SettingsGroup::OFASensitivity, 0, 0},
                      FieldCase{"OFASensitivity", &SettingsGroup::OFASensitivity, 11, 10},
                      FieldCase{"MouseSpeedX", &SettingsGroup::MouseSpeedX, 0, 0},
                      FieldCase{"MouseSpeedX", &SettingsGroup::MouseSpeedX, 0xFFFFFFFF, 10},
                      FieldCase{"MouseSpeedY", &SettingsGroup::MouseSpeedY, 12, 10},
                      FieldCase{"LedState", &SettingsGroup::LedState, 0, 4},
                      FieldCase{"LedState", &SettingsGroup::LedState, 1, 1},
                      FieldCase{"LedState", &SettingsGroup::LedState, 5, 4},
                      FieldCase{"FlashState", &SettingsGroup::FlashState, 0, 2},
                      FieldCase{"FlashState", &SettingsGroup::FlashState, 4, 4},
                      FieldCase{"LedColor", &SettingsGroup::LedColor, 0, 0},
                      FieldCase{"LedColor", &SettingsGroup::LedColor, 0xFFFFFFFE, 0xFFFFFFFE},
                      FieldCase{"DPI", &SettingsGroup::DPI, 0, 3},
                      FieldCase{"DPI", &SettingsGroup::DPI, 5, 5},
                      FieldCase{"DPI", &SettingsGroup::DPI, 6, 3},
                      FieldCase{"DPICurrentX", &SettingsGroup::DPICurrentX, 64, 64},
                      FieldCase{"DPICurrentX", &SettingsGroup::DPICurrentX, 65, 30},
                      FieldCase{"DPICurrentY", &SettingsGroup::DPICurrentY, 0, 30},
                      FieldCase{"DPIStageNum", &SettingsGroup::DPIStageNum, 4, 5}));

TEST(SettingsRecord, CheckSettingsHeaderAndPerGroupReplacements)
{
    SettingsRecord in = ValidDefaults();
    in.Profile = 5;
    in.MouseButtons = 0;
    in.PollingRate = 4;
    in.TrayEnabled = 12345;
    for (SettingsGroup& g : in.groups) {
        g.LedColor = 0xFFFFFFFF;
        std::memset(g.MappingName, 0, sizeof g.MappingName);
        g.buttons[5].ButtonFunc = FUNC_UNSET;
        g.buttons[6].ButtonFunc = 0;
        g.buttons[6].ButtonID = -77;
    }
    in.groups[2].DPIStageValue[3] = {0, 1, 2};
    in.groups[2].DPIStageValue[1] = {7, 1, 2};

    SettingsRecord out{};
    CheckSettings(out, in);
    EXPECT_EQ(out.Profile, 0u) << "group 5 loads as group 0";
    EXPECT_EQ(out.MouseButtons, 10u);
    EXPECT_EQ(out.PollingRate, 4u) << "values up to 4 pass";
    EXPECT_EQ(out.TrayEnabled, 12345) << "not validated";
    for (int gi = 0; gi < kGroupCount; ++gi) {
        const SettingsGroup& g = out.groups[gi];
        EXPECT_EQ(g.LedColor, kDefaultLedColor[gi]);
        EXPECT_EQ(FixedTextToString(g.MappingName), QString::number(gi + 1));
        EXPECT_EQ(g.buttons[5].ButtonFunc, 46) << "unset takes the button's default";
        EXPECT_EQ(g.buttons[6].ButtonFunc, 0) << "any other code is kept";
        EXPECT_EQ(g.buttons[6].ButtonID, -77);
    }
    const DpiStage* s = out.groups[2].DPIStageValue;
    EXPECT_EQ(s[3].enabled, 1u);
    EXPECT_EQ(s[3].X, 53u);
    EXPECT_EQ(s[3].Y, 53u);
    EXPECT_EQ(s[1].enabled, 7u) << "an enabled stage is left as it is";
    EXPECT_EQ(s[1].X, 1u);

    SettingsRecord big = in;
    big.MouseButtons = 11;
    big.PollingRate = 5;
    CheckSettings(out, big);
    EXPECT_EQ(out.MouseButtons, 10u);
    EXPECT_EQ(out.PollingRate, 2u);
}

TEST(SettingsRecord, ResetGroupLeavesIdentityFieldsAndOtherGroups)
{
    SettingsRecord r = test::FullRecord();
    const SettingsRecord before = r;
    ResetGroup(r, 1);
    const SettingsGroup& g = r.groups[1];
    EXPECT_EQ(g.LedColor, kDefaultLedColor[1]);
    EXPECT_EQ(g.MouseSensitivity, 5u);
    EXPECT_EQ(g.DPIStageValue[4].X, 62u);
    for (int j = 0; j < kButtonCount; ++j) {
        const ButtonAssignment& b = g.buttons[j];
        const ButtonAssignment& o = before.groups[1].buttons[j];
        EXPECT_EQ(b.ButtonFunc, kDefaultButtonFunc[j]);
        EXPECT_EQ(b.KeyNumber, 0);
        EXPECT_EQ(b.KeySequence[3], 0);
        EXPECT_EQ(b.MacroName[0], 0);
        EXPECT_EQ(b.ButtonID, o.ButtonID);
        EXPECT_EQ(b.RepeatType, o.RepeatType);
        EXPECT_EQ(std::memcmp(b.Path, o.Path, sizeof b.Path), 0);
    }
    EXPECT_EQ(std::memcmp(g.MappingName, before.groups[1].MappingName, sizeof g.MappingName), 0);
    EXPECT_EQ(std::memcmp(&r.groups[0], &before.groups[0], sizeof(SettingsGroup)), 0);
    EXPECT_EQ(r.Profile, before.Profile);
    ResetGroup(r, 5); // out of range: nothing happens
}

struct CompareCase
{
    const char* what;
    std::function<void(SettingsRecord&)> change;
    int mask;
};

TEST(SettingsRecord, CompareSettingsMask)
{
    const CompareCase cases[] = {
        {"nothing", [](SettingsRecord&) {}, 0},
        {"Profile", [](SettingsRecord& r) { r.Profile = 4; }, 0x10},
        {"PollingRate", [](SettingsRecord& r) { r.PollingRate = 0; }, 0x01},
        {"TrayEnabled", [](SettingsRecord& r) { r.TrayEnabled = 0; }, 0x04},
        {"MouseButtons", [](SettingsRecord& r) { r.MouseButtons = 3; }, 0},
        {"MappingName", [](SettingsRecord& r) { r.groups[4].MappingName[0] = u'X'; }, 0},
        {"DoubleClickSpeed", [](SettingsRecord& r) { r.groups[4].DoubleClickSpeed = 0; }, 0x01},
        {"LiftDetectValue", [](SettingsRecord& r) { r.groups[3].LiftDetectValue = 1; }, 0x01},
        {"WheelScrollLines", [](SettingsRecord& r) { r.groups[1].WheelScrollLines = 9; }, 0x01},
        {"UniversalScroll", [](SettingsRecord& r) { r.groups[1].UniversalScrollEnabled = 1; }, 0x01},
        {"MouseSensitivity", [](SettingsRecord& r) { r.groups[1].MouseSensitivity = 1; }, 0x01},
        {"Acceleration", [](SettingsRecord& r) { r.groups[1].AccelerationEnabled = 1; }, 0x01},
        {"XYSensitivity", [](SettingsRecord& r) { r.groups[1].XYSensitivityEnabled = 1; }, 0x01},
        {"OFASensitivity", [](SettingsRecord& r) { r.groups[1].OFASensitivity = 1; }, 0x01},
        {"MouseSpeedX", [](SettingsRecord& r) { r.groups[1].MouseSpeedX = 1; }, 0x01},
        {"MouseSpeedY", [](SettingsRecord& r) { r.groups[1].MouseSpeedY = 1; }, 0x01},
        {"DPI", [](SettingsRecord& r) { r.groups[0].DPI = 1; }, 0x01},
        {"DPICurrentX", [](SettingsRecord& r) { r.groups[0].DPICurrentX = 1; }, 0x01},
        {"DPICurrentY", [](SettingsRecord& r) { r.groups[0].DPICurrentY = 1; }, 0x01},
        {"DPIStageNum", [](SettingsRecord& r) { r.groups[0].DPIStageNum = 4; }, 0x01},
        {"stage byte", [](SettingsRecord& r) { r.groups[2].DPIStageValue[4].Y = 61; }, 0x01},
        {"LedState", [](SettingsRecord& r) { r.groups[2].LedState = 1; }, 0x20},
        {"FlashState", [](SettingsRecord& r) { r.groups[2].FlashState = 1; }, 0x20},
        {"LedColor", [](SettingsRecord& r) { r.groups[2].LedColor = 1; }, 0x20},
        {"button", [](SettingsRecord& r) { r.groups[3].buttons[9].Path[258] = u'z'; }, 0x02},
        {"several",
         [](SettingsRecord& r) {
             r.Profile = 1;
             r.groups[0].LedColor = 7;
             r.groups[0].buttons[0].RepeatType = 2;
         },
         0x10 | 0x20 | 0x02},
    };
    for (const CompareCase& c : cases) {
        SettingsRecord baseline = ValidDefaults();
        SettingsRecord working = baseline;
        c.change(working);
        EXPECT_EQ(CompareSettings(baseline, working), c.mask) << c.what;
        EXPECT_EQ(CompareSettings(baseline, working), c.mask & ~0x02)
            << c.what << ": the first compare brought the button blocks in line";
    }
}

TEST(SettingsRecord, SyncButtonBlocksCopiesOnlyDifferingGroups)
{
    SettingsRecord a = ValidDefaults();
    SettingsRecord b = a;
    b.groups[1].buttons[2].ButtonFunc = 9;
    a.groups[3].LedColor = 99; // not a button: never copied
    EXPECT_EQ(SyncButtonBlocks(a, b), 2);
    EXPECT_EQ(a.groups[1].buttons[2].ButtonFunc, 9);
    EXPECT_EQ(a.groups[3].LedColor, 99u);
    EXPECT_EQ(SyncButtonBlocks(a, b), 0);
}

TEST(SettingsRecord, EqualAssignmentsBuiltInDirtyMemoryCompareEqual)
{
    // A byte compare only works when every byte of the record is a field's.
    alignas(ButtonAssignment) unsigned char dirty[sizeof(ButtonAssignment)];
    std::memset(dirty, 0xA5, sizeof dirty);
    auto* a = new (dirty) ButtonAssignment;
    ButtonAssignment b{};
    a->ButtonID = b.ButtonID = 4;
    a->ButtonFunc = b.ButtonFunc = 48;
    a->KeyNumber = b.KeyNumber = 0;
    std::memset(a->KeySequence, 0, sizeof a->KeySequence);
    StoreFixedText(a->MacroName, QStringLiteral("m"));
    StoreFixedText(b.MacroName, QStringLiteral("m"));
    StoreFixedText(a->Path, QString());
    a->RepeatType = b.RepeatType = 1;
    a->Reserved = 0;
    EXPECT_EQ(std::memcmp(a, &b, sizeof b), 0);
}

TEST(FixedText, CutsToCapacityMinusTerminator)
{
    SettingsGroup g{};
    StoreFixedText(g.buttons[0].Path, QString(300, u'p'));
    EXPECT_EQ(FixedTextToString(g.buttons[0].Path), QString(259, u'p'));
    EXPECT_EQ(g.buttons[0].Path[259], 0);

    StoreFixedText(g.buttons[0].MacroName, QString(60, u'm'));
    EXPECT_EQ(FixedTextToString(g.buttons[0].MacroName).size(), 49);

    // A character outside the basic plane is never cut in half.
    QString text = QString(48, u'a') + QString::fromUcs4(U"\U0001F3AE");
    StoreFixedText(g.buttons[0].MacroName, text);
    EXPECT_EQ(FixedTextToString(g.buttons[0].MacroName), QString(48, u'a'));

    // Storing a shorter text clears what was there.
    StoreFixedText(g.buttons[0].Path, QStringLiteral("ab"));
    EXPECT_EQ(g.buttons[0].Path[2], 0);
    EXPECT_EQ(g.buttons[0].Path[258], 0);
}
