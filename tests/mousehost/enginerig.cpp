#include "enginerig.h"

#include "public/settingsrecord.h"

#include <map>

namespace q5::mousehost::test {

std::string CodeName(std::uint16_t type, std::uint16_t code)
{
    static const std::map<std::pair<int, int>, std::string> names = {
        {{EV_KEY, BTN_LEFT}, "LEFT"},
        {{EV_KEY, BTN_RIGHT}, "RIGHT"},
        {{EV_KEY, BTN_MIDDLE}, "MIDDLE"},
        {{EV_KEY, BTN_SIDE}, "SIDE"},
        {{EV_KEY, BTN_EXTRA}, "EXTRA"},
        {{EV_KEY, BTN_TASK}, "TASK"},
        {{EV_KEY, BTN_FORWARD}, "FORWARD"},
        {{EV_KEY, BTN_BACK}, "BACK"},
        {{EV_KEY, KEY_A}, "A"},
        {{EV_KEY, KEY_B}, "B"},
        {{EV_KEY, KEY_D}, "D"},
        {{EV_KEY, KEY_E}, "E"},
        {{EV_KEY, KEY_TAB}, "TAB"},
        {{EV_KEY, KEY_ESC}, "ESC"},
        {{EV_KEY, KEY_LEFTMETA}, "META"},
        {{EV_KEY, KEY_LEFTALT}, "ALT"},
        {{EV_KEY, KEY_LEFTCTRL}, "CTRL"},
        {{EV_KEY, KEY_LEFTSHIFT}, "SHIFT"},
        {{EV_KEY, KEY_MEDIA}, "MEDIA"},
        {{EV_KEY, KEY_PLAYPAUSE}, "PLAYPAUSE"},
        {{EV_KEY, KEY_STOPCD}, "STOPCD"},
        {{EV_KEY, KEY_PREVIOUSSONG}, "PREVSONG"},
        {{EV_KEY, KEY_NEXTSONG}, "NEXTSONG"},
        {{EV_KEY, KEY_VOLUMEUP}, "VOLUP"},
        {{EV_KEY, KEY_VOLUMEDOWN}, "VOLDOWN"},
        {{EV_KEY, KEY_MUTE}, "MUTE"},
        {{EV_KEY, KEY_MAIL}, "MAIL"},
        {{EV_KEY, KEY_CALC}, "CALC"},
        {{EV_KEY, KEY_BACK}, "WEBBACK"},
        {{EV_KEY, KEY_FORWARD}, "WEBFORWARD"},
        {{EV_KEY, KEY_REFRESH}, "REFRESH"},
        {{EV_KEY, KEY_HOMEPAGE}, "HOMEPAGE"},
        {{EV_REL, REL_X}, "X"},
        {{EV_REL, REL_Y}, "Y"},
        {{EV_REL, REL_WHEEL}, "WHEEL"},
        {{EV_REL, REL_WHEEL_HI_RES}, "WHEEL_HI"},
        {{EV_REL, REL_HWHEEL}, "HWHEEL"},
        {{EV_REL, REL_HWHEEL_HI_RES}, "HWHEEL_HI"},
    };
    const auto it = names.find({type, code});
    return it != names.end() ? it->second : std::to_string(type) + "/" + std::to_string(code);
}

void RecordingSink::Write(Target target, const InputEvent& e)
{
    std::string& open = m_open[target == Target::Mouse ? 0 : 1];
    if (e.type == EV_SYN && e.code == SYN_REPORT) {
        frames.push_back("t=" + std::to_string(now / 1000) + (target == Target::Mouse ? " mouse" : " kbd") +
                         open);
        open.clear();
        return;
    }
    open += " " + CodeName(e.type, e.code) + ":" + std::to_string(e.value);
}

EngineRig::EngineRig()
{
    engine.SetProfile(Profile());
}

SettingsRecord EngineRig::Profile()
{
    SettingsRecord raw{};
    InitSettings(raw);
    SettingsRecord valid{};
    CheckSettings(valid, raw);
    valid.Profile = 0;
    return valid;
}

void EngineRig::Feed(std::uint16_t type, std::uint16_t code, int value, int ms)
{
    RunUntil(ms);
    sink.now = static_cast<std::int64_t>(ms) * 1000;
    engine.Feed({type, code, value}, sink.now);
    engine.Feed({EV_SYN, SYN_REPORT, 0}, sink.now);
}

void EngineRig::Press(std::uint16_t code, int ms)
{
    Feed(EV_KEY, code, 1, ms);
}

void EngineRig::Release(std::uint16_t code, int ms)
{
    Feed(EV_KEY, code, 0, ms);
}

void EngineRig::Click(std::uint16_t code, int pressMs, int releaseMs)
{
    Press(code, pressMs);
    Release(code, releaseMs);
}

void EngineRig::Rel(std::uint16_t code, int value, int ms)
{
    Feed(EV_REL, code, value, ms);
}

void EngineRig::At(int ms)
{
    RunUntil(ms);
}

void EngineRig::RunUntil(int ms)
{
    const std::int64_t end = static_cast<std::int64_t>(ms) * 1000;
    while (const std::optional<std::int64_t> next = engine.NextDeadline()) {
        if (*next > end)
            break;
        sink.now = *next;
        engine.Advance(*next);
    }
    sink.now = end;
}

std::vector<std::string> EngineRig::Take()
{
    std::vector<std::string> out;
    out.swap(sink.frames);
    return out;
}

} // namespace q5::mousehost::test
