// q5-gaming-config: the configuration program of the gaming mouse.
#include "mainwindow/app.h"
#include "platform/termination.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Pop-ups are placed at absolute screen positions and the windows move
    // themselves, which only X11 allows; a Wayland desktop runs us on
    // XWayland. A platform the user chose is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("q5-gaming-config"));
    q5::platform::QuitOnTerminationSignals();

    q5::CVELKORConfigApp app;
    return app.InitInstance();
}
