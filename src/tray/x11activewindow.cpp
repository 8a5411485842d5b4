#include "tray/x11activewindow.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcActiveWindow, "q5.tray.activewindow", QtWarningMsg)

namespace q5 {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The first 32-bit value of a property of the given type.
std::optional<std::uint32_t> Card32Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type)
{
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<std::uint32_t> value;
    if (reply && reply->format == 32 && reply->type == type && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// WM_CLASS: instance and class, each ended by a NUL. Wine names a game's
// windows "game.exe", Proton's Steam runtime "steam_app_N".
QStringList WindowClasses(xcb_connection_t* c, xcb_window_t window)
{
    const auto cookie = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QStringList classes;
    if (reply && reply->format == 8 && reply->type == XCB_ATOM_STRING) {
        const QByteArray data(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        for (const QByteArray& part : data.split('\0')) {
            if (!part.isEmpty() && !classes.contains(QString::fromLatin1(part)))
                classes.append(QString::fromLatin1(part));
        }
    }
    std::free(reply);
    return classes;
}

} // namespace

struct X11ActiveWindowSource::Connection
{
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t pid = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        notifier.reset();
        if (c)
            xcb_disconnect(c);
    }
};

X11ActiveWindowSource::X11ActiveWindowSource(QObject* parent) : ActiveProgramSource(parent) {}

X11ActiveWindowSource::~X11ActiveWindowSource() = default;

bool X11ActiveWindowSource::Start()
{
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x->c))
        return Refuse(QStringLiteral("no X display to watch"));
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return Refuse(QStringLiteral("the X display has no screen %1").arg(screenNumber));
    x->root = it.data->root;
    x->activeWindow = InternAtom(x->c, "_NET_ACTIVE_WINDOW");
    x->pid = InternAtom(x->c, "_NET_WM_PID");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x->c, x->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x->c);
    x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x->c), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, &X11ActiveWindowSource::ReadEvents);
    m_x = std::move(x);
    Refresh();
    return true;
}

void X11ActiveWindowSource::ReadEvents()
{
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->c)) {
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed = changed || (property->window == m_x->root && property->atom == m_x->activeWindow);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_x->c)) {
        // The server went away (the session ends); nothing more will come.
        qCWarning(lcActiveWindow) << "the X connection was lost";
        m_x->notifier->setEnabled(false);
        return;
    }
    if (changed)
        Refresh();
}

void X11ActiveWindowSource::Refresh()
{
    ProcessFacts program;
    const auto window = Card32Property(m_x->c, m_x->root, m_x->activeWindow, XCB_ATOM_WINDOW);
    if (window && *window != XCB_WINDOW_NONE) {
        if (const auto pid = Card32Property(m_x->c, *window, m_x->pid, XCB_ATOM_CARDINAL)) {
            program = ProcessFacts::OfProcess(*pid);
            // Without /proc no program can be told, and no profile follows
            // one: said once, not at every change of the window in front.
            if (program.executable.isEmpty() && !m_procWarned &&
                ExecutableOf(QCoreApplication::applicationPid()).isEmpty()) {
                m_procWarned = true;
                qCWarning(lcActiveWindow) << "/proc cannot be read: the program in front cannot be told, so "
                                             "no profile follows it";
            }
        }
        // A class rule still works for a window without _NET_WM_PID.
        program.windowClasses = WindowClasses(m_x->c, *window);
    }
    Announce(program, "X11");
}

QString X11ActiveWindowSource::ExecutableOf(qint64 pid)
{
    return ProcessFacts::OfProcess(pid).executable;
}

} // namespace q5
