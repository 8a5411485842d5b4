#pragma once

#include <cstdint>

namespace q5 {

// Posted by the macro editor to its parent (the settings panel) after it saved
// a macro: the list of macros changed and is read again. wParam and lParam
// are 0.
inline constexpr std::uint32_t WM_MACROLIST_CHANGED = 0x2541; // 9537

} // namespace q5
