#pragma once

#include "mousehost/buttonmap.h"
#include "mousehost/eventsink.h"
#include "mousehost/macroprogram.h"
#include "mousehost/motionscaler.h"
#include "public/settingsrecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

// What the mouse does, given the current profile: every event read from the
// taken mouse goes in, and what the desktop should see comes out on the
// virtual mouse and keyboard. No device and no clock of its own: the caller
// gives each event its time and asks when the next timed event (a macro's
// next key, a rapid-fire click) is due, so tests drive it with a virtual
// clock and the host sleeps until then.

namespace q5::mousehost {

class EngineObserver
{
public:
    virtual ~EngineObserver() = default;
    // A button chose another group; the engine already uses it.
    virtual void GroupChanged(int groupIndex) = 0;
    virtual void StartProgram(const QString& path) = 0;
    virtual void ButtonLearned(std::uint16_t code, int logical) = 0;
    virtual void LedToggled(bool lit) = 0;
};

class RemapEngine
{
public:
    // Microseconds of a monotonic clock.
    using Time = std::int64_t;
    static constexpr Time kRapidFirePeriod = 50'000;
    // A macro repeated while held whose events take no time at all still
    // waits this long between passes, so holding it cannot flood the desktop.
    static constexpr Time kMinimumMacroPass = 10'000;

    RemapEngine(EventSink& sink, EngineObserver* observer = nullptr);

    // Takes a validated profile over: everything held is released, playing
    // macros stop, and the profile's current group and DPI stage are used.
    void SetProfile(const SettingsRecord& record);
    void SetGroup(int groupIndex);
    // The mouse's own resolution, against which a stage's DPI is scaled.
    void SetReferenceDpi(int dpiX, int dpiY);
    void SetButtonMap(const ButtonMap& map);
    const ButtonMap& Buttons() const { return m_map; }
    // With high-resolution wheel events, wheel notches are counted from them
    // (120 to a notch), otherwise from the classic events.
    void SetHighResolutionWheel(bool on) { m_hiResWheel = on; }
    // The next button pressed becomes `logical` (1..8) instead of doing
    // anything; 0 cancels.
    void LearnNextButton(int logical) { m_learnTarget = logical; }

    void Feed(const InputEvent& event, Time now);
    // Plays what is due up to `now`.
    void Advance(Time now);
    std::optional<Time> NextDeadline() const;

    // Releases every key and button the virtual devices hold and stops
    // everything that plays; the user's held buttons then do nothing more
    // until pressed again.
    void ReleaseAll();

    int Group() const { return m_group; }
    // Index 0..4 of the stage in use (the sniper stage while one is held).
    int Stage() const;
    bool LedLit() const { return m_ledLit; }
    bool HoldsAnything() const { return !m_held.empty(); }
    const MacroProgram& Macro(int group, int button) const { return m_macros[group][button]; }

private:
    enum class Kind : std::uint8_t
    {
        None,
        Hold,   // press on press, release on release (m_active code)
        AltTab, // Alt stays down until the release
        Sniper,
        RapidFire,
        Macro,
        Swallow,
    };
    struct Active
    {
        Kind kind = Kind::None;
        Target target = Target::Mouse;
        std::uint16_t code = 0;
    };
    struct Player
    {
        bool playing = false;
        bool whileHeld = false;
        bool held = false;
        bool betweenPasses = false;
        int passesLeft = 0;
        std::size_t index = 0;
        Time next = 0;
        Time passStart = 0;
        int group = 0;
        std::set<std::pair<Target, std::uint16_t>> down;
    };
    struct Repeater
    {
        bool on = false;
        Time next = 0;
    };

    const SettingsGroup& CurrentGroup() const { return m_record.groups[m_group]; }
    void Press(int logical, Time now);
    void Release(int logical);
    void Wheel(const InputEvent& event, Time now);
    void Motion(const InputEvent& event);

    void Down(Target t, std::uint16_t code);
    void Up(Target t, std::uint16_t code);
    void Emit(Target t, std::uint16_t type, std::uint16_t code, std::int32_t value);
    void Flush();
    void Tap(std::initializer_list<std::uint16_t> keys);
    void Clicks(int count);
    void Notch(std::uint16_t axis, std::uint16_t hiResAxis, int direction);

    void StepStage(int delta, bool wrap);
    void UpdateScale();
    void StartMacro(int logical, Time now);
    void RunPlayer(int logical, Time now);
    void EndMacro(int logical);
    void ChangeGroup(int groupIndex);

    EventSink& m_sink;
    EngineObserver* m_observer;
    SettingsRecord m_record{};
    std::array<std::array<MacroProgram, kButtonCount>, kGroupCount> m_macros;
    ButtonMap m_map;
    int m_group = 0;
    int m_stage = 0;
    int m_sniper = 0;
    int m_refX = 3200;
    int m_refY = 3200;
    bool m_hiResWheel = false;
    bool m_ledLit = true;
    bool m_dragLocked = false;
    int m_learnTarget = 0;
    int m_wheelAccum = 0;
    MotionScaler m_scaleX;
    MotionScaler m_scaleY;
    std::set<std::pair<Target, std::uint16_t>> m_held;
    std::set<std::uint16_t> m_swallowed; // physical codes whose release is ours
    std::array<bool, 2> m_dirty{};
    std::array<Active, kButtonCount + 1> m_active{};
    std::array<Player, kButtonCount + 1> m_players{};
    std::array<Repeater, kButtonCount + 1> m_rapid{};
};

} // namespace q5::mousehost
