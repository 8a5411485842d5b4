// q5-gaming-config: the configuration program of the gaming mouse.
#include "mainwindow/app.h"
#include "skin/skinfonts.h"

#include "q5version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHelp =
    "Usage: q5-gaming-config [OPTION]...\n"
    "Set up the buttons, sensor, LED and macros of the Q5 gaming mouse.\n"
    "\n"
    "Gives each of the mouse's ten buttons a function, a key, a macro or a program\n"
    "to start, keeps the set-ups as profiles of five groups each, and hands the\n"
    "saved profile to the mouse through its device host. Only one copy runs at a\n"
    "time; starting another one ends at once.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and end\n"
    "  -v, --version  print the version and end\n"
    "The options of the Qt toolkit (-platform, -display, -style ...) apply too.\n"
    "\n"
    "Environment:\n"
    "  XDG_CONFIG_HOME   the profiles and macros are kept in\n"
    "                    $XDG_CONFIG_HOME/Q5/Gaming Mouse/ (default ~/.config)\n"
    "  XDG_RUNTIME_DIR   where the program meets the device host and the tray\n"
    "  QT_LOGGING_RULES  \"q5.*.debug=true\" logs what the program does\n"
    "\n"
    "Signals:\n"
    "  SIGTERM and SIGINT end the program at once without saving, as the\n"
    "  close request of another program does (q5ctl close).\n"
    "\n"
    "Exit status:\n"
    "  0 when the program ended normally, 1 when the display went away.\n"
    "\n"
    "See also: q5ctl(1).\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("q5-gaming-config %s\n", Q5_VERSION);
            return 0;
        }
    }

    // Pop-ups are placed at absolute screen positions and the windows move
    // themselves, which only X11 allows; a Wayland desktop runs us on
    // XWayland. A platform the user chose is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // The font configuration is read meanwhile, on a thread of its own.
    q5::PreloadSkinFonts();
    QApplication application(argc, argv);
    const q5::SkinFontPreloadWithApplication fontList;
    QApplication::setApplicationName(QStringLiteral("q5-gaming-config"));
    QApplication::setApplicationVersion(QStringLiteral(Q5_VERSION));

    q5::CVELKORConfigApp app;
    return app.InitInstance();
}
