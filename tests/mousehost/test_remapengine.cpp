// The engine alone, with a virtual clock: events in at times, events out at
// times, for every function a button can carry.
#include "enginerig.h"

#include "macros/keytables.h"
#include "public/dpiresolution.h"
#include "public/fixedtext.h"

#include <gtest/gtest.h>

#include <random>

using namespace q5;
using namespace q5::mousehost;
using namespace q5::mousehost::test;
using Frames = std::vector<std::string>;

namespace {

ButtonAssignment& ButtonOf(SettingsRecord& r, int group, int button)
{
    return r.groups[group].buttons[button - 1];
}

void Give(SettingsRecord& r, int group, int button, std::uint8_t func, std::int32_t id = 0)
{
    ButtonAssignment& b = ButtonOf(r, group, button);
    b.ButtonFunc = func;
    b.ButtonID = id;
}

// A macro of (flags, key) events, as the program compiles it into a button.
void GiveMacro(SettingsRecord& r, int group, int button, std::vector<std::pair<int, int>> events,
               int repeatType, int repeatTime)
{
    ButtonAssignment& b = ButtonOf(r, group, button);
    b.ButtonFunc = FUNC_MACRO;
    b.RepeatType = static_cast<std::uint8_t>(repeatType);
    b.ButtonID = repeatTime;
    b.KeyNumber = static_cast<std::uint8_t>(2 * events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        b.KeySequence[2 * i] = static_cast<std::uint8_t>(events[i].first);
        b.KeySequence[2 * i + 1] = static_cast<std::uint8_t>(events[i].second);
    }
}

constexpr int kHidA = 0x04;
constexpr int kHidB = 0x05;
constexpr int kHidLeftShift = 0xE1;
constexpr int kRelease = 0x80;

struct FunctionCase
{
    const char* name;
    std::uint8_t func;
    std::int32_t id;
    Frames expected; // button 4 pressed at 0 ms, released at 100 ms
};

} // namespace

TEST(RemapEngine, EveryFunctionCodeDoesWhatItsNameSays)
{
    const FunctionCase cases[] = {
        {"left click", FUNC_LEFT_CLICK, 0, {"t=0 mouse LEFT:1", "t=100 mouse LEFT:0"}},
        {"right click", FUNC_RIGHT_CLICK, 0, {"t=0 mouse RIGHT:1", "t=100 mouse RIGHT:0"}},
        {"middle click", FUNC_MIDDLE_CLICK, 0, {"t=0 mouse MIDDLE:1", "t=100 mouse MIDDLE:0"}},
        {"back", FUNC_BACK, 0, {"t=0 mouse SIDE:1", "t=100 mouse SIDE:0"}},
        {"forward", FUNC_FORWARD, 0, {"t=0 mouse EXTRA:1", "t=100 mouse EXTRA:0"}},
        {"media player", FUNC_MEDIA_PLAYER, 0, {"t=0 kbd MEDIA:1", "t=100 kbd MEDIA:0"}},
        {"play/pause", FUNC_PLAY_PAUSE, 0, {"t=0 kbd PLAYPAUSE:1", "t=100 kbd PLAYPAUSE:0"}},
        {"stop", FUNC_STOP, 0, {"t=0 kbd STOPCD:1", "t=100 kbd STOPCD:0"}},
        {"previous", FUNC_PREVIOUS_TRACK, 0, {"t=0 kbd PREVSONG:1", "t=100 kbd PREVSONG:0"}},
        {"next", FUNC_NEXT_TRACK, 0, {"t=0 kbd NEXTSONG:1", "t=100 kbd NEXTSONG:0"}},
        {"volume up", FUNC_VOLUME_UP, 0, {"t=0 kbd VOLUP:1", "t=100 kbd VOLUP:0"}},
        {"volume down", FUNC_VOLUME_DOWN, 0, {"t=0 kbd VOLDOWN:1", "t=100 kbd VOLDOWN:0"}},
        {"mute", FUNC_MUTE, 0, {"t=0 kbd MUTE:1", "t=100 kbd MUTE:0"}},
        {"e-mail", FUNC_EMAIL, 0, {"t=0 kbd MAIL:1", "t=100 kbd MAIL:0"}},
        {"calculator", FUNC_CALCULATOR, 0, {"t=0 kbd CALC:1", "t=100 kbd CALC:0"}},
        {"browser back", FUNC_BROWSER_BACK, 0, {"t=0 kbd WEBBACK:1", "t=100 kbd WEBBACK:0"}},
        {"browser forward", FUNC_BROWSER_FORWARD, 0, {"t=0 kbd WEBFORWARD:1", "t=100 kbd WEBFORWARD:0"}},
        {"reload", FUNC_RELOAD_PAGE, 0, {"t=0 kbd REFRESH:1", "t=100 kbd REFRESH:0"}},
        {"home page", FUNC_HOME_PAGE, 0, {"t=0 kbd HOMEPAGE:1", "t=100 kbd HOMEPAGE:0"}},
        {"show desktop", FUNC_SHOW_DESKTOP, 0, {"t=0 kbd META:1 D:1", "t=0 kbd D:0 META:0"}},
        {"switch window",
         FUNC_SWITCH_WINDOW,
         0,
         {"t=0 kbd ALT:1", "t=0 kbd TAB:1", "t=0 kbd TAB:0", "t=100 kbd ALT:0"}},
        {"double click",
         FUNC_DOUBLE_CLICK,
         0,
         {"t=0 mouse LEFT:1", "t=0 mouse LEFT:0", "t=0 mouse LEFT:1", "t=0 mouse LEFT:0"}},
        {"triple click",
         FUNC_TRIPLE_CLICK,
         0,
         {"t=0 mouse LEFT:1", "t=0 mouse LEFT:0", "t=0 mouse LEFT:1", "t=0 mouse LEFT:0", "t=0 mouse LEFT:1",
          "t=0 mouse LEFT:0"}},
        {"disabled", FUNC_DISABLED, 0, {}},
        {"scroll up", FUNC_SCROLL_UP, 0, {"t=0 mouse WHEEL:1 WHEEL_HI:120"}},
        {"scroll down", FUNC_SCROLL_DOWN, 0, {"t=0 mouse WHEEL:-1 WHEEL_HI:-120"}},
        {"scroll left", FUNC_SCROLL_LEFT, 0, {"t=0 mouse HWHEEL:-1 HWHEEL_HI:-120"}},
        {"scroll right", FUNC_SCROLL_RIGHT, 0, {"t=0 mouse HWHEEL:1 HWHEEL_HI:120"}},
        {"zoom in", FUNC_ZOOM_IN, 0, {"t=0 kbd CTRL:1", "t=0 mouse WHEEL:1 WHEEL_HI:120", "t=0 kbd CTRL:0"}},
        {"zoom out",
         FUNC_ZOOM_OUT,
         0,
         {"t=0 kbd CTRL:1", "t=0 mouse WHEEL:-1 WHEEL_HI:-120", "t=0 kbd CTRL:0"}},
        {"single key", FUNC_SINGLE_KEY, kHidA, {"t=0 kbd A:1", "t=100 kbd A:0"}},
        {"single key that is no key", FUNC_SINGLE_KEY, 0x03, {}},
        {"a code with no behaviour", 200, 0, {}},
        {"group, DPI and LED functions show nothing", FUNC_DPI_CYCLE, 0, {}},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        SettingsRecord r = EngineRig::Profile();
        Give(r, 0, 4, c.func, c.id);
        rig.engine.SetProfile(r);
        rig.Take();
        rig.Click(BTN_SIDE, 0, 100);
        EXPECT_EQ(rig.Take(), c.expected);
        EXPECT_FALSE(rig.engine.HoldsAnything());
    }
}

TEST(RemapEngine, FactoryButtonsPassThroughAndTheWheelKeepsItsFineSteps)
{
    EngineRig rig;
    rig.Click(BTN_LEFT, 0, 10);
    rig.Click(BTN_SIDE, 20, 30);
    rig.Click(BTN_EXTRA, 40, 50);
    rig.Rel(REL_WHEEL_HI_RES, 60, 60);
    rig.Rel(REL_WHEEL, -1, 70);
    EXPECT_EQ(rig.Take(), (Frames{"t=0 mouse LEFT:1", "t=10 mouse LEFT:0", "t=20 mouse SIDE:1",
                                  "t=30 mouse SIDE:0", "t=40 mouse EXTRA:1", "t=50 mouse EXTRA:0",
                                  "t=60 mouse WHEEL_HI:60", "t=70 mouse WHEEL:-1"}));
}

TEST(RemapEngine, AWheelNotchCarriesAFunctionOncePerHundredAndTwentyFineUnits)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    Give(r, 0, kWheelUpButton, FUNC_SINGLE_KEY, kHidA);
    rig.engine.SetProfile(r);
    rig.engine.SetHighResolutionWheel(true);
    rig.Take();
    // Half a notch, the classic event of the same notch (not counted twice),
    // the other half, then a full notch the other way, which scrolls as usual.
    rig.Rel(REL_WHEEL_HI_RES, 60, 0);
    rig.Rel(REL_WHEEL, 1, 1);
    rig.Rel(REL_WHEEL_HI_RES, 60, 2);
    rig.Rel(REL_WHEEL_HI_RES, -120, 3);
    EXPECT_EQ(rig.Take(), (Frames{"t=2 kbd A:1", "t=2 kbd A:0", "t=3 mouse WHEEL_HI:-120"}));
}

TEST(RemapEngine, NextAndPreviousGroupChangeWhatTheOtherButtonsDoAndReleaseWhatIsHeld)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    for (int g = 0; g < kGroupCount; ++g)
        Give(r, g, 4, FUNC_SINGLE_KEY, kHidA + g); // A in group 1, B in group 2, ...
    Give(r, 0, 7, FUNC_PREVIOUS_GROUP);
    Give(r, 1, 7, FUNC_PREVIOUS_GROUP);
    rig.engine.SetProfile(r);
    rig.Take();

    rig.Press(BTN_SIDE, 0);      // A down
    rig.Click(BTN_TASK, 10, 20); // next group while A is held: A is let go
    rig.Release(BTN_SIDE, 30);   // nothing more to let go
    rig.Click(BTN_SIDE, 40, 50); // now B
    rig.Click(BTN_BACK, 60, 70); // back to group 1
    rig.Click(BTN_BACK, 80, 90); // previous from the first is the last
    rig.Click(BTN_SIDE, 100, 110);
    EXPECT_EQ(rig.Take(), (Frames{"t=0 kbd A:1", "t=10 kbd A:0", "t=40 kbd B:1", "t=50 kbd B:0",
                                  "t=100 kbd E:1", "t=110 kbd E:0"}));
    EXPECT_EQ(rig.observer.groups, (std::vector<int>{1, 0, 4}));
    EXPECT_EQ(rig.engine.Group(), 4);
}

TEST(RemapEngine, DpiStagesStepWithinTheEnabledOnesAndSniperHoldsTheSlowest)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    SettingsGroup& g = r.groups[0];
    const std::uint32_t steps[kDpiStageCount] = {9, 18, 36, 53, 62}; // 800 1600 3200 4800 5600
    for (int i = 0; i < kDpiStageCount; ++i)
        g.DPIStageValue[i] = {1, steps[i], steps[i]};
    g.DPIStageValue[3].enabled = 0;
    g.DPI = 3;
    Give(r, 0, 4, FUNC_DPI_CYCLE);
    Give(r, 0, 5, FUNC_SNIPER);
    rig.engine.SetProfile(r);
    rig.engine.SetReferenceDpi(800, 800);

    struct Step
    {
        std::uint16_t button;
        int stage; // after the click
    };
    // Cycle skips the switched-off stage 4 and wraps; up stops at the last,
    // down at the first.
    const Step script[] = {{BTN_SIDE, 4},    {BTN_SIDE, 0}, {BTN_SIDE, 1}, {BTN_FORWARD, 2}, {BTN_FORWARD, 4},
                           {BTN_FORWARD, 4}, {BTN_BACK, 2}, {BTN_BACK, 1}, {BTN_BACK, 0},    {BTN_BACK, 0}};
    int t = 0;
    for (const Step& s : script) {
        rig.Click(s.button, t, t + 1);
        t += 10;
        EXPECT_EQ(rig.engine.Stage(), s.stage) << "after button " << s.button << " at " << t;
    }
    rig.Click(BTN_FORWARD, t, t + 1);
    rig.Click(BTN_FORWARD, t + 2, t + 3); // stage 3, 3200 DPI: 4 counts a count
    rig.Take();
    rig.Rel(REL_X, 10, t + 10);
    rig.Press(BTN_EXTRA, t + 20); // sniper: 800 DPI, as the mouse
    rig.Rel(REL_X, 10, t + 30);
    rig.Release(BTN_EXTRA, t + 40);
    rig.Rel(REL_Y, -10, t + 50);
    EXPECT_EQ(rig.Take(), (Frames{"t=" + std::to_string(t + 10) + " mouse X:40",
                                  "t=" + std::to_string(t + 30) + " mouse X:10",
                                  "t=" + std::to_string(t + 50) + " mouse Y:-40"}));
}

TEST(RemapEngine, ScaledMotionSumsToTheScaledInputWithinOneCount)
{
    // 1600 against a 3200 reference halves, 4800 against 3200 is 3/2, and a
    // stage change in the middle neither loses nor adds what was carried.
    for (const std::uint32_t step : {18u, 53u, 4u}) {
        SCOPED_TRACE(step);
        EngineRig rig;
        SettingsRecord r = EngineRig::Profile();
        for (DpiStage& s : r.groups[0].DPIStageValue)
            s = {1, step, step};
        rig.engine.SetProfile(r);
        rig.engine.SetReferenceDpi(3200, 3200);
        rig.Take();
        std::mt19937 random(7);
        std::uniform_int_distribution<int> delta(-7, 7);
        long long in = 0;
        for (int i = 0; i < 20000; ++i) {
            const int d = delta(random);
            in += d;
            rig.Rel(REL_X, d, i);
        }
        long long out = 0;
        for (const std::string& frame : rig.Take())
            out += std::stoll(frame.substr(frame.find("X:") + 2));
        const double expected = static_cast<double>(in) * SensorDpiOfStep(step) / 3200.0;
        EXPECT_LE(std::abs(static_cast<double>(out) - expected), 1.0) << in << " in, " << out << " out";
    }
}

TEST(RemapEngine, AMacroRepeatedACountOfTimesPlaysItsEventsWithTheirPauses)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    // Shift down, 100 ms, A down, 50 ms, A up, Shift up (no release of Shift:
    // the end of the pass lets it go); twice.
    GiveMacro(r, 0, 4, {{0x00 | 2, kHidLeftShift}, {0x00 | 1, kHidA}, {kRelease, kHidA}}, 2, 2);
    rig.engine.SetProfile(r);
    rig.Click(BTN_SIDE, 0, 10); // a short press still plays both passes
    rig.RunUntil(1000);
    EXPECT_EQ(rig.Take(),
              (Frames{"t=0 kbd SHIFT:1", "t=100 kbd A:1", "t=150 kbd A:0", "t=150 kbd SHIFT:0",
                      "t=150 kbd SHIFT:1", "t=250 kbd A:1", "t=300 kbd A:0", "t=300 kbd SHIFT:0"}));
    EXPECT_FALSE(rig.engine.NextDeadline().has_value()) << "nothing left to wake for";
}

TEST(RemapEngine, AMacroRepeatedWhileHeldEndsWithThePassItIsIn)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    GiveMacro(r, 0, 4, {{1, kHidA}, {kRelease | 1, kHidA}}, 1, 0); // 100 ms a pass
    rig.engine.SetProfile(r);
    rig.Press(BTN_SIDE, 0);
    rig.Release(BTN_SIDE, 130);
    rig.RunUntil(1000);
    EXPECT_EQ(rig.Take(), (Frames{"t=0 kbd A:1", "t=50 kbd A:0", "t=100 kbd A:1", "t=150 kbd A:0"}));
}

TEST(RemapEngine, AMacroWithoutPausesHeldDownDoesNotFloodTheDesktop)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    GiveMacro(r, 0, 4, {{0, kHidA}, {kRelease, kHidA}}, 1, 0);
    rig.engine.SetProfile(r);
    rig.Press(BTN_SIDE, 0);
    rig.RunUntil(95);
    rig.Release(BTN_SIDE, 95);
    rig.RunUntil(1000);
    // One pass each 10 ms: 0, 10, ..., 90.
    EXPECT_EQ(rig.Take().size(), 20u);
}

TEST(RemapEngine, EveryWayOutReleasesWhatAMacroHolds)
{
    struct Way
    {
        const char* name;
        void (*leave)(EngineRig&);
    };
    const Way ways[] = {
        {"a new profile", [](EngineRig& rig) { rig.engine.SetProfile(EngineRig::Profile()); }},
        {"a group switch", [](EngineRig& rig) { rig.engine.SetGroup(2); }},
        {"the host letting go", [](EngineRig& rig) { rig.engine.ReleaseAll(); }},
        {"a group button", [](EngineRig& rig) { rig.Click(BTN_TASK, 60, 61); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        EngineRig rig;
        SettingsRecord r = EngineRig::Profile();
        // Ctrl and the left button down, then a long pause.
        GiveMacro(r, 0, 4, {{0, 0xE0}, {0x7F, kKeyMouseLeft}, {kRelease, kKeyMouseLeft}, {kRelease, 0xE0}}, 2,
                  1);
        rig.engine.SetProfile(r);
        rig.Press(BTN_SIDE, 0);
        rig.At(50);
        ASSERT_TRUE(rig.engine.HoldsAnything());
        rig.sink.now = 60'000;
        way.leave(rig);
        EXPECT_FALSE(rig.engine.HoldsAnything());
        EXPECT_FALSE(rig.engine.NextDeadline().has_value());
        rig.Release(BTN_SIDE, 70);
        rig.RunUntil(10'000);
        EXPECT_EQ(rig.Take(),
                  (Frames{"t=0 kbd CTRL:1", "t=0 mouse LEFT:1", "t=60 mouse LEFT:0", "t=60 kbd CTRL:0"}));
    }
}

TEST(RemapEngine, AMacroIsCutWhereItsEventsStopMakingSense)
{
    SettingsRecord r = EngineRig::Profile();
    // A release of a key it never pressed keeps only its pause; an unknown
    // key byte ends the macro there.
    GiveMacro(r, 0, 4, {{kRelease | 2, kHidB}, {0, kHidA}, {kRelease, kHidA}, {0, 0x03}, {0, kHidB}}, 2, 1);
    EngineRig rig;
    rig.engine.SetProfile(r);
    EXPECT_EQ(rig.engine.Macro(0, 3).cutAt, 3);
    rig.Click(BTN_SIDE, 0, 10);
    rig.RunUntil(1000);
    EXPECT_EQ(rig.Take(), (Frames{"t=100 kbd A:1", "t=100 kbd A:0"}));
}

TEST(RemapEngine, AKeyByteOfZeroIsAPauseOnly)
{
    SettingsRecord r = EngineRig::Profile();
    // 6350 ms + 6350 ms + 100 ms between press and release: longer than one
    // flags byte holds.
    GiveMacro(r, 0, 4, {{0x7F, kHidA}, {0x7F, 0}, {2, 0}, {kRelease, kHidA}}, 2, 1);
    EngineRig rig;
    rig.engine.SetProfile(r);
    rig.Click(BTN_SIDE, 0, 10);
    rig.RunUntil(20'000);
    EXPECT_EQ(rig.Take(), (Frames{"t=0 kbd A:1", "t=12800 kbd A:0"}));
}

TEST(RemapEngine, RapidFireClicksEveryFiftyMillisecondsWhileHeld)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    Give(r, 0, 4, FUNC_RAPID_FIRE);
    rig.engine.SetProfile(r);
    rig.Press(BTN_SIDE, 0);
    rig.Release(BTN_SIDE, 120);
    rig.RunUntil(1000);
    const Frames frames = rig.Take();
    EXPECT_EQ(frames, (Frames{"t=0 mouse LEFT:1", "t=0 mouse LEFT:0", "t=50 mouse LEFT:1",
                              "t=50 mouse LEFT:0", "t=100 mouse LEFT:1", "t=100 mouse LEFT:0"}));
    EXPECT_FALSE(rig.engine.NextDeadline().has_value());
}

TEST(RemapEngine, DragLockHoldsTheLeftButtonUntilTheNextPress)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    Give(r, 0, 4, FUNC_DRAG_LOCK);
    rig.engine.SetProfile(r);
    rig.Click(BTN_SIDE, 0, 10);
    rig.Rel(REL_X, 5, 20);
    rig.Click(BTN_LEFT, 30, 40); // ends the drag; no new click
    rig.Click(BTN_SIDE, 50, 60);
    rig.Click(BTN_RIGHT, 70, 80); // ends it too, and right-clicks
    EXPECT_EQ(rig.Take(),
              (Frames{"t=0 mouse LEFT:1", "t=20 mouse X:5", "t=30 mouse LEFT:0", "t=50 mouse LEFT:1",
                      "t=70 mouse LEFT:0", "t=70 mouse RIGHT:1", "t=80 mouse RIGHT:0"}));
}

TEST(RemapEngine, RunProgramAndLedToggleGoToTheHost)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    Give(r, 0, 4, FUNC_RUN_PROGRAM);
    StoreFixedText(ButtonOf(r, 0, 4).Path, QStringLiteral("/usr/bin/true"));
    Give(r, 0, 5, FUNC_LED_TOGGLE);
    rig.engine.SetProfile(r);
    rig.Click(BTN_SIDE, 0, 10);
    rig.Click(BTN_EXTRA, 20, 30);
    rig.Click(BTN_EXTRA, 40, 50);
    EXPECT_EQ(rig.observer.programs, (std::vector<QString>{QStringLiteral("/usr/bin/true")}));
    EXPECT_EQ(rig.observer.leds, (std::vector<bool>{false, true}));
    EXPECT_TRUE(rig.Take().empty());
}

TEST(RemapEngine, ALearnedButtonTakesItsNewNumberAndItsPressDoesNothingElse)
{
    EngineRig rig;
    SettingsRecord r = EngineRig::Profile();
    Give(r, 0, 4, FUNC_SINGLE_KEY, kHidA);
    rig.engine.SetProfile(r);
    rig.engine.LearnNextButton(4);
    rig.Click(BTN_TASK, 0, 10); // learnt as button 4: nothing comes out
    rig.Click(BTN_TASK, 20, 30);
    rig.Click(BTN_SIDE, 40, 50); // no number any more: passes as it is
    EXPECT_EQ(rig.Take(), (Frames{"t=20 kbd A:1", "t=30 kbd A:0", "t=40 mouse SIDE:1", "t=50 mouse SIDE:0"}));
    EXPECT_EQ(rig.observer.learned, (std::vector<std::pair<std::uint16_t, int>>{{BTN_TASK, 4}}));
    EXPECT_EQ(rig.engine.Buttons().Learned(), (std::vector<std::pair<std::uint16_t, int>>{{BTN_TASK, 4}}));
}
