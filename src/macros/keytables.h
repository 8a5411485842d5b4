#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The program's own one-byte key numbers, their display names, and the
// translations to Windows virtual-key codes and USB HID keyboard usages.
// Every lookup scans its whole table and keeps the last matching row.

namespace q5 {

inline constexpr std::uint8_t kKeyMouseLeft = 0xF0;
inline constexpr std::uint8_t kKeyMouseRight = 0xF1;
inline constexpr std::uint8_t kKeyMouseMiddle = 0xF2;
inline constexpr std::uint8_t kKeyDelay = 0xFF;

// The display name; empty for a number without one.
QString KeyNameOf(std::uint8_t keyNumber);
// 0 when the key number has no row.
std::uint8_t KeyNumberToVk(std::uint8_t keyNumber);
// 0 when the code has no row.
std::uint8_t VkToKeyNumber(std::uint8_t vk);
std::optional<std::uint8_t> VkToHidUsage(std::uint8_t vk);
std::optional<std::uint8_t> HidUsageToVk(std::uint8_t usage);

} // namespace q5
