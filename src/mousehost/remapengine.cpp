/*
 * Turns the events of a physical mouse into what the current group of the profile assigns, written
 * to one virtual mouse and one virtual keyboard through the sink. Feed first runs what is overdue,
 * then sends motion through the scalers and mapped buttons through Press and Release, while
 * m_active remembers for each logical button what its release must undo. Macros and rapid fire run
 * on deadlines: the caller asks NextDeadline when to call Advance. Key and button codes go out
 * through Down and Up, which keep m_held equal to what the sink was told is pressed, so ReleaseAll
 * can let go of it before a profile, group or button map changes.
 */
#include "mousehost/remapengine.h"

#include "macros/hidkeys.h"
#include "public/dpiresolution.h"
#include "public/fixedtext.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace q5::mousehost {

namespace {

constexpr int kNotch = 120; // high-resolution wheel units to a notch

// The kernel's key of each media, application and web function.
std::uint16_t KeyOfFunction(std::uint8_t func)
{
    switch (func) {
    case FUNC_MEDIA_PLAYER:
        return KEY_MEDIA;
    case FUNC_PLAY_PAUSE:
        return KEY_PLAYPAUSE;
    case FUNC_STOP:
        return KEY_STOPCD;
    case FUNC_PREVIOUS_TRACK:
        return KEY_PREVIOUSSONG;
    case FUNC_NEXT_TRACK:
        return KEY_NEXTSONG;
    case FUNC_VOLUME_UP:
        return KEY_VOLUMEUP;
    case FUNC_VOLUME_DOWN:
        return KEY_VOLUMEDOWN;
    case FUNC_MUTE:
        return KEY_MUTE;
    case FUNC_EMAIL:
        return KEY_MAIL;
    case FUNC_CALCULATOR:
        return KEY_CALC;
    case FUNC_WEB_BROWSER:
        return KEY_WWW;
    case FUNC_BROWSER_BACK:
        return KEY_BACK;
    case FUNC_BROWSER_FORWARD:
        return KEY_FORWARD;
    case FUNC_RELOAD_PAGE:
        return KEY_REFRESH;
    case FUNC_HOME_PAGE:
        return KEY_HOMEPAGE;
    default:
        // Zero is KEY_RESERVED and names no key, so Press can test the result as a condition and
        // go on to its switch.
        return 0;
    }
}

// Gives the mouse button a click function stands for, or 0 when the function is not a plain
// button.
std::uint16_t ButtonOfFunction(std::uint8_t func)
{
    switch (func) {
    case FUNC_LEFT_CLICK:
        return BTN_LEFT;
    case FUNC_RIGHT_CLICK:
        return BTN_RIGHT;
    case FUNC_MIDDLE_CLICK:
        return BTN_MIDDLE;
    // The desktop takes the side button as back and the extra one as forward.
    case FUNC_BACK:
        return BTN_SIDE;
    case FUNC_FORWARD:
        return BTN_EXTRA;
    default:
        return 0;
    }
}

// Index of a target in m_dirty, where each virtual device keeps its own mark.
std::size_t Slot(Target t)
{
    return t == Target::Mouse ? 0 : 1;
}

} // namespace

// The engine starts on a default profile, so group, stage and macros are set before the first
// SetProfile from outside. The observer may be null and is tested before each call.
RemapEngine::RemapEngine(EventSink& sink, EngineObserver* observer) : m_sink(sink), m_observer(observer)
{
    InitSettings(m_record);
    SettingsRecord valid{};
    CheckSettings(valid, m_record);
    SetProfile(valid);
}

// Held codes and playing macros belong to the old record, so they end before it is replaced.
// Macros are compiled here for all groups, which leaves RunPlayer only steps to read. The group is
// set through SetGroup and not ChangeGroup, so the observer is not told.
void RemapEngine::SetProfile(const SettingsRecord& record)
{
    ReleaseAll();
    m_record = record;
    for (int g = 0; g < kGroupCount; ++g)
        for (int b = 0; b < kButtonCount; ++b)
            m_macros[g][b] = record.groups[g].buttons[b].ButtonFunc == FUNC_MACRO
                                 ? CompileMacroProgram(record.groups[g].buttons[b])
                                 : MacroProgram{};
    SetGroup(CurrentGroupIndex(record));
}

void RemapEngine::SetGroup(int groupIndex)
{
    ReleaseAll();
    // An index out of range is brought to the nearest group rather than refused.
    m_group = std::clamp(groupIndex, 0, kGroupCount - 1);
    // The record counts stages from 1 and m_stage from 0: a DPI of 2 gives index 1, while 0 or a
    // number past the last stage gives index 0.
    const std::uint32_t selected = CurrentGroup().DPI;
    m_stage = (selected >= 1 && selected <= kDpiStageCount) ? static_cast<int>(selected) - 1 : 0;
    m_wheelAccum = 0;
    UpdateScale();
}

void RemapEngine::SetReferenceDpi(int dpiX, int dpiY)
{
    // Each axis falls back by itself, so both references stay above zero for UpdateScale.
    m_refX = dpiX > 0 ? dpiX : 3200;
    m_refY = dpiY > 0 ? dpiY : 3200;
    UpdateScale();
}

// Lets go before the map changes: a button held across the change could otherwise come up under
// another logical number than it went down with, and its first function would stay held.
void RemapEngine::SetButtonMap(const ButtonMap& map)
{
    ReleaseAll();
    m_map = map;
}

// The stage in force. While a sniper button is held it is worked out afresh and m_stage stays as
// it was, so the normal stage comes back by itself when the count reaches zero.
int RemapEngine::Stage() const
{
    if (m_sniper <= 0)
        return m_stage;
    // The sniper stage is the slowest the group has switched on.
    const SettingsGroup& g = CurrentGroup();
    // The search starts from the normal stage and replaces it only by a strictly slower one, so
    // sniper never speeds the pointer up, and changes nothing when no enabled stage is slower.
    int best = m_stage;
    for (int i = 0; i < kDpiStageCount; ++i) {
        if (!g.DPIStageValue[i].enabled)
            continue;
        if (SensorDpiOfStep(g.DPIStageValue[i].X) < SensorDpiOfStep(g.DPIStageValue[best].X))
            best = i;
    }
    return best;
}

// Sets each axis to the ratio of stage resolution to reference. With a stage of 1600 against a
// reference of 3200 the pointer moves at half speed; at 3200 it moves as it came.
void RemapEngine::UpdateScale()
{
    const DpiStage& s = CurrentGroup().DPIStageValue[Stage()];
    m_scaleX.SetRatio(SensorDpiOfStep(s.X), m_refX);
    m_scaleY.SetRatio(SensorDpiOfStep(s.Y), m_refY);
}

void RemapEngine::Feed(const InputEvent& e, Time now)
{
    // Macro steps and rapid clicks due by now are written before this event, which keeps the
    // output in order of time.
    Advance(now);
    switch (e.type) {
    case EV_SYN:
        // The mouse's own report mark is not copied. Flush writes one for each device that got
        // something, so a report whose events were all swallowed produces none.
        if (e.code == SYN_REPORT)
            Flush();
        return;
    case EV_MSC:
        // A scan code belongs to the button it came with, which may now mean
        // something else entirely.
        if (e.code != MSC_SCAN)
            Emit(Target::Mouse, e.type, e.code, e.value);
        return;
    case EV_REL:
        if (e.code == REL_X || e.code == REL_Y)
            Motion(e);
        else if (e.code == REL_WHEEL || e.code == REL_WHEEL_HI_RES)
            Wheel(e, now);
        else
            Emit(Target::Mouse, e.type, e.code, e.value);
        return;
    case EV_KEY: {
        if (e.value == 2)
            return; // the kernel's auto-repeat of a held button means nothing here
        const bool down = e.value != 0;
        // The release of a button whose press was used for learning is dropped as well. Erasing
        // the code makes its next press count normally.
        if (!down && m_swallowed.erase(e.code))
            return;
        if (down && m_learnTarget != 0) {
            const int logical = m_learnTarget;
            // Cleared at once, so one press teaches one button and the next is handled as usual.
            m_learnTarget = 0;
            m_map.Learn(e.code, logical);
            m_swallowed.insert(e.code);
            if (m_observer)
                m_observer->ButtonLearned(e.code, logical);
            return;
        }
        if (const std::optional<int> logical = m_map.LogicalOf(e.code)) {
            if (down)
                Press(*logical, now);
            else
                Release(*logical);
        } else if (down) {
            // Buttons the map does not know pass through Down and Up instead of Emit, so that
            // m_held has them and ReleaseAll can let them go too.
            Down(Target::Mouse, e.code);
        } else {
            Up(Target::Mouse, e.code);
        }
        return;
    }
    default:
        Emit(Target::Mouse, e.type, e.code, e.value);
        return;
    }
}

void RemapEngine::Motion(const InputEvent& e)
{
    MotionScaler& scaler = e.code == REL_X ? m_scaleX : m_scaleY;
    const std::int32_t out = scaler.Scale(e.value);
    // Motion that scales to zero writes nothing.
    if (out != 0)
        Emit(Target::Mouse, EV_REL, e.code, out);
}

void RemapEngine::Wheel(const InputEvent& e, Time now)
{
    if (e.value == 0)
        return;
    const int logical = e.value > 0 ? kWheelUpButton : kWheelDownButton;
    // A wheel direction left at its default passes both its coarse and its fine events through
    // unchanged; only a reassigned direction is turned into presses.
    if (CurrentGroup().buttons[logical - 1].ButtonFunc == kDefaultButtonFunc[logical - 1]) {
        Emit(Target::Mouse, e.type, e.code, e.value);
        return;
    }
    // Count each notch once, from the finer events when the mouse has them.
    const bool counted = (e.code == REL_WHEEL_HI_RES) == m_hiResWheel;
    if (!counted)
        return;
    int notches = 0;
    if (e.code == REL_WHEEL) {
        notches = e.value;
    } else {
        if ((m_wheelAccum > 0) != (e.value > 0))
            m_wheelAccum = 0; // a turn the other way starts a new notch
        m_wheelAccum += e.value;
        notches = m_wheelAccum / kNotch;
        // The rest is kept for the next event: 90 and then 50 make 140, which is one notch with 20
        // left over. Division rounds toward zero, so -140 likewise gives -1 and leaves -20.
        m_wheelAccum -= notches * kNotch;
    }
    // The wheel has no release of its own, so each notch is a whole press and release, with a
    // report after each half. The functions thus see it as a short button press.
    for (int i = 0; i < std::abs(notches); ++i) {
        Press(logical, now);
        Flush();
        Release(logical);
        Flush();
    }
}

// Carries out the function of a logical button, numbered from 1, and leaves in its m_active slot
// what Release has to undo. Swallow marks functions that are finished with the press.
void RemapEngine::Press(int logical, Time now)
{
    Active& active = m_active[logical];
    // A second press with no release between first undoes the earlier one, so that nothing it held
    // is forgotten when the slot is overwritten.
    if (active.kind != Kind::None)
        Release(logical);
    const ButtonAssignment& b = CurrentGroup().buttons[logical - 1];
    const std::uint8_t func = b.ButtonFunc;

    if (m_dragLocked) {
        // The press that ends a drag only lets go; pressing the left button
        // or the lock again must not start another.
        m_dragLocked = false;
        Up(Target::Mouse, BTN_LEFT);
        // The end of the drag gets a report of its own, ahead of what this press does. A right
        // click during a drag lock writes left up, then right down.
        Flush();
        if (func == FUNC_DRAG_LOCK || func == FUNC_LEFT_CLICK) {
            active.kind = Kind::Swallow;
            return;
        }
    }

    // The click functions are the buttons themselves: with the default table
    // a button left at its default passes through as it came.
    if (const std::uint16_t button = ButtonOfFunction(func)) {
        // The code itself is stored, so the release lifts what went down without looking at the
        // assignment again.
        active = {Kind::Hold, Target::Mouse, button};
        Down(Target::Mouse, button);
        return;
    }
    if (const std::uint16_t key = KeyOfFunction(func)) {
        active = {Kind::Hold, Target::Keyboard, key};
        Down(Target::Keyboard, key);
        return;
    }
    switch (func) {
    case FUNC_SINGLE_KEY:
        // For this function ButtonID holds a HID usage; a macro uses the same field as its repeat
        // count. A usage with no kernel key makes the button do nothing.
        if (const std::optional<std::uint16_t> key =
                HidUsageToEvdevKey(static_cast<std::uint8_t>(b.ButtonID))) {
            active = {Kind::Hold, Target::Keyboard, *key};
            Down(Target::Keyboard, *key);
        } else {
            active.kind = Kind::Swallow;
        }
        return;
    case FUNC_SHOW_DESKTOP:
        active.kind = Kind::Swallow;
        Tap({KEY_LEFTMETA, KEY_D});
        return;
    case FUNC_SWITCH_WINDOW:
        active.kind = Kind::AltTab;
        // Alt stays down until the button is released, which keeps the desktop's window switcher
        // open meanwhile. Its own report goes out before Tab.
        Down(Target::Keyboard, KEY_LEFTALT);
        Flush();
        Tap({KEY_TAB});
        return;
    case FUNC_NEXT_GROUP:
    case FUNC_PREVIOUS_GROUP: {
        // Adding one less than the group count steps back by one without going negative: from
        // group 0 it gives the last group.
        const int step = func == FUNC_NEXT_GROUP ? 1 : kGroupCount - 1;
        ChangeGroup((m_group + step) % kGroupCount);
        // Set only after the change, since SetGroup clears the slots of all buttons through
        // ReleaseAll, this one included.
        m_active[logical].kind = Kind::Swallow;
        return;
    }
    case FUNC_DPI_CYCLE:
        active.kind = Kind::Swallow;
        StepStage(1, true);
        return;
    case FUNC_DPI_UP:
    case FUNC_DPI_DOWN:
        active.kind = Kind::Swallow;
        StepStage(func == FUNC_DPI_UP ? 1 : -1, false);
        return;
    case FUNC_SNIPER:
        active.kind = Kind::Sniper;
        // A count and not a flag, so with two sniper buttons held the normal stage returns when
        // the second is let go.
        ++m_sniper;
        UpdateScale();
        return;
    case FUNC_LED_TOGGLE:
        active.kind = Kind::Swallow;
        m_ledLit = !m_ledLit;
        if (m_observer)
            m_observer->LedToggled(m_ledLit);
        return;
    case FUNC_DOUBLE_CLICK:
    case FUNC_TRIPLE_CLICK:
        active.kind = Kind::Swallow;
        Clicks(func == FUNC_DOUBLE_CLICK ? 2 : 3);
        return;
    case FUNC_DRAG_LOCK:
        active.kind = Kind::Swallow;
        // Left goes down here and this button's own release leaves it down. The next press to
        // reach this method ends the drag, even a wheel notch with a function of its own.
        Down(Target::Mouse, BTN_LEFT);
        m_dragLocked = true;
        return;
    case FUNC_MACRO:
        active.kind = Kind::Macro;
        StartMacro(logical, now);
        return;
    case FUNC_RUN_PROGRAM:
        active.kind = Kind::Swallow;
        if (m_observer)
            m_observer->StartProgram(FixedTextToString(b.Path));
        return;
    case FUNC_RAPID_FIRE:
        active.kind = Kind::RapidFire;
        Clicks(1);
        // The first click comes with the press; Advance makes the later ones, a period apart,
        // until Release clears the flag.
        m_rapid[logical] = {true, now + kRapidFirePeriod};
        return;
    case FUNC_SCROLL_UP:
    case FUNC_SCROLL_DOWN:
        active.kind = Kind::Swallow;
        Notch(REL_WHEEL, REL_WHEEL_HI_RES, func == FUNC_SCROLL_UP ? 1 : -1);
        return;
    case FUNC_SCROLL_LEFT:
    case FUNC_SCROLL_RIGHT:
        active.kind = Kind::Swallow;
        Notch(REL_HWHEEL, REL_HWHEEL_HI_RES, func == FUNC_SCROLL_RIGHT ? 1 : -1);
        return;
    case FUNC_ZOOM_IN:
    case FUNC_ZOOM_OUT:
        active.kind = Kind::Swallow;
        // Ctrl is reported before the notch and lifted after it, so the notch is written while
        // Ctrl is held.
        Down(Target::Keyboard, KEY_LEFTCTRL);
        Flush();
        Notch(REL_WHEEL, REL_WHEEL_HI_RES, func == FUNC_ZOOM_IN ? 1 : -1);
        Up(Target::Keyboard, KEY_LEFTCTRL);
        Flush();
        return;
    default:
        // Disabled, or a code with no behaviour: the press goes nowhere.
        active.kind = Kind::Swallow;
        return;
    }
}

void RemapEngine::Release(int logical)
{
    // A copy, because the slot is emptied before the old state is undone. A release whose press
    // was already cleared by ReleaseAll finds None and does nothing.
    const Active active = m_active[logical];
    m_active[logical] = {};
    switch (active.kind) {
    case Kind::Hold:
        Up(active.target, active.code);
        break;
    case Kind::AltTab:
        Up(Target::Keyboard, KEY_LEFTALT);
        break;
    case Kind::Sniper:
        m_sniper = std::max(0, m_sniper - 1);
        UpdateScale();
        break;
    case Kind::RapidFire:
        m_rapid[logical].on = false;
        break;
    case Kind::Macro:
        // A macro repeated while held ends with the pass it is in; one
        // repeated a number of times plays on.
        m_players[logical].held = false;
        // Between two passes there is nothing to finish, so the macro stops now instead of
        // starting one more pass.
        if (m_players[logical].whileHeld && m_players[logical].betweenPasses)
            m_players[logical].playing = false;
        break;
    case Kind::None:
    case Kind::Swallow:
        break;
    }
}

void RemapEngine::ChangeGroup(int groupIndex)
{
    SetGroup(groupIndex);
    if (m_observer)
        m_observer->GroupChanged(m_group);
}

// Moves m_stage to the next enabled stage in the direction of delta. If stage 2 is disabled and 3
// enabled, a step up from 1 lands on 3. With wrap the last candidate tried is the starting stage,
// so a single enabled stage stays selected; when none is enabled, nothing changes.
void RemapEngine::StepStage(int delta, bool wrap)
{
    const SettingsGroup& g = CurrentGroup();
    int next = m_stage;
    for (int i = 0; i < kDpiStageCount; ++i) {
        int candidate = next + delta;
        if (wrap)
            candidate = (candidate + kDpiStageCount) % kDpiStageCount;
        if (candidate < 0 || candidate >= kDpiStageCount)
            return; // no enabled stage further that way
        next = candidate;
        if (g.DPIStageValue[next].enabled) {
            m_stage = next;
            UpdateScale();
            return;
        }
    }
}

void RemapEngine::StartMacro(int logical, Time now)
{
    Player& p = m_players[logical];
    const ButtonAssignment& b = CurrentGroup().buttons[logical - 1];
    if (p.playing) {
        // Pressed again while it plays: a held macro goes on, a counted one
        // finishes what it was asked first.
        p.held = true;
        return;
    }
    p = {};
    p.group = m_group;
    p.whileHeld = b.RepeatType == 1;
    p.held = true;
    // A held macro has no count, marked by -1; a counted one plays at least once, even for a count
    // of 0.
    p.passesLeft = p.whileHeld ? -1 : std::max(1, static_cast<int>(b.ButtonID));
    if (m_macros[m_group][logical - 1].steps.empty())
        return;
    p.playing = true;
    p.next = now;
    p.passStart = now;
    // The first step is played with the press and does not wait for the next Advance.
    RunPlayer(logical, now);
}

// Plays every step due by now and leaves p.next at the time of the first one that is not.
void RemapEngine::RunPlayer(int logical, Time now)
{
    Player& p = m_players[logical];
    const MacroProgram& program = m_macros[p.group][logical - 1];
    while (p.playing && p.next <= now) {
        p.betweenPasses = false;
        const MacroStep& step = program.steps[p.index];
        // A step with code 0 is only a pause.
        if (step.code != 0) {
            const auto id = std::make_pair(step.target, step.code);
            if (step.press) {
                Down(step.target, step.code);
                p.down.insert(id);
            } else {
                Up(step.target, step.code);
                p.down.erase(id);
            }
            Flush();
        }
        // Milliseconds become microseconds, added to the time the step was due and not to now, so
        // a late call does not stretch the macro: a pause of 50 moves the deadline by 50000.
        p.next += static_cast<Time>(step.pauseAfterMs) * 1000;
        if (++p.index < program.steps.size())
            continue;
        // End of a pass: what the macro still holds is let go.
        for (const auto& [target, code] : p.down)
            Up(target, code);
        p.down.clear();
        Flush();
        p.index = 0;
        if (p.passesLeft > 0)
            --p.passesLeft;
        // A count of 3 goes to 2 and 1 after the first two passes, which play again, and to 0
        // after the third, which ends it.
        const bool again = p.whileHeld ? p.held : p.passesLeft > 0;
        if (!again) {
            p.playing = false;
            break;
        }
        // A macro without pauses would never move its deadline past now, and this loop would not
        // end while the button is held. The minimum length of a pass prevents that.
        p.next = std::max(p.next, p.passStart + kMinimumMacroPass);
        p.passStart = p.next;
        p.betweenPasses = true;
    }
}

// Stops a macro in mid-pass and lifts what it pressed. It does not flush; ReleaseAll does that
// after all buttons are done.
void RemapEngine::EndMacro(int logical)
{
    Player& p = m_players[logical];
    for (const auto& [target, code] : p.down)
        Up(target, code);
    p = {};
}

// Handles one deadline at a time, earliest first, so macros and rapid fire of several buttons
// interleave as they fall due. A positive due is a macro's button, a negative one a rapid-fire
// button.
void RemapEngine::Advance(Time now)
{
    for (;;) {
        int due = 0;
        // One past now, so that the strict comparisons below still take a deadline of exactly now.
        Time when = now + 1;
        for (int i = 1; i <= kButtonCount; ++i) {
            if (m_players[i].playing && m_players[i].next < when) {
                due = i;
                when = m_players[i].next;
            }
            if (m_rapid[i].on && m_rapid[i].next < when) {
                due = -i;
                when = m_rapid[i].next;
            }
        }
        if (due == 0)
            return;
        if (due > 0) {
            RunPlayer(due, when);
        } else {
            Clicks(1);
            // Counted from the old deadline, so a late call makes up the clicks it missed.
            m_rapid[-due].next += kRapidFirePeriod;
        }
    }
}

// Empty when no macro or rapid fire is running. Feed and Advance both move the deadlines, so an
// earlier answer is stale after either.
std::optional<RemapEngine::Time> RemapEngine::NextDeadline() const
{
    std::optional<Time> next;
    for (int i = 1; i <= kButtonCount; ++i) {
        if (m_players[i].playing && (!next || m_players[i].next < *next))
            next = m_players[i].next;
        if (m_rapid[i].on && (!next || m_rapid[i].next < *next))
            next = m_rapid[i].next;
    }
    return next;
}

void RemapEngine::ReleaseAll()
{
    for (int i = 1; i <= kButtonCount; ++i) {
        EndMacro(i);
        m_rapid[i] = {};
        m_active[i] = {};
    }
    m_dragLocked = false;
    m_sniper = 0;
    // A copy, as Up erases from m_held and would invalidate the iterator of a loop over the set
    // itself.
    const auto held = m_held;
    for (const auto& [target, code] : held)
        Up(target, code);
    Flush();
}

// Writes only when the code was not yet down, so the sink never gets two presses in a row of one
// code.
void RemapEngine::Down(Target t, std::uint16_t code)
{
    if (m_held.insert({t, code}).second)
        Emit(t, EV_KEY, code, 1);
}

// Writes only for a code that is down, which makes it harmless to lift something twice, as a
// macro's end and ReleaseAll may do.
void RemapEngine::Up(Target t, std::uint16_t code)
{
    if (m_held.erase({t, code}))
        Emit(t, EV_KEY, code, 0);
}

void RemapEngine::Emit(Target t, std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    m_sink.Write(t, {type, code, value});
    // Marks the device as owing a report, which the next Flush closes.
    m_dirty[Slot(t)] = true;
}

void RemapEngine::Flush()
{
    for (const Target t : {Target::Mouse, Target::Keyboard}) {
        if (!m_dirty[Slot(t)])
            continue;
        m_sink.Write(t, {EV_SYN, SYN_REPORT, 0});
        m_dirty[Slot(t)] = false;
    }
}

void RemapEngine::Tap(std::initializer_list<std::uint16_t> keys)
{
    for (const std::uint16_t k : keys)
        Down(Target::Keyboard, k);
    Flush();
    // The last key down comes up first, so a modifier such as Meta still holds while D is
    // released.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        Up(Target::Keyboard, *it);
    Flush();
}

void RemapEngine::Clicks(int count)
{
    for (int i = 0; i < count; ++i) {
        Down(Target::Mouse, BTN_LEFT);
        // Press and release need separate reports; within a single one a reader could miss the
        // click.
        Flush();
        Up(Target::Mouse, BTN_LEFT);
        Flush();
    }
}

void RemapEngine::Notch(std::uint16_t axis, std::uint16_t hiResAxis, int direction)
{
    Emit(Target::Mouse, EV_REL, axis, direction);
    // The kernel's wheel events come in both resolutions, so programs reading either see the same
    // notch: 1 goes with 120, -1 with -120.
    Emit(Target::Mouse, EV_REL, hiResAxis, direction * kNotch);
    Flush();
}

} // namespace q5::mousehost
