#pragma once

#include "public/mousesettings.h"

#include <QString>

#include <functional>
#include <memory>

namespace q5::platform {

enum class PointerDesktop
{
    // GSettings: GNOME, and every other desktop, where the writer logs that
    // it finds no GNOME schema and leaves the pointer alone.
    Gnome,
    Kde,
};

// XDG_CURRENT_DESKTOP is a colon-separated list ("KDE", "ubuntu:GNOME").
PointerDesktop PointerDesktopOf(const QString& currentDesktop);

// The one place that picks the writer for the session the program runs in.
// `ownDoubleClickInterval` receives the immediate double-click time too.
std::unique_ptr<PointerSettingsWriter>
MakeDesktopPointerSettingsWriter(std::function<void(int)> ownDoubleClickInterval);

} // namespace q5::platform
