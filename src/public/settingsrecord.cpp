#include "public/settingsrecord.h"

#include <cstring>

namespace q5 {

namespace {

constexpr std::uint32_t kNotRead = 0xFFFFFFFF;

void SetDefaultStages(SettingsGroup& group)
{
    for (int i = 0; i < kDpiStageCount; ++i)
        group.DPIStageValue[i] = {1, kDefaultDpiStage[i], kDefaultDpiStage[i]};
}

bool IsFlag(std::uint32_t v)
{
    return v == 0 || v == 1;
}

} // namespace

int InitSettings(SettingsRecord& record)
{
    std::memset(record.groups, 0, sizeof(record.groups));
    record.Profile = kNotRead;
    record.PollingRate = kNotRead;
    record.TrayEnabled = -1;
    for (SettingsGroup& g : record.groups) {
        for (const GroupScalar& scalar : kGroupScalars)
            g.*(scalar.field) = kNotRead;
        for (int j = 0; j < kButtonCount; ++j) {
            ButtonAssignment& b = g.buttons[j];
            b.ButtonID = j + 1;
            b.ButtonFunc = FUNC_UNSET;
            b.RepeatType = 1;
        }
    }
    return 0;
}

void CheckSettings(SettingsRecord& destination, const SettingsRecord& source)
{
    if (&destination != &source)
        std::memcpy(&destination, &source, sizeof(SettingsRecord));
    SettingsRecord& r = destination;
    if (r.Profile > 4)
        r.Profile = 0;
    if (r.MouseButtons == 0 || r.MouseButtons > 10)
        r.MouseButtons = 10;
    if (r.PollingRate > 4)
        r.PollingRate = 2;

    for (int gi = 0; gi < kGroupCount; ++gi) {
        SettingsGroup& g = r.groups[gi];
        if (g.OFASensitivity > 10)
            g.OFASensitivity = 10;
        if (g.MouseSpeedX > 10)
            g.MouseSpeedX = 10;
        if (g.MouseSpeedY > 10)
            g.MouseSpeedY = 10;
        if (g.MouseSensitivity == 0 || g.MouseSensitivity > 10)
            g.MouseSensitivity = 5;
        if (g.DoubleClickSpeed > 10)
            g.DoubleClickSpeed = 6;
        if (g.LiftDetectValue == 0 || g.LiftDetectValue > 5)
            g.LiftDetectValue = 3;
        if (g.WheelScrollLines == 0 || g.WheelScrollLines > 10)
            g.WheelScrollLines = 3;
        if (!IsFlag(g.UniversalScrollEnabled))
            g.UniversalScrollEnabled = 0;
        if (!IsFlag(g.AccelerationEnabled))
            g.AccelerationEnabled = 0;
        if (!IsFlag(g.XYSensitivityEnabled))
            g.XYSensitivityEnabled = 0;
        if (g.LedState < 1 || g.LedState > 4)
            g.LedState = 4;
        if (g.FlashState < 1 || g.FlashState > 4)
            g.FlashState = 2;
        if (g.LedColor == kNotRead)
            g.LedColor = kDefaultLedColor[gi];
        if (g.DPI == 0 || g.DPI > 5)
            g.DPI = 3;
        if (g.DPICurrentX == 0 || g.DPICurrentX > 64)
            g.DPICurrentX = 30;
        if (g.DPICurrentY == 0 || g.DPICurrentY > 64)
            g.DPICurrentY = 30;
        if (g.DPIStageNum != 5)
            g.DPIStageNum = 5;
        if (g.MappingName[0] == 0) {
            std::memset(g.MappingName, 0, sizeof(g.MappingName));
            g.MappingName[0] = static_cast<char16_t>(u'1' + gi);
        }
        for (int i = 0; i < kDpiStageCount; ++i) {
            DpiStage& s = g.DPIStageValue[i];
            if (s.enabled == 0)
                s = {1, kDefaultDpiStage[i], kDefaultDpiStage[i]};
        }
        for (int j = 0; j < kButtonCount; ++j) {
            if (g.buttons[j].ButtonFunc == FUNC_UNSET)
                g.buttons[j].ButtonFunc = kDefaultButtonFunc[j];
        }
    }
}

void ResetGroup(SettingsRecord& record, int group)
{
    if (group < 0 || group >= kGroupCount)
        return;
    SettingsGroup& g = record.groups[group];
    g.DPI = 3;
    g.DPICurrentX = g.DPICurrentY = 30;
    g.LedState = 4;
    g.FlashState = 2;
    g.LedColor = kDefaultLedColor[group];
    g.MouseSpeedX = g.MouseSpeedY = g.OFASensitivity = 10;
    g.XYSensitivityEnabled = g.AccelerationEnabled = g.UniversalScrollEnabled = 0;
    g.MouseSensitivity = 5;
    g.WheelScrollLines = 3;
    g.DoubleClickSpeed = 6;
    g.LiftDetectValue = 3;
    g.DPIStageNum = 5;
    SetDefaultStages(g);
    for (int j = 0; j < kButtonCount; ++j) {
        ButtonAssignment& b = g.buttons[j];
        b.ButtonFunc = kDefaultButtonFunc[j];
        b.KeyNumber = 0;
        std::memset(b.KeySequence, 0, sizeof(b.KeySequence));
        std::memset(b.MacroName, 0, sizeof(b.MacroName));
    }
}

int SyncButtonBlocks(SettingsRecord& first, const SettingsRecord& second)
{
    int result = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        ButtonAssignment* a = first.groups[g].buttons;
        const ButtonAssignment* b = second.groups[g].buttons;
        if (std::memcmp(a, b, sizeof(first.groups[g].buttons)) != 0) {
            std::memcpy(a, b, sizeof(first.groups[g].buttons));
            result = kChangeButtons;
        }
    }
    return result;
}

int CompareSettings(SettingsRecord& baseline, const SettingsRecord& working)
{
    int mask = 0;
    if (baseline.Profile != working.Profile)
        mask |= kChangeProfile;
    if (baseline.PollingRate != working.PollingRate)
        mask |= kChangePerformance;
    if (baseline.TrayEnabled != working.TrayEnabled)
        mask |= kChangeTray;
    for (int gi = 0; gi < kGroupCount; ++gi) {
        const SettingsGroup& a = baseline.groups[gi];
        const SettingsGroup& b = working.groups[gi];
        if (a.DoubleClickSpeed != b.DoubleClickSpeed || a.LiftDetectValue != b.LiftDetectValue ||
            a.WheelScrollLines != b.WheelScrollLines ||
            a.UniversalScrollEnabled != b.UniversalScrollEnabled ||
            a.MouseSensitivity != b.MouseSensitivity || a.AccelerationEnabled != b.AccelerationEnabled ||
            a.XYSensitivityEnabled != b.XYSensitivityEnabled || a.OFASensitivity != b.OFASensitivity ||
            a.MouseSpeedX != b.MouseSpeedX || a.MouseSpeedY != b.MouseSpeedY || a.DPI != b.DPI ||
            a.DPICurrentX != b.DPICurrentX || a.DPICurrentY != b.DPICurrentY ||
            a.DPIStageNum != b.DPIStageNum ||
            std::memcmp(a.DPIStageValue, b.DPIStageValue, sizeof(a.DPIStageValue)) != 0)
            mask |= kChangePerformance;
        if (a.LedState != b.LedState || a.FlashState != b.FlashState || a.LedColor != b.LedColor)
            mask |= kChangeLed;
    }
    mask |= SyncButtonBlocks(baseline, working);
    return mask;
}

int CurrentGroupIndex(const SettingsRecord& record)
{
    return record.Profile < static_cast<std::uint32_t>(kGroupCount) ? static_cast<int>(record.Profile) : 0;
}

} // namespace q5
