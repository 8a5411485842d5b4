#pragma once

// What the build side and the guest-side checker agree on: where things are
// in the guest, the lines the checker prints, and the keys the prepared
// profile gives the buttons. Plain C++ so the guest program can use it.

#include <linux/input-event-codes.h>

namespace q5k {

// Guest layout of the initramfs.
inline constexpr const char* kGuestBin = "/q5/bin";
inline constexpr const char* kGuestConfigHome = "/q5/config";
inline constexpr const char* kGuestDataFolder = "/q5/config/Q5/Gaming Mouse/";
inline constexpr const char* kGuestSettings = "/q5/kernelcheck.conf";

// Every line of the checker starts with this, so kernel messages and other
// output on the console are told apart: "Q5K PASS name", "Q5K FAIL name:
// why", "Q5K SKIP name: why", "Q5K INFO name: text"; /init prints "Q5K END status N" last.
inline constexpr const char* kLinePrefix = "Q5K ";

// The host's virtual devices, as it names them.
inline constexpr const char* kVirtualMouseName = "Q5 Gaming Mouse virtual mouse";
inline constexpr const char* kVirtualKeyboardName = "Q5 Gaming Mouse virtual keyboard";
inline constexpr const char* kHostPhys = "q5-mousehost";

// The prepared profile, current. Group 1: button 4 sends A, button 5 plays
// the macro, button 8 switches to the next group (in every group). Group 2:
// button 4 sends B.
struct KeyPair
{
    int hid;
    int evdev;
};
inline constexpr KeyPair kGroup1Button4{0x04, KEY_A};
inline constexpr KeyPair kGroup2Button4{0x05, KEY_B};
inline constexpr const char* kDefaultProfile = "Default";
// A second profile, made current and applied on request: button 4 sends C.
inline constexpr const char* kOtherProfile = "Other";
inline constexpr KeyPair kOtherButton4{0x06, KEY_C};
inline constexpr KeyPair kMacroFirst{0x07, KEY_D};
inline constexpr KeyPair kMacroSecond{0x08, KEY_E};

// The macro: D down, 100 ms, D up, E down, 50 ms, E up; played twice.
struct MacroStep
{
    KeyPair key;
    bool release;
    int pauseUnits; // 50 ms each
};
inline constexpr MacroStep kMacro[] = {
    {kMacroFirst, false, 2}, {kMacroFirst, true, 0}, {kMacroSecond, false, 1}, {kMacroSecond, true, 0}};
inline constexpr int kMacroRepeats = 2;
inline constexpr int kMacroPauseUnitMs = 50;

// The mouse's own motion is scaled by the current DPI stage's resolution over
// the reference, the factory profile's current stage: step 36 (3200 DPI).
// The highest step is 5600 DPI, so no stage doubles that; the profile's
// current stage is step 18 (1600 DPI) and halves the motion instead.
struct Ratio
{
    int num;
    int den;
};
inline constexpr unsigned kReferenceStep = 36;
inline constexpr unsigned kScaledStep = 18;
inline constexpr Ratio kStageRatio{1, 2};

} // namespace q5k
