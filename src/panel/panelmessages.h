#pragma once

#include "macroeditor/macroeditmessages.h"
#include "platform/windowmessage.h"

#include <cstdint>

// What the settings panel tells the main window. Both numbers are kept apart
// from the sub-menu's click (WM_SUBMENU_CLICK) and the list box's press
// (WM_LISTBOX_LBUTTONDOWN), so the main window cannot take one for the other
// should it ever hold a sub-menu or a list box of its own. They never leave
// the program.

namespace q5 {

// A slide has ended: lParam kPanelSlidIn or kPanelSlidOut, wParam 0.
inline constexpr std::uint32_t WM_PANEL_SLID = 9539;
inline constexpr platform::LParam kPanelSlidIn = 1281;
inline constexpr platform::LParam kPanelSlidOut = 1282;

// A macro of the panel's list was picked: wParam its position in the list.
// The panel hears of the press as WM_LISTBOX_LBUTTONDOWN and passes it on.
inline constexpr std::uint32_t WM_MACRO_PICKED = 9540;

// Buttons of the working record changed with a macro they carry (edited,
// renamed or deleted): the labels are drawn again. wParam and lParam 0.
inline constexpr std::uint32_t WM_MACRO_BUTTONS_CHANGED = 9541;

// To the panel: the macro editor saved a macro (WM_MACROLIST_CHANGED, 9537,
// defined with the editor); the list is read again.

} // namespace q5
