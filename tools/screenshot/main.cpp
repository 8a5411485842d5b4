// screenshot FILE.png [WINDOW-TITLE...]
// Saves what the X server shows: the whole screen, or the smallest rectangle
// that holds every top-level window with those exact titles (the main window
// with its settings panel out, say). Used by run.sh on a machine without a
// display and by the README's screenshot commands.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// The first window below `w` whose name is `title`, or 0.
Window FindByTitle(Display* display, Window w, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return w;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindByTitle(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot FILE.png [WINDOW-TITLE...]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screenshot: no screen\n");
        return 1;
    }
    QRect area;
    if (argc >= 3) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "screenshot: cannot open the display\n");
            return 1;
        }
        for (int i = 2; i < argc; ++i) {
            const Window found = FindByTitle(display, DefaultRootWindow(display), argv[i]);
            XWindowAttributes attributes{};
            Window child = 0;
            int x = 0, y = 0;
            if (!found || !XGetWindowAttributes(display, found, &attributes) ||
                !XTranslateCoordinates(display, found, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
                std::fprintf(stderr, "screenshot: no window titled \"%s\"\n", argv[i]);
                XCloseDisplay(display);
                return 1;
            }
            area |= QRect(x, y, attributes.width, attributes.height);
        }
        XCloseDisplay(display);
    }
    const QPixmap shot = area.isNull()
                             ? screen->grabWindow(0)
                             : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screenshot: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
