#pragma once

#include "tray/activeprogram.h"

namespace q5 {

// The program in front on GNOME (Wayland): GNOME Shell tells no other
// program which window has the focus, so our Shell extension publishes it on
// the session bus, a signal at each change. This source listens; it needs the
// extension installed and enabled.
class GnomeShellSource : public ActiveProgramSource
{
    Q_OBJECT

public:
    using ActiveProgramSource::ActiveProgramSource;
    ~GnomeShellSource() override;

    bool Start() override;

private slots:
    void FocusChanged(const QString& windowClass, uint pid);

private:
    bool m_listening = false;
};

} // namespace q5
