#pragma once

namespace q5 {

// Gives the program's windows its icon, once. Decoding the icon takes about
// as long as the rest of the main window's first frame, so the main window
// sets it just after that frame; a window that shows before the main window
// (a fatal error, the missing mouse) sets it first.
void UseProgramIcon();

} // namespace q5
