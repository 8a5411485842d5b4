#pragma once

#include "mainwindow/velkorconfigdlg.h"

#include <QString>

#include <functional>

namespace q5 {

// What the application object is given; tests put their own in.
struct AppServices
{
    // The single-instance guard's name; empty: the program's own.
    QString instanceName;
    // Given to the main window. A window without a pointer-settings writer
    // gets the desktop's, following the program's own double-click interval.
    MainWindowServices window;
    // Runs the initialised main window until it ends; empty: modally. Tests
    // drive the window from here.
    std::function<void(CVELKORConfigDlg&)> runMainWindow;
    // Tells the user why the program cannot run at all, when not even the
    // skinned message box can be drawn; empty: a plain message box.
    std::function<void(const QString&)> showFatalError;
};

// The program: one instance at a time, the main window run modally, and the
// order of what happens before it is usable and after it closes.
class CVELKORConfigApp
{
public:
    static constexpr int kExitDamagedSkin = 3;

    explicit CVELKORConfigApp(AppServices services = {});

    // The whole run; returns the exit code. A second instance ends at once
    // without showing anything; without a connected mouse the main window is
    // never shown. A damaged main skin is named in a plain message and the
    // run ends with kExitDamagedSkin. Needs the QApplication.
    int InitInstance();

private:
    AppServices m_services;
};

} // namespace q5
