#pragma once

#include "tray/activeprogram.h"

namespace q5 {

// The program in front on KDE Plasma (Wayland): KWin tells no other program
// which window is active, so a small script of ours is loaded into it over
// the session bus; the script calls this object back with the active
// window's class and process id at every activation. Unloaded again when the
// tray program ends.
class KWinSource : public ActiveProgramSource
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.q5mouse.GamingConfig.ActiveWindow")

public:
    // `script`: the script's file (the program folder's copy by default).
    explicit KWinSource(QString script = {}, QObject* parent = nullptr);
    ~KWinSource() override;

    bool Start() override;

public slots:
    // Called by the script, over the session bus.
    Q_SCRIPTABLE void Activated(const QString& windowClass, const QString& pid);

private:
    QString m_script;
    bool m_loaded = false;
    bool m_registered = false;
};

} // namespace q5
