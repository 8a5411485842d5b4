#pragma once

#include "tray/activeprogram.h"

#include <QString>

#include <memory>

namespace q5 {

// The program in front on an X11 desktop (XWayland included): the window an
// EWMH window manager names in the root window's _NET_ACTIVE_WINDOW, its
// WM_CLASS and _NET_WM_PID, and that process's facts from /proc. Property
// changes of the root window arrive on the X connection's socket, so nothing
// runs while the focus stays where it is.
class X11ActiveWindowSource : public ActiveProgramSource
{
    Q_OBJECT

public:
    explicit X11ActiveWindowSource(QObject* parent = nullptr);
    ~X11ActiveWindowSource() override;

    // Connects to the display DISPLAY names.
    bool Start() override;

    // /proc/PID/exe of a process; empty when it is gone or not ours to read.
    static QString ExecutableOf(qint64 pid);

private:
    void ReadEvents();
    void Refresh();

    struct Connection;
    std::unique_ptr<Connection> m_x;
    bool m_procWarned = false;
};

} // namespace q5
