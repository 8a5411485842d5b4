#include "tray/sourcechoice.h"

#include "tray/gnomesource.h"
#include "tray/hyprlandsource.h"
#include "tray/kwinsource.h"
#include "tray/wlrtoplevelsource.h"
#include "tray/x11activewindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

namespace q5 {

namespace {

const QString kKWinName = QStringLiteral("org.kde.KWin");
const QString kGnomeShellName = QStringLiteral("org.gnome.Shell");

bool OnDesktop(const SessionFacts& session, const char* name)
{
    return session.desktops.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
}

} // namespace

QString SourceName(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Hyprland:
        return QStringLiteral("Hyprland");
    case SourceKind::KWin:
        return QStringLiteral("KWin");
    case SourceKind::GnomeShell:
        return QStringLiteral("GNOME Shell");
    case SourceKind::Wlroots:
        return QStringLiteral("wlroots");
    case SourceKind::X11:
        return QStringLiteral("X11");
    }
    return {};
}

SessionFacts SessionFacts::FromEnvironment()
{
    SessionFacts session;
    session.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    session.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    session.hyprland = !qEnvironmentVariableIsEmpty("HYPRLAND_INSTANCE_SIGNATURE");
    // Only a Wayland session needs the bus's word; X11 tells it all.
    if (session.wayland) {
        if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface()) {
            for (const QString& name : {kKWinName, kGnomeShellName}) {
                if (bus->isServiceRegistered(name))
                    session.busNames.append(name);
            }
        }
    }
    return session;
}

QList<SourceKind> SourceOrder(const SessionFacts& session)
{
    QList<SourceKind> order;
    if (session.hyprland)
        order.append(SourceKind::Hyprland);
    if (session.wayland) {
        if (OnDesktop(session, "KDE") || session.busNames.contains(kKWinName))
            order.append(SourceKind::KWin);
        if (OnDesktop(session, "GNOME") || session.busNames.contains(kGnomeShellName))
            order.append(SourceKind::GnomeShell);
        // Any other compositor may offer the wlroots protocol; one that does
        // not refuses at once.
        order.append(SourceKind::Wlroots);
    }
    order.append(SourceKind::X11);
    return order;
}

SessionActiveProgram::SessionActiveProgram(QList<SourceKind> order, Factory make, QObject* parent)
    : ActiveProgramSource(parent), m_order(std::move(order)), m_make(std::move(make))
{
}

SessionActiveProgram::~SessionActiveProgram() = default;

bool SessionActiveProgram::Start()
{
    QStringList reasons;
    for (const SourceKind kind : std::as_const(m_order)) {
        std::unique_ptr<ActiveProgramSource> source = m_make(kind);
        connect(source.get(), &ActiveProgramSource::activeProgramChanged, this,
                &ActiveProgramSource::activeProgramChanged);
        if (source->Start()) {
            qCInfo(lcActiveWindow) << "the program in front comes from" << SourceName(kind);
            m_source = std::move(source);
            m_running = kind;
            m_passedOver = reasons.join(QStringLiteral("; "));
            return true;
        }
        qCInfo(lcActiveWindow) << SourceName(kind) << "cannot tell the program in front:" << source->whyNot();
        reasons.append(SourceName(kind) + QStringLiteral(": ") + source->whyNot());
    }
    return Refuse(reasons.join(QStringLiteral("; ")));
}

std::unique_ptr<ActiveProgramSource> SessionActiveProgram::MakeSource(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Hyprland:
        return std::make_unique<HyprlandSource>();
    case SourceKind::KWin:
        return std::make_unique<KWinSource>();
    case SourceKind::GnomeShell:
        return std::make_unique<GnomeShellSource>();
    case SourceKind::Wlroots:
        return std::make_unique<WlrToplevelSource>();
    case SourceKind::X11:
        break;
    }
    return std::make_unique<X11ActiveWindowSource>();
}

} // namespace q5
