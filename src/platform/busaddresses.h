#pragma once

#include "platform/windowmessage.h"

#include <QString>

#include <cstdint>

// The titles our programs publish on the window bus and the messages they
// post each other. Other programs (the device host, the tray program, q5ctl,
// scripts) rely on these values, so they live here once; docs/window-bus.md
// lists the same for programs written in other languages.
//
// The key hook's reports (1034 keys, 5121 mouse buttons) never travel on the
// bus: the hook library runs inside the program that loads it and calls back
// into it, so they live with the library's other entry points in hookapi.h,
// which the library includes without Qt.

namespace q5::platform::bus {

// The configuration program's main window.
inline QString MainWindowTitle()
{
    return QStringLiteral("Q5_Gaming_Config");
}
// The loading window, while it waits for the device host.
inline QString LoadingTitle()
{
    return QStringLiteral("DLGLoading");
}
inline QString DeviceHostTitle()
{
    return QStringLiteral("VELKOR_R7_GamingMouseHid");
}
inline QString TrayTitle()
{
    return QStringLiteral("Velkor_r7_GamingMouseTrayIcon");
}
// q5ctl, while it waits for the main window's answer about unsaved changes.
inline QString CtlTitle()
{
    return QStringLiteral("Q5_Gaming_Ctl");
}

// Another program to the main window: close as Cancel, save nothing.
inline constexpr std::uint32_t kCloseAsCancel = 1245;
// To the device host: the current profile is saved, take it over.
inline constexpr std::uint32_t kApplyRequest = 1246;
// Another program to the main window: wParam 1..5 becomes the current group.
inline constexpr std::uint32_t kSwitchGroup = 1249;
// The device host to the loading window: done. The loading window to the
// device host with wParam kAcknowledge: the answer arrived.
inline constexpr std::uint32_t kDeviceDone = 2026;
inline constexpr WParam kAcknowledge = 3;
// To the main window: the management file names another current profile now, load it.
// The profile menu posts it in-process, the tray program and q5ctl on the bus.
inline constexpr std::uint32_t kProfileSelected = 13332;
// The tray program or q5ctl to the main window: are there unsaved changes?
// The answer is kUnsavedState to the tray program (wParam kAnswerToTray) or
// to q5ctl's title (wParam kAnswerToCtl).
inline constexpr std::uint32_t kQueryUnsaved = 13333;
inline constexpr WParam kAnswerToTray = 0;
inline constexpr WParam kAnswerToCtl = 1;
// The main window to the tray program: wParam 1 the working settings differ
// from the saved ones, 0 they do not (any more). After answering 1 to the
// tray program the main window posts 0 once the changes are applied or the
// window closes.
inline constexpr std::uint32_t kUnsavedState = 13334;
// A second start of the program (which is how the tray program's Open
// reaches it) to the main window: come back, restored if minimised, raised
// and given the focus.
inline constexpr std::uint32_t kShowWindow = 13335;
// q5ctl or the tray program to the device host: the mouse choices in
// mousehost.ini changed (which mouse, its resolution), read them again.
inline constexpr std::uint32_t kHostSettingsChanged = 13340;
// q5ctl to the device host: the next button pressed on the mouse becomes
// button wParam (1..8) of that mouse.
inline constexpr std::uint32_t kLearnButton = 13341;
// The generic request to close, which the tray program takes.
inline constexpr std::uint32_t kClose = 0x0010;

} // namespace q5::platform::bus
