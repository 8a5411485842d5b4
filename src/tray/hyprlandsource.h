#pragma once

#include "tray/activeprogram.h"

#include <QByteArray>

#include <memory>

class QLocalSocket;

namespace q5 {

// The program in front on Hyprland: its event socket writes a line
// "activewindow>>CLASS,TITLE" at each focus change, and its request socket
// answers "j/activewindow" with the window's class and process id as JSON.
// Woken only by the event socket.
class HyprlandSource : public ActiveProgramSource
{
    Q_OBJECT

public:
    explicit HyprlandSource(QObject* parent = nullptr);
    ~HyprlandSource() override;

    // Finds the instance HYPRLAND_INSTANCE_SIGNATURE names.
    bool Start() override;

    // The instance's folder: under $XDG_RUNTIME_DIR/hypr/, or /tmp/hypr/
    // where older versions keep it; empty when neither has the sockets.
    static QString InstanceFolder(const QString& signature);

private:
    void ReadEvents();
    void Ask();
    void Answered(QLocalSocket* request, quint64 serial);

    QString m_folder;
    std::unique_ptr<QLocalSocket> m_events;
    QByteArray m_partial;
    // The class the last focus event named, for when the question fails.
    QString m_eventClass;
    // Counts questions, so an answer overtaken by a newer focus change is
    // dropped.
    quint64 m_asked = 0;
};

} // namespace q5
