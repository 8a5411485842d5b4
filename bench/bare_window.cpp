// bare_window WIDTH HEIGHT
// The yardstick of the start-up benchmark: a frameless Qt window of the
// given size with nothing in it, titled "q5_bare_window". It links Qt only,
// so what it costs to map is what any Qt Widgets program pays before it
// does anything of its own. Ends on SIGTERM.
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The same platform choice as the program, so both pay for the same plugin.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 0;
    const int height = argc > 2 ? std::atoi(argv[2]) : 0;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("q5_bare_window"));
    window.resize(width > 0 ? width : 640, height > 0 ? height : 480);
    window.show();
    return application.exec();
}
