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

// The gaming mouse made in the guest: its identity, which the host copies to
// its virtual mouse and files the mouse's own settings under, and its own
// resolution, which the prepared data folder tells the host.
inline constexpr int kMouseVendor = 0x3151;
inline constexpr int kMouseProduct = 0x4a52;
inline constexpr const char* kMouseId = "3151:4a52";
inline constexpr int kMouseDpi = 1600;

// Motion is scaled by the current DPI stage's resolution over the mouse's
// own; the profile's current stage is twice the mouse's.
struct Ratio
{
    int num;
    int den;
};
inline constexpr Ratio kStageRatio{2, 1};

} // namespace q5k
