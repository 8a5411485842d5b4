// The readable form of `q5ctl profile show`: per group, what each button does
// and the settings a user looks for first.
#include "cli/cli.h"

#include "macros/keytables.h"
#include "public/dpiresolution.h"
#include "public/fixedtext.h"
#include "public/settingsrecord.h"

#include <iterator>

namespace q5::cli {
namespace {

// The stored LED fields as the settings panel's two switches set them.
constexpr std::uint32_t kLedOff = 1;
constexpr std::uint32_t kLedOn = 4;
constexpr std::uint32_t kFlashBreathing = 1;
constexpr std::uint32_t kFlashSteady = 2;

QString FunctionName(std::uint8_t code)
{
    switch (code) {
    case FUNC_LEFT_CLICK:
        return QStringLiteral("left click");
    case FUNC_RIGHT_CLICK:
        return QStringLiteral("right click");
    case FUNC_MIDDLE_CLICK:
        return QStringLiteral("middle click");
    case FUNC_FORWARD:
        return QStringLiteral("forward");
    case FUNC_BACK:
        return QStringLiteral("back");
    case FUNC_MEDIA_PLAYER:
        return QStringLiteral("media player");
    case FUNC_PLAY_PAUSE:
        return QStringLiteral("play/pause");
    case FUNC_STOP:
        return QStringLiteral("stop");
    case FUNC_PREVIOUS_TRACK:
        return QStringLiteral("previous track");
    case FUNC_NEXT_TRACK:
        return QStringLiteral("next track");
    case FUNC_VOLUME_UP:
        return QStringLiteral("volume up");
    case FUNC_VOLUME_DOWN:
        return QStringLiteral("volume down");
    case FUNC_MUTE:
        return QStringLiteral("mute");
    case FUNC_EMAIL:
        return QStringLiteral("e-mail");
    case FUNC_CALCULATOR:
        return QStringLiteral("calculator");
    case FUNC_WEB_BROWSER:
        return QStringLiteral("web browser");
    case FUNC_BROWSER_BACK:
        return QStringLiteral("browser back");
    case FUNC_BROWSER_FORWARD:
        return QStringLiteral("browser forward");
    case FUNC_RELOAD_PAGE:
        return QStringLiteral("reload page");
    case FUNC_HOME_PAGE:
        return QStringLiteral("home page");
    case FUNC_SHOW_DESKTOP:
        return QStringLiteral("show desktop");
    case FUNC_SWITCH_WINDOW:
        return QStringLiteral("switch window");
    case FUNC_NEXT_GROUP:
        return QStringLiteral("next group");
    case FUNC_PREVIOUS_GROUP:
        return QStringLiteral("previous group");
    case FUNC_DPI_CYCLE:
        return QStringLiteral("DPI cycle");
    case FUNC_SNIPER:
        return QStringLiteral("sniper");
    case FUNC_LED_TOGGLE:
        return QStringLiteral("LED on/off");
    case FUNC_DOUBLE_CLICK:
        return QStringLiteral("double click");
    case FUNC_TRIPLE_CLICK:
        return QStringLiteral("triple click");
    case FUNC_DRAG_LOCK:
        return QStringLiteral("drag lock");
    case FUNC_MACRO:
        return QStringLiteral("macro");
    case FUNC_RUN_PROGRAM:
        return QStringLiteral("run program");
    case FUNC_DISABLED:
        return QStringLiteral("disabled");
    case FUNC_RAPID_FIRE:
        return QStringLiteral("rapid fire");
    case FUNC_SCROLL_UP:
        return QStringLiteral("scroll up");
    case FUNC_SCROLL_DOWN:
        return QStringLiteral("scroll down");
    case FUNC_SCROLL_LEFT:
        return QStringLiteral("scroll left");
    case FUNC_SCROLL_RIGHT:
        return QStringLiteral("scroll right");
    case FUNC_ZOOM_IN:
        return QStringLiteral("zoom in");
    case FUNC_ZOOM_OUT:
        return QStringLiteral("zoom out");
    case FUNC_DPI_UP:
        return QStringLiteral("DPI up");
    case FUNC_DPI_DOWN:
        return QStringLiteral("DPI down");
    case FUNC_SINGLE_KEY:
        return QStringLiteral("key");
    default:
        return QStringLiteral("function %1").arg(code);
    }
}

// A single-key button keeps the key's HID usage in ButtonID.
QString KeyOfUsage(std::int32_t usage)
{
    const QString hex = QStringLiteral("usage ") + HexByte(std::uint8_t(usage & 0xFF));
    if (usage < 0 || usage > 0xFF)
        return QStringLiteral("usage %1").arg(usage);
    const std::optional<std::uint8_t> vk = HidUsageToVk(std::uint8_t(usage));
    const QString name = vk ? KeyNameOf(VkToKeyNumber(*vk)) : QString();
    return name.isEmpty() ? hex : name;
}

QString Detail(const ButtonAssignment& b)
{
    switch (b.ButtonFunc) {
    case FUNC_SINGLE_KEY:
        return KeyOfUsage(b.ButtonID);
    case FUNC_MACRO:
        return FixedTextToString(b.MacroName);
    case FUNC_RUN_PROGRAM:
        return FixedTextToString(b.Path);
    default:
        return QString();
    }
}

QString LedMode(const SettingsGroup& g)
{
    if (g.LedState == kLedOff)
        return QStringLiteral("off");
    if (g.LedState == kLedOn && g.FlashState == kFlashSteady)
        return QStringLiteral("steady");
    if (g.LedState == kLedOn && g.FlashState == kFlashBreathing)
        return QStringLiteral("breathing");
    return QStringLiteral("state %1, flash %2").arg(g.LedState).arg(g.FlashState);
}

// The colour as #RRGGBB; the record keeps it as 0x00BBGGRR.
QString LedColour(std::uint32_t bgr)
{
    const std::uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString Resolution(const DpiStage& s)
{
    const int x = SensorDpiOfStep(s.X);
    const int y = SensorDpiOfStep(s.Y);
    return x == y ? QStringLiteral("%1 DPI").arg(x) : QStringLiteral("%1x%2 DPI").arg(x).arg(y);
}

QString DpiStages(const SettingsGroup& g)
{
    QStringList stages;
    for (int i = 0; i < kDpiStageCount; ++i) {
        const DpiStage& s = g.DPIStageValue[i];
        if (s.enabled == 0)
            continue;
        const bool selected = g.DPI == std::uint32_t(i + 1);
        stages.append(QStringLiteral("%1: %2%3").arg(i + 1).arg(Resolution(s), selected ? u"*" : u""));
    }
    return stages.isEmpty() ? QStringLiteral("none enabled") : stages.join(QStringLiteral(", "));
}

// The settings panel's four polling-rate buttons, in the order of the stored
// value; 4 passes validation but has no button.
QString PollingRate(std::uint32_t value)
{
    constexpr int kRates[] = {125, 250, 500, 1000};
    return value < std::size(kRates) ? QStringLiteral("%1 Hz").arg(kRates[value])
                                     : QStringLiteral("setting %1").arg(value);
}

} // namespace

QString ProfileTable(const SettingsRecord& record)
{
    const int current = CurrentGroupIndex(record);
    QString text = QStringLiteral("Current group: %1\nPolling rate: %2\n")
                       .arg(current + 1)
                       .arg(PollingRate(record.PollingRate));
    for (int gi = 0; gi < kGroupCount; ++gi) {
        const SettingsGroup& g = record.groups[gi];
        text += QStringLiteral("\nGroup %1%2\n").arg(gi + 1).arg(gi == current ? u" (current)" : u"");
        text += QStringLiteral("  DPI stages: %1 (* selected)\n").arg(DpiStages(g));
        text += QStringLiteral("  LED: %1, %2\n").arg(LedColour(g.LedColor), LedMode(g));
        text += QStringLiteral("  Button  Function        Key, macro or program\n");
        for (int j = 0; j < kButtonCount; ++j) {
            const ButtonAssignment& b = g.buttons[j];
            const QString detail = Detail(b);
            QString line = QStringLiteral("  %1  %2").arg(j + 1, -6).arg(FunctionName(b.ButtonFunc), -14);
            if (!detail.isEmpty())
                line += QStringLiteral("  ") + detail;
            text += line.trimmed().prepend(QStringLiteral("  ")) + u'\n';
        }
    }
    return text;
}

} // namespace q5::cli
