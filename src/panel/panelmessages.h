#pragma once

#include "macros/editor/macroeditmessages.h"
#include "platform/windowmessage.h"

#include <cstdint>

// What the settings panel tells the main window.

namespace q5 {

// A slide has ended: lParam kPanelSlidIn or kPanelSlidOut, wParam 0.
inline constexpr std::uint32_t WM_PANEL_SLID = 1280;
inline constexpr platform::LParam kPanelSlidIn = 1281;
inline constexpr platform::LParam kPanelSlidOut = 1282;

// A macro of the panel's list was picked: wParam its position in the list.
// The list box reports a press to the panel under the same number; that is
// safe because the list's reports go to the panel and this one goes to the
// main window, which owns no list box.
inline constexpr std::uint32_t WM_MACRO_PICKED = 13314;

// To the panel: the macro editor saved a macro (WM_MACROLIST_CHANGED, 9537,
// defined with the editor); the list is read again.

} // namespace q5
