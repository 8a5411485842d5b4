// The kernel key of each HID usage, checked against the key tables the
// program records and stores keys with.
#include "macros/hidkeys.h"
#include "macros/keytables.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <map>

using namespace q5;

TEST(HidKeys, EveryKeyTheProgramCanStoreReachesTheDesktop)
{
    std::map<std::uint16_t, std::uint8_t> usageOfKey;
    int stored = 0;
    for (int number = 0; number < 0x100; ++number) {
        const std::uint8_t vk = KeyNumberToVk(static_cast<std::uint8_t>(number));
        const std::optional<std::uint8_t> usage = vk ? VkToHidUsage(vk) : std::nullopt;
        if (!usage)
            continue;
        ++stored;
        const std::optional<std::uint16_t> key = HidUsageToEvdevKey(*usage);
        ASSERT_TRUE(key.has_value()) << "key number " << number << ", HID usage " << int(*usage);
        // Two usages on one kernel key would make two keys of the program one.
        const auto [it, fresh] = usageOfKey.emplace(*key, *usage);
        EXPECT_TRUE(fresh || it->second == *usage)
            << "usages " << int(it->second) << " and " << int(*usage) << " both give key " << *key;
    }
    EXPECT_GT(stored, 90);
}

TEST(HidKeys, VirtualKeysArriveAsTheKernelKeysOfTheSameName)
{
    struct Row
    {
        std::uint8_t vk;
        std::uint16_t key;
    };
    const Row rows[] = {
        {0x41, KEY_A},         {0x5A, KEY_Z},         {0x30, KEY_0},         {0x39, KEY_9},
        {0x0D, KEY_ENTER},     {0x1B, KEY_ESC},       {0x20, KEY_SPACE},     {0x08, KEY_BACKSPACE},
        {0x09, KEY_TAB},       {0x70, KEY_F1},        {0x7B, KEY_F12},       {0x26, KEY_UP},
        {0x25, KEY_LEFT},      {0x2E, KEY_DELETE},    {0x60, KEY_KP0},       {0x6B, KEY_KPPLUS},
        {0xA0, KEY_LEFTSHIFT}, {0xA3, KEY_RIGHTCTRL}, {0xBA, KEY_SEMICOLON}, {0xC0, KEY_GRAVE},
    };
    for (const Row& row : rows) {
        const std::optional<std::uint8_t> usage = VkToHidUsage(row.vk);
        ASSERT_TRUE(usage.has_value()) << "virtual key " << int(row.vk);
        EXPECT_EQ(HidUsageToEvdevKey(*usage), row.key) << "virtual key " << int(row.vk);
    }
    EXPECT_FALSE(HidUsageToEvdevKey(0x00).has_value());
    EXPECT_FALSE(HidUsageToEvdevKey(0x03).has_value());
}
