#pragma once

#include <cstdint>

// The function a mouse button carries, one byte per button in the profile and
// mapping files. The device host gives the codes their behaviour and reads
// them from those files, so the values never change; a file may hold any
// byte, which is kept as it stands, and ButtonAssignment::ButtonFunc stays a
// plain byte for that reason. The names follow the texts our skin shows for
// the codes; beyond the few the catalogue handles itself, the codes mean
// nothing to this program.
//
// Unscoped on purpose: the codes are compared with and stored into that byte,
// and are the ids of the image menus' entries.

namespace q5 {

enum FunctionCode : std::uint8_t
{
    // Opens the sub-menu of codes 2..6; never stored.
    FUNC_MOUSE_BUTTONS = 1,
    // Must stay on at least one button of a group.
    FUNC_LEFT_CLICK = 2,
    FUNC_RIGHT_CLICK = 3,
    FUNC_MIDDLE_CLICK = 4,
    FUNC_FORWARD = 5,
    FUNC_BACK = 6,
    // Opens the sub-menu of codes 8..17; never stored.
    FUNC_MEDIA_AND_APPS = 7,
    FUNC_MEDIA_PLAYER = 8,
    FUNC_PLAY_PAUSE = 9,
    FUNC_STOP = 10,
    FUNC_PREVIOUS_TRACK = 11,
    FUNC_NEXT_TRACK = 12,
    FUNC_VOLUME_UP = 13,
    FUNC_VOLUME_DOWN = 14,
    FUNC_MUTE = 15,
    FUNC_EMAIL = 16,
    FUNC_CALCULATOR = 17,
    // Opens the sub-menu of codes 19..25; never stored.
    FUNC_WEB_AND_DESKTOP = 18,
    // Shown greyed in its sub-menu; cannot be chosen.
    FUNC_WEB_BROWSER = 19,
    FUNC_BROWSER_BACK = 20,
    FUNC_BROWSER_FORWARD = 21,
    FUNC_RELOAD_PAGE = 22,
    FUNC_HOME_PAGE = 23,
    FUNC_SHOW_DESKTOP = 24,
    FUNC_SWITCH_WINDOW = 25,
    // Opens the sub-menu of codes 27..31; never stored.
    FUNC_MOUSE_SETTINGS = 26,
    FUNC_NEXT_GROUP = 27,
    FUNC_PREVIOUS_GROUP = 28,
    FUNC_DPI_CYCLE = 29,
    FUNC_SNIPER = 30,
    FUNC_LED_TOGGLE = 31,
    // Opens the sub-menu of codes 33..35; never stored.
    FUNC_CLICK_TOOLS = 32,
    FUNC_DOUBLE_CLICK = 33,
    FUNC_TRIPLE_CLICK = 34,
    FUNC_DRAG_LOCK = 35,
    // Plays the compiled key events of a macro (KeySequence, MacroName).
    FUNC_MACRO = 36,
    // Starts the program in Path.
    FUNC_RUN_PROGRAM = 37,
    FUNC_DISABLED = 38,
    FUNC_RAPID_FIRE = 39,
    FUNC_SCROLL_UP = 40,
    FUNC_SCROLL_DOWN = 41,
    FUNC_SCROLL_LEFT = 42,
    FUNC_SCROLL_RIGHT = 43,
    FUNC_ZOOM_IN = 44,
    FUNC_ZOOM_OUT = 45,
    // Factory functions of buttons 6 and 7, which no menu offers.
    FUNC_DPI_UP = 46,
    FUNC_DPI_DOWN = 47,
    // Sends the key whose HID usage is in ButtonID.
    FUNC_SINGLE_KEY = 48,
    // Not set: validation puts the button's default in its place.
    FUNC_UNSET = 255,
};

} // namespace q5
