#include "tray/wlrtoplevelsource.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

namespace q5 {

namespace {

// The newest manager version whose events this client handles.
constexpr uint32_t kManagerVersion = 3;

// One window as the compositor last described it. A handle's events come in
// a batch ended by `done`; only then do they hold.
struct Toplevel
{
    WlrToplevelSource::Connection* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    QString appId;
    QString pendingAppId;
    bool activated = false;
    bool pendingActivated = false;
};

} // namespace

struct WlrToplevelSource::Connection
{
    WlrToplevelSource* source = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels;
    std::unique_ptr<QSocketNotifier> notifier;
    bool changed = false;

    ~Connection()
    {
        notifier.reset();
        for (const auto& t : toplevels)
            zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // The app id of the activated window; empty when none is.
    QString ActiveAppId() const
    {
        for (const auto& t : toplevels) {
            if (t->activated)
                return t->appId;
        }
        return {};
    }

    void Remove(Toplevel* gone)
    {
        const auto it = std::find_if(toplevels.begin(), toplevels.end(),
                                     [gone](const auto& t) { return t.get() == gone; });
        if (it == toplevels.end())
            return;
        changed = changed || (*it)->activated;
        zwlr_foreign_toplevel_handle_v1_destroy((*it)->handle);
        toplevels.erase(it);
    }
};

namespace {

using Connection = WlrToplevelSource::Connection;

Toplevel* Of(void* data)
{
    return static_cast<Toplevel*>(data);
}

void OnTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}

void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId)
{
    Of(data)->pendingAppId = QString::fromUtf8(appId);
}

void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
{
    bool activated = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        activated = activated || state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    Of(data)->pendingActivated = activated;
}

void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    Toplevel* t = Of(data);
    if (t->appId == t->pendingAppId && t->activated == t->pendingActivated)
        return;
    // Only what touches the activated window can change the one in front.
    t->owner->changed = t->owner->changed || t->activated || t->pendingActivated;
    t->appId = t->pendingAppId;
    t->activated = t->pendingActivated;
}

void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    Toplevel* t = Of(data);
    t->owner->Remove(t);
}

void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed, OnParent,
};

void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* c = static_cast<Connection*>(data);
    auto t = std::make_unique<Toplevel>();
    t->owner = c;
    t->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, t.get());
    c->toplevels.push_back(std::move(t));
}

void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*)
{
    // The compositor stops telling; the windows known so far stay as they are.
    qCWarning(lcActiveWindow) << "the compositor stopped reporting its windows";
    auto* c = static_cast<Connection*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(c->manager);
    c->manager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* c = static_cast<Connection*>(data);
    if (c->manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
        return;
    c->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(c->manager, &kManagerListener, c);
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

} // namespace

WlrToplevelSource::WlrToplevelSource(QObject* parent) : ActiveProgramSource(parent) {}

WlrToplevelSource::~WlrToplevelSource() = default;

bool WlrToplevelSource::Start()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return Refuse(QStringLiteral("no Wayland display (WAYLAND_DISPLAY is not set)"));
    auto wl = std::make_unique<Connection>();
    wl->source = this;
    wl->display = wl_display_connect(nullptr);
    if (!wl->display)
        return Refuse(QStringLiteral("the Wayland display %1 does not answer")
                          .arg(qEnvironmentVariable("WAYLAND_DISPLAY")));
    wl->registry = wl_display_get_registry(wl->display);
    wl_registry_add_listener(wl->registry, &kRegistryListener, wl.get());
    // The first round trip lists the globals, the second the windows open now.
    if (wl_display_roundtrip(wl->display) < 0 || !wl->manager)
        return Refuse(QStringLiteral("the Wayland compositor does not list its windows to other programs "
                                     "(it offers no zwlr_foreign_toplevel_manager_v1)"));
    if (wl_display_roundtrip(wl->display) < 0)
        return Refuse(QStringLiteral("the Wayland compositor closed the connection"));
    wl->notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(wl->display), QSocketNotifier::Read);
    connect(wl->notifier.get(), &QSocketNotifier::activated, this, &WlrToplevelSource::ReadEvents);
    m_wl = std::move(wl);
    AnnounceActive();
    return true;
}

void WlrToplevelSource::ReadEvents()
{
    wl_display* d = m_wl->display;
    while (wl_display_prepare_read(d) != 0)
        wl_display_dispatch_pending(d);
    // A wake-up with nothing to read leaves read_events at EAGAIN, which is
    // no loss; only the display's own error is.
    wl_display_read_events(d);
    if (wl_display_dispatch_pending(d) < 0 || wl_display_get_error(d) != 0) {
        // The compositor went away (the session ends); nothing more will come.
        qCWarning(lcActiveWindow) << "the Wayland connection was lost";
        m_wl->notifier->setEnabled(false);
        return;
    }
    // Handles of closed windows were destroyed in the dispatch.
    wl_display_flush(d);
    if (m_wl->changed)
        AnnounceActive();
}

void WlrToplevelSource::AnnounceActive()
{
    m_wl->changed = false;
    ProcessFacts program;
    const QString appId = m_wl->ActiveAppId();
    if (!appId.isEmpty())
        program.windowClasses = QStringList{appId};
    Announce(program, "Wayland");
}

} // namespace q5
