// The single-key capture through the real key-hook library: keys typed with
// XTest on a private X server reach the capture's window as hook reports and
// the dialog shows their names. The program's windows stay offscreen; only
// the hook library talks to the server.
#include "keycapture/keycapture.h"
#include "keycapture/singlekey.h"

#include "gui/guitest.h"
#include "platform/platformtest.h"
#include "skin/skinwindow.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace q5;
using platform::LParam;
using platform::WParam;
using q5::test::ReceivedMessage;
using q5::test::RunXdotool;
using q5::test::WaitFor;

namespace {

const QString kLibrary = QStringLiteral(Q5_BIN_DIR "/" Q5_HOOK_LIBRARY_NAME);

// The main window's part: records every hook report and hands key reports
// to its capture.
class CaptureOwner : public test::KeyCaptureOwner
{
public:
    bool Has(std::uint32_t message, WParam wParam, LParam lParam) const
    {
        return std::find(received.begin(), received.end(), ReceivedMessage{message, wParam, lParam}) !=
               received.end();
    }
    bool HasKey(WParam vk, LParam flags) const { return Has(WM_KEYHOOK_REPORT, vk, flags); }
    bool HasAnyKey(WParam vk) const
    {
        return std::any_of(received.begin(), received.end(), [vk](const ReceivedMessage& m) {
            return m.message == WM_KEYHOOK_REPORT && m.wParam == vk;
        });
    }
};

class SingleKeyX11Test : public test::ScopedBuiltSkinTest
{
protected:
    // Nothing here should use the runtime folder; if Qt does, not the real one.
    q5::test::ScopedRuntimeDir m_runtime;

    void SetUp() override
    {
        ScopedBuiltSkinTest::SetUp();
        ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
        m_display.emplace(m_server.display());
        ASSERT_TRUE(QFileInfo::exists(kLibrary))
            << kLibrary.toStdString() << " is missing; build the KBHook target first";
    }

    q5::test::XvfbServer m_server;
    std::optional<q5::test::ScopedDisplay> m_display;
};

TEST_F(SingleKeyX11Test, TypedKeysAreShownByTheRunningDialog)
{
    CaptureOwner owner;
    HookLibrary hook(kLibrary);
    ASSERT_TRUE(hook.isLoaded()) << hook.errorString().toStdString();

    // As the main window does around the dialog.
    owner.capture.Reset();
    ASSERT_TRUE(hook.InstallHook(&owner));
    ASSERT_TRUE(hook.EnableHook(true));
    CSingleKey dialog;
    dialog.show();

    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("a")}));
    ASSERT_TRUE(WaitFor([&] { return owner.HasKey(0x41, 0) && owner.HasKey(0x41, kKeyReportReleased); }));
    ASSERT_TRUE(WaitFor([&] { return dialog.KeyName() == QStringLiteral("A"); }));
    EXPECT_EQ(owner.capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x04));

    // Keypad Enter comes with the extended flag and has a name of its own.
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("KP_Enter")}));
    ASSERT_TRUE(WaitFor([&] { return owner.HasKey(0x0D, kKeyReportExtended | kKeyReportReleased); }));
    ASSERT_TRUE(WaitFor([&] { return dialog.KeyName() == QStringLiteral("Num Enter"); }));
    EXPECT_TRUE(owner.HasKey(0x0D, kKeyReportExtended));
    EXPECT_EQ(owner.capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x28));

    EXPECT_TRUE(hook.RemoveHook());
    EXPECT_TRUE(hook.EnableHook(false));
}

TEST_F(SingleKeyX11Test, DisabledOrRemovedHooksReportNothing)
{
    CaptureOwner owner;
    CaptureOwner other;
    HookLibrary hook(kLibrary);
    ASSERT_TRUE(hook.isLoaded()) << hook.errorString().toStdString();
    ASSERT_TRUE(hook.InstallHook(&owner));

    // Installed but disabled, as at start-up: "b" goes nowhere. The library
    // handles keys in order, so once "c" has arrived "b" had its chance.
    ASSERT_TRUE(hook.EnableHook(false));
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("b")}));
    ASSERT_TRUE(hook.EnableHook(true));
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("c")}));
    ASSERT_TRUE(WaitFor([&] { return owner.HasKey(0x43, kKeyReportReleased); }));
    EXPECT_FALSE(owner.HasAnyKey(0x42));

    // Removed, then given to another window: only that one hears "d".
    ASSERT_TRUE(hook.RemoveHook());
    ASSERT_TRUE(hook.InstallHook(&other));
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("d")}));
    ASSERT_TRUE(WaitFor([&] { return other.HasKey(0x44, kKeyReportReleased); }));
    EXPECT_FALSE(owner.HasAnyKey(0x44));
    EXPECT_FALSE(other.HasAnyKey(0x43));
}

TEST_F(SingleKeyX11Test, AWindowDestroyedWhileHookedGetsNothingMore)
{
    CaptureOwner owner;
    HookLibrary hook(kLibrary);
    ASSERT_TRUE(hook.isLoaded()) << hook.errorString().toStdString();

    auto doomed = std::make_unique<CaptureOwner>();
    ASSERT_TRUE(hook.InstallHook(doomed.get()));
    ASSERT_TRUE(hook.EnableHook(true));
    doomed.reset();
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("e")}));

    ASSERT_TRUE(hook.InstallHook(&owner));
    ASSERT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("f")}));
    ASSERT_TRUE(WaitFor([&] { return owner.HasKey(0x46, kKeyReportReleased); }));
    EXPECT_FALSE(owner.HasAnyKey(0x45));
}

TEST_F(SingleKeyX11Test, MouseButtonsReachTheMouseHooksWindow)
{
    CaptureOwner keys;
    CaptureOwner mouse;
    HookLibrary hook(kLibrary);
    ASSERT_TRUE(hook.isLoaded()) << hook.errorString().toStdString();
    ASSERT_TRUE(hook.InstallHook(&keys));
    ASSERT_TRUE(hook.InstallMouseHook(&mouse));
    ASSERT_TRUE(hook.EnableHook(true));

    ASSERT_TRUE(RunXdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(WaitFor([&] { return mouse.Has(WM_MOUSEHOOK_REPORT, 0x205, 0); }));
    EXPECT_TRUE(mouse.Has(WM_MOUSEHOOK_REPORT, 0x204, 0));
    EXPECT_TRUE(keys.received.empty());
    // Left to the destructor: both hooks are removed before the windows go.
}

} // namespace
