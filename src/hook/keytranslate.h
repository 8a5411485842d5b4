#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kbhook {

// A Windows virtual-key code and whether Windows marks the key as extended
// (its scan code carries the E0 prefix).
struct VirtualKey
{
    std::uint8_t code = 0;
    bool extended = false;

    friend bool operator==(const VirtualKey&, const VirtualKey&) = default;
};

// The virtual-key code a low-level keyboard hook would report for an X key.
// `keysym` is the key's symbol in the first group at the first level (what the
// key types with no modifier held, 0 when unbound); `keyName` is its XKB
// key name such as "AC01", empty when the server has no names. Keys Windows
// has no code for give nothing.
std::optional<VirtualKey> TranslateKey(unsigned long keysym, std::string_view keyName);

} // namespace kbhook
