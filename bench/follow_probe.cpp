// follow_probe: how fast the tray program follows the program in front.
// It stands in for the device host (it publishes the host's title and notes
// when each apply request arrives) and for two programs: window A carries
// this probe's own process id, so its program is this executable, which the
// caller links to a profile; window B carries the caller's process id, an
// unlinked program. Each round makes A and then B the active window the way
// a window manager does, and times the root property change to the host's
// request. Prints the median and the worst time beyond the debounce.
//
// Usage: follow_probe ROUNDS DEBOUNCE_MS
#include "platform/busaddresses.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

class HostStandIn : public QObject
{
public:
    qint64 lastRequestNs = -1;
    QElapsedTimer* clock = nullptr;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != q5::platform::WindowMessageEvent::EventType())
            return QObject::event(e);
        if (static_cast<q5::platform::WindowMessageEvent*>(e)->message() == q5::platform::bus::kApplyRequest)
            lastRequestNs = clock->nsecsElapsed();
        return true;
    }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r->atom;
    std::free(r);
    return atom;
}

xcb_window_t Window(xcb_connection_t* c, xcb_screen_t* s, xcb_atom_t pidAtom, std::uint32_t pid)
{
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, w);
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int debounceMs = argc > 2 ? std::atoi(argv[2]) : 300;

    QElapsedTimer clock;
    clock.start();
    HostStandIn host;
    host.clock = &clock;
    q5::platform::BusEndpoint endpoint(q5::platform::bus::DeviceHostTitle(), &host);
    if (!endpoint.isPublished()) {
        std::fprintf(stderr, "follow_probe: the device host's title is taken\n");
        return 1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "follow_probe: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_window_t linked = Window(c, screen, pidAtom, std::uint32_t(getpid()));
    const xcb_window_t unlinked = Window(c, screen, pidAtom, std::uint32_t(getppid()));
    xcb_flush(c);

    std::vector<double> beyondMs;
    for (int i = 0; i < rounds * 2; ++i) {
        const xcb_window_t window = i % 2 == 0 ? linked : unlinked;
        host.lastRequestNs = -1;
        const qint64 start = clock.nsecsElapsed();
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, active, XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(c);
        QDeadlineTimer deadline(5000);
        while (host.lastRequestNs < 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (host.lastRequestNs < 0) {
            std::fprintf(stderr, "follow_probe: no request within 5 s in round %d\n", i);
            return 1;
        }
        beyondMs.push_back(double(host.lastRequestNs - start) / 1e6 - debounceMs);
    }
    xcb_disconnect(c);
    const double first = beyondMs.front();
    std::sort(beyondMs.begin(), beyondMs.end());
    std::printf("switches: %zu\nbeyond the debounce: median %.2f ms, 90th percentile %.2f ms, worst %.2f ms, "
                "best %.2f ms (the first switch: %.2f ms)\n",
                beyondMs.size(), beyondMs[beyondMs.size() / 2], beyondMs[beyondMs.size() * 9 / 10],
                beyondMs.back(), beyondMs.front(), first);
    return 0;
}
