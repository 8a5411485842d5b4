#pragma once

#include "desktop/windowlist.h"

namespace q5::platform {

// The windows an EWMH window manager lists in the root window's
// _NET_CLIENT_LIST, with each one's _NET_WM_NAME (or WM_NAME), WM_CLASS and
// _NET_WM_PID, on the display DISPLAY names. On a Wayland desktop these are
// the XWayland windows only. A connection of its own per listing: the list
// is asked for rarely, and the program's own connection belongs to Qt.
class X11WindowList final : public WindowList
{
public:
    std::optional<std::vector<ScreenWindow>> Windows() override;
};

} // namespace q5::platform
