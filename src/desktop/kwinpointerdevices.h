#pragma once

#include <optional>

namespace q5::platform {

// Plasma's Wayland session: KWin owns the mice there and no longer reads
// kcminputrc's [Mouse] group. Its pointer devices take the speed and the
// acceleration profile over the session bus, as Plasma's own mouse settings
// hand them over, and KWin keeps them in its per-device groups of
// kcminputrc.
class KWinPointerDevices
{
public:
    // The contract with KWin.
    static constexpr const char* kService = "org.kde.KWin";
    static constexpr const char* kManagerPath = "/org/kde/KWin/InputDevice";
    static constexpr const char* kManagerInterface = "org.kde.KWin.InputDeviceManager";
    static constexpr const char* kDeviceInterface = "org.kde.KWin.InputDevice";

    // Gives each device KWin lists as a pointer, touchpads left alone, the
    // values that are set. Returns how many devices took them; nullopt when
    // KWin lists no devices (a Plasma X11 session, or KWin not running),
    // where the files are what counts.
    static std::optional<int> Apply(std::optional<double> speed, std::optional<bool> flat);
};

} // namespace q5::platform
