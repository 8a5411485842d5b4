#pragma once

#include "tray/activeprogram.h"

#include <memory>

namespace q5 {

// The program in front on a wlroots compositor (Sway and its kin), through
// the foreign-toplevel protocol: each window's app id and whether it is the
// activated one. The protocol names no process, so the facts hold the app id
// alone: a class rule matches it, and a Proton game's "steam_app_N" gives its
// Steam app id; a path or Windows executable rule cannot be told here.
// Events arrive on the Wayland socket, so nothing runs between focus changes.
class WlrToplevelSource : public ActiveProgramSource
{
    Q_OBJECT

public:
    explicit WlrToplevelSource(QObject* parent = nullptr);
    ~WlrToplevelSource() override;

    // Connects to the compositor WAYLAND_DISPLAY names.
    bool Start() override;

    struct Connection;

private:
    void ReadEvents();
    void AnnounceActive();

    std::unique_ptr<Connection> m_wl;
};

} // namespace q5
