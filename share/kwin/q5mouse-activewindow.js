// Loaded into KWin by the gaming mouse's tray program: tells it the class and
// process id of each window that becomes active, so the mouse's profile can
// follow the program in front. KWin 6 names the signal windowActivated and
// the window activeWindow; KWin 5 clientActivated and activeClient.
function report(window) {
    var windowClass = window ? String(window.resourceClass) : "";
    var pid = window ? String(window.pid) : "0";
    callDBus("org.q5mouse.GamingConfig.Tray", "/ActiveWindow", "org.q5mouse.GamingConfig.ActiveWindow",
             "Activated", windowClass, pid);
}

if (workspace.windowActivated)
    workspace.windowActivated.connect(report);
else
    workspace.clientActivated.connect(report);
report(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
