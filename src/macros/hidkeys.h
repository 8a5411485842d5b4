#pragma once

#include <cstdint>
#include <optional>

// The kernel's key code (linux/input-event-codes.h) of a USB HID keyboard
// usage, as the kernel's own HID driver maps a keyboard's report. The device
// host sends single keys and macro keys with it, so a key chosen in the
// program arrives on the desktop as the key the user pressed.

namespace q5 {

// Nothing for a usage no keyboard key carries (0, the error usages, and
// usages the kernel leaves unmapped).
std::optional<std::uint16_t> HidUsageToEvdevKey(std::uint8_t usage);

} // namespace q5
