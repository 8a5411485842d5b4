#pragma once

#include "tray/activeprogram.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace q5 {

// Where the program in front can be learnt, one kind per desktop.
enum class SourceKind
{
    Hyprland,
    KWin,
    GnomeShell,
    Wlroots,
    X11,
};

QString SourceName(SourceKind kind);

// What the session offers, read once at the start.
struct SessionFacts
{
    QStringList desktops;  // XDG_CURRENT_DESKTOP, split at ':'
    bool wayland = false;  // WAYLAND_DISPLAY
    bool hyprland = false; // HYPRLAND_INSTANCE_SIGNATURE
    QStringList busNames;  // the desktop services present on the session bus

    static SessionFacts FromEnvironment();
};

// The sources worth trying in this session, best first; X11 is always last,
// for XWayland and plain X11 desktops.
QList<SourceKind> SourceOrder(const SessionFacts& session);

// The source the tray program follows: the first of an order that starts.
// The ProfileFollower sees only this one.
class SessionActiveProgram : public ActiveProgramSource
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<ActiveProgramSource>(SourceKind)>;

    explicit SessionActiveProgram(QList<SourceKind> order, Factory make = MakeSource,
                                  QObject* parent = nullptr);
    ~SessionActiveProgram() override;

    // False when none starts; whyNot() then names each one's reason.
    bool Start() override;

    // The source that started; nullopt before, or when none did.
    std::optional<SourceKind> running() const { return m_running; }
    // Why the better sources before it did not start; empty when the first did.
    const QString& passedOver() const { return m_passedOver; }

    static std::unique_ptr<ActiveProgramSource> MakeSource(SourceKind kind);

private:
    QList<SourceKind> m_order;
    Factory m_make;
    std::unique_ptr<ActiveProgramSource> m_source;
    std::optional<SourceKind> m_running;
    QString m_passedOver;
};

} // namespace q5
