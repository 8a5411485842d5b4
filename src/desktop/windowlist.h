#pragma once

#include "public/processfacts.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace q5::platform {

// A top-level window on screen: its title and what tells its program apart
// (the process's facts and the window's class).
struct ScreenWindow
{
    QString title;
    qint64 pid = 0; // 0 when the window does not say
    ProcessFacts facts;
};

// The windows on screen now, for the user to pick the program to link.
class WindowList
{
public:
    virtual ~WindowList() = default;
    // The top-level windows the desktop lists, the program's own left out;
    // nullopt when the desktop gives no list to other programs (no X
    // display, or no window manager that keeps one).
    virtual std::optional<std::vector<ScreenWindow>> Windows() = 0;
};

// The list of the session the program runs in.
std::unique_ptr<WindowList> MakeWindowList();

} // namespace q5::platform
