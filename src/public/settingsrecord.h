#pragma once

#include "public/functioncode.h"

#include <cstdint>
#include <type_traits>

// The whole configuration of the mouse as one plain value. Field names are the
// keys of the profile file. Records are copied and compared bytewise, so no
// structure here may contain padding: the static_asserts below keep it so.

namespace q5 {

inline constexpr int kGroupCount = 5;
inline constexpr int kButtonCount = 10;
inline constexpr int kDpiStageCount = 5;
inline constexpr int kKeySequenceBytes = 160;
inline constexpr int kMacroNameUnits = 50;
inline constexpr int kPathUnits = 260;
inline constexpr int kMappingNameUnits = 260;

// Default function code of buttons 1..10.
inline constexpr std::uint8_t kDefaultButtonFunc[kButtonCount] = {
    FUNC_LEFT_CLICK, FUNC_RIGHT_CLICK, FUNC_MIDDLE_CLICK, FUNC_BACK,      FUNC_FORWARD,
    FUNC_DPI_UP,     FUNC_DPI_DOWN,    FUNC_NEXT_GROUP,   FUNC_SCROLL_UP, FUNC_SCROLL_DOWN};
// Default X = Y resolution step of DPI stages 1..5.
inline constexpr std::uint32_t kDefaultDpiStage[kDpiStageCount] = {9, 18, 36, 53, 62};
// Default LED colour of groups 0..4 as 0x00BBGGRR: red, orange, yellow, green, blue.
inline constexpr std::uint32_t kDefaultLedColor[kGroupCount] = {0x0000FF, 0x0066FF, 0x00FFFF, 0x00FF00,
                                                                0xFF0000};

// Stored raw in the profile file: three little-endian 32-bit integers.
struct DpiStage
{
    std::uint32_t enabled;
    std::uint32_t X;
    std::uint32_t Y;
};

struct ButtonAssignment
{
    std::int32_t ButtonID;
    std::uint8_t ButtonFunc;
    std::uint8_t KeyNumber;
    std::uint8_t KeySequence[kKeySequenceBytes];
    char16_t MacroName[kMacroNameUnits];
    char16_t Path[kPathUnits];
    std::uint8_t RepeatType;
    // Named instead of left to the compiler, so that the byte compare of button
    // blocks sees only bytes we wrote. Always 0.
    std::uint8_t Reserved;
};

struct SettingsGroup
{
    std::uint32_t DoubleClickSpeed;
    std::uint32_t LiftDetectValue;
    std::uint32_t WheelScrollLines;
    std::uint32_t UniversalScrollEnabled;
    std::uint32_t MouseSensitivity;
    std::uint32_t AccelerationEnabled;
    std::uint32_t XYSensitivityEnabled;
    std::uint32_t OFASensitivity;
    std::uint32_t MouseSpeedX;
    std::uint32_t MouseSpeedY;
    std::uint32_t LedState;
    std::uint32_t FlashState;
    std::uint32_t LedColor;
    std::uint32_t DPI;
    std::uint32_t DPICurrentX;
    std::uint32_t DPICurrentY;
    std::uint32_t DPIStageNum;
    DpiStage DPIStageValue[kDpiStageCount];
    ButtonAssignment buttons[kButtonCount];
    char16_t MappingName[kMappingNameUnits];
};

struct SettingsRecord
{
    std::uint32_t MouseButtons;
    std::uint32_t Profile;
    std::uint32_t PollingRate;
    std::int32_t TrayEnabled;
    SettingsGroup groups[kGroupCount];
};

// The 32-bit fields of a group, each with its key in the profile and mapping
// files (the field's own name) and the value a reader gives a missing key, in
// the order the files are written (MappingName goes right before
// DPIStageNum). The record's operations and the files walk this one list, so
// a field cannot be known to one and missing from the other.
struct GroupScalar
{
    const char16_t* key;
    std::uint32_t SettingsGroup::*field;
    int readDefault;
};
inline constexpr GroupScalar kGroupScalars[] = {
    {u"WheelScrollLines", &SettingsGroup::WheelScrollLines, -1},
    {u"MouseSensitivity", &SettingsGroup::MouseSensitivity, -1},
    {u"DoubleClickSpeed", &SettingsGroup::DoubleClickSpeed, -1},
    {u"LiftDetectValue", &SettingsGroup::LiftDetectValue, -1},
    {u"UniversalScrollEnabled", &SettingsGroup::UniversalScrollEnabled, -1},
    {u"AccelerationEnabled", &SettingsGroup::AccelerationEnabled, -1},
    {u"XYSensitivityEnabled", &SettingsGroup::XYSensitivityEnabled, -1},
    {u"MouseSpeedX", &SettingsGroup::MouseSpeedX, -1},
    {u"MouseSpeedY", &SettingsGroup::MouseSpeedY, -1},
    {u"OFASensitivity", &SettingsGroup::OFASensitivity, -1},
    {u"LedState", &SettingsGroup::LedState, -1},
    {u"FlashState", &SettingsGroup::FlashState, -1},
    {u"LedColor", &SettingsGroup::LedColor, 0},
    {u"DPI", &SettingsGroup::DPI, -1},
    {u"DPICurrentX", &SettingsGroup::DPICurrentX, -1},
    {u"DPICurrentY", &SettingsGroup::DPICurrentY, -1},
    {u"DPIStageNum", &SettingsGroup::DPIStageNum, -1},
};
// A field added to the group without a row here would be neither saved nor
// marked unread: the sizes must add up.
static_assert(sizeof(SettingsGroup) == sizeof(kGroupScalars) / sizeof(GroupScalar) * sizeof(std::uint32_t) +
                                           sizeof(SettingsGroup::DPIStageValue) +
                                           sizeof(SettingsGroup::buttons) +
                                           sizeof(SettingsGroup::MappingName));

static_assert(sizeof(DpiStage) == 12);
static_assert(std::has_unique_object_representations_v<DpiStage>);
static_assert(std::has_unique_object_representations_v<ButtonAssignment>);
static_assert(std::has_unique_object_representations_v<SettingsGroup>);
static_assert(std::has_unique_object_representations_v<SettingsRecord>);
static_assert(std::is_trivially_copyable_v<SettingsRecord>);

// Change-mask bits of CompareSettings.
inline constexpr int kChangePerformance = 0x01;
inline constexpr int kChangeButtons = 0x02;
inline constexpr int kChangeTray = 0x04;
inline constexpr int kChangeProfile = 0x10;
inline constexpr int kChangeLed = 0x20;

// Puts a record into the not-yet-read state the profile reader starts from.
int InitSettings(SettingsRecord& record);
// destination := source, then corrected in place.
void CheckSettings(SettingsRecord& destination, const SettingsRecord& source);
void ResetGroup(SettingsRecord& record, int group);
// Returns the change mask; brings the baseline's button blocks in line with
// the working record's as a side effect.
int CompareSettings(SettingsRecord& baseline, const SettingsRecord& working);
// Copies every group's button block of `second` over `first` where they
// differ. Returns 2 when any group differed, else 0.
int SyncButtonBlocks(SettingsRecord& first, const SettingsRecord& second);

// The group the windows show and edit; a stored value out of range reads as 0.
int CurrentGroupIndex(const SettingsRecord& record);

} // namespace q5
