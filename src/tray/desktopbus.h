#pragma once

#include <QString>

// The session-bus names our desktop helpers and the tray program share: the
// KWin script calls the tray at kTray*, the GNOME Shell extension publishes
// kFocus*. The helpers in share/ spell the same names; a test reads them
// there.
namespace q5::desktopbus {

inline const QString kTrayService = QStringLiteral("org.q5mouse.GamingConfig.Tray");
inline const QString kTrayPath = QStringLiteral("/ActiveWindow");
inline const QString kTrayInterface = QStringLiteral("org.q5mouse.GamingConfig.ActiveWindow");
// Activated(windowClass: s, pid: s): the pid as text, as a script's numbers
// reach the bus as doubles.
inline const QString kTrayMethod = QStringLiteral("Activated");
// The name the script is loaded under, so a second start replaces it.
inline const QString kKWinScriptName = QStringLiteral("q5mouse-activewindow");
// Beside the programs, in the program folder.
inline const QString kKWinScriptFile = QStringLiteral("kwin/q5mouse-activewindow.js");

inline const QString kFocusService = QStringLiteral("org.q5mouse.GamingConfig.FocusReport");
inline const QString kFocusPath = QStringLiteral("/org/q5mouse/GamingConfig/FocusReport");
inline const QString kFocusInterface = QStringLiteral("org.q5mouse.GamingConfig.FocusReport");
// FocusChanged(windowClass: s, pid: u), and Current() -> (s, u).
inline const QString kFocusSignal = QStringLiteral("FocusChanged");
inline const QString kFocusCurrent = QStringLiteral("Current");
// The extension for GNOME Shell 45 and later, and the one for 43 and 44,
// which load extensions in another module form.
inline const QString kExtensionUuid = QStringLiteral("focus-report@q5mouse.org");
inline const QString kLegacyExtensionUuid = QStringLiteral("focus-report-legacy@q5mouse.org");

inline const QString kKWinService = QStringLiteral("org.kde.KWin");
inline const QString kKWinScriptingPath = QStringLiteral("/Scripting");
inline const QString kKWinScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
inline const QString kKWinScriptInterface = QStringLiteral("org.kde.kwin.Script");

} // namespace q5::desktopbus
