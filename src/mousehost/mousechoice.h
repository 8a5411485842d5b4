#pragma once

#include <QString>

#include <cstdint>

// Which input devices the host takes, decided from what each says it can do
// (no udev database needed), so it works the same with or without a udev
// daemon.

namespace q5::mousehost {

// The names and phys of the host's own virtual devices: never taken, so the
// host never reads what it wrote.
inline constexpr char kOwnPhys[] = "q5-mousehost";
inline constexpr char kVirtualMouseName[] = "Q5 Gaming Mouse virtual mouse";
inline constexpr char kVirtualKeyboardName[] = "Q5 Gaming Mouse virtual keyboard";

struct Capabilities
{
    QString name;
    QString phys;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool relX = false;
    bool relY = false;
    bool buttonLeft = false;
    bool buttonSide = false;  // BTN_SIDE
    bool buttonExtra = false; // BTN_EXTRA
    bool absolute = false;    // ABS_X: touchpads, tablets, touch screens
    bool fingerTool = false;  // BTN_TOOL_FINGER: a touchpad
    bool letterKeys = false;  // KEY_A..: a keyboard
    bool hiResWheel = false;
};

struct Choice
{
    bool isMouse = false; // shown in the list of mice
    bool take = false;
    QString why;
};

QString IdOf(const Capabilities& caps);

// `use` is "auto" or the name of the one mouse the user chose.
Choice Decide(const Capabilities& caps, const QString& use);

} // namespace q5::mousehost
