#include "desktop/x11windowlist.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcWindowList, "q5.platform.windowlist", QtInfoMsg)

namespace q5::platform {

namespace {

// A list far longer than any desktop's; a property claiming more is cut.
constexpr std::uint32_t kMaxWindows = 4096;
// Titles and classes beyond this are cut: they only label a row.
constexpr std::uint32_t kMaxTextLongs = 256;

struct FreeReply
{
    void operator()(void* p) const { std::free(p); }
};
using Reply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

struct Connection
{
    xcb_connection_t* c = nullptr;
    ~Connection() { xcb_disconnect(c); }
};

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_get_property_cookie_t Ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                              std::uint32_t longs)
{
    return xcb_get_property(c, 0, window, property, type, 0, longs);
}

Reply Answer(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    return Reply(xcb_get_property_reply(c, cookie, nullptr));
}

QByteArray Bytes(const Reply& reply, xcb_atom_t type)
{
    if (!reply || reply->format != 8 || reply->type != type)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Instance and class, each ended by a NUL.
QStringList Classes(const QByteArray& data)
{
    QStringList classes;
    for (const QByteArray& part : data.split('\0')) {
        const QString name = QString::fromLatin1(part);
        if (!name.isEmpty() && !classes.contains(name))
            classes.append(name);
    }
    return classes;
}

} // namespace

std::optional<std::vector<ScreenWindow>> X11WindowList::Windows()
{
    int screenNumber = 0;
    Connection x{xcb_connect(nullptr, &screenNumber)};
    if (xcb_connection_has_error(x.c)) {
        qCInfo(lcWindowList) << "no X display: no windows to list";
        return std::nullopt;
    }
    xcb_connection_t* c = x.c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return std::nullopt;
    const xcb_atom_t clientList = InternAtom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = InternAtom(c, "_NET_WM_PID");
    const xcb_atom_t netName = InternAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = InternAtom(c, "UTF8_STRING");

    const Reply list = Answer(c, Ask(c, it.data->root, clientList, XCB_ATOM_WINDOW, kMaxWindows));
    if (!list || list->type != XCB_ATOM_WINDOW || list->format != 32) {
        qCInfo(lcWindowList) << "the window manager keeps no _NET_CLIENT_LIST: no windows to list";
        return std::nullopt;
    }
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;

    struct Asked
    {
        xcb_window_t id;
        xcb_get_property_cookie_t netName, name, classes, pid;
    };
    // Every question first, then the answers: one round trip for the list.
    std::vector<Asked> asked;
    asked.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        asked.push_back({ids[i], Ask(c, ids[i], netName, utf8, kMaxTextLongs),
                         Ask(c, ids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kMaxTextLongs),
                         Ask(c, ids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMaxTextLongs),
                         Ask(c, ids[i], pidAtom, XCB_ATOM_CARDINAL, 1)});

    const qint64 ownPid = QCoreApplication::applicationPid();
    std::vector<ScreenWindow> windows;
    for (const Asked& a : asked) {
        // A window closed meanwhile answers nothing and is left out.
        const Reply netNameReply = Answer(c, a.netName);
        const Reply nameReply = Answer(c, a.name);
        const Reply classReply = Answer(c, a.classes);
        const Reply pidReply = Answer(c, a.pid);
        if (!netNameReply && !nameReply && !classReply && !pidReply)
            continue;
        ScreenWindow window;
        if (pidReply && pidReply->type == XCB_ATOM_CARDINAL && pidReply->format == 32 &&
            xcb_get_property_value_length(pidReply.get()) >= 4)
            window.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pidReply.get()));
        if (window.pid == ownPid)
            continue;
        window.title = QString::fromUtf8(Bytes(netNameReply, utf8));
        if (window.title.isEmpty() && nameReply && nameReply->format == 8)
            window.title =
                QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(nameReply.get())),
                                    xcb_get_property_value_length(nameReply.get()));
        if (window.pid > 0)
            window.facts = ProcessFacts::OfProcess(window.pid);
        window.facts.windowClasses = Classes(Bytes(classReply, XCB_ATOM_STRING));
        windows.push_back(std::move(window));
    }
    return windows;
}

std::unique_ptr<WindowList> MakeWindowList()
{
    // Wayland compositors give their window lists to no other program; on
    // such a desktop DISPLAY names XWayland, where games under Wine and
    // Proton show their windows.
    return std::make_unique<X11WindowList>();
}

} // namespace q5::platform
