#pragma once

#include "mousehost/eventsink.h"
#include "mousehost/mousechoice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct libevdev;
class QSocketNotifier;

// One event node of the kernel, opened for reading with libevdev. Taking it
// grabs it, so the desktop no longer sees the mouse itself; the kernel drops
// the grab when the descriptor closes, so even a crashed host gives the
// mouse back.

namespace q5::mousehost {

class InputNode : public QObject
{
    Q_OBJECT
public:
    // Opens the node; nullptr with `error` set when it cannot be read.
    static std::unique_ptr<InputNode> Open(const QString& path, QString* error);
    ~InputNode() override;

    const QString& path() const { return m_path; }
    const Capabilities& capabilities() const { return m_caps; }
    libevdev* device() const { return m_dev; }

    // Grabs the node and starts handing its events to `handler`; false with
    // `error` set when another program holds the grab.
    bool Take(std::function<void(const InputEvent&)> handler, QString* error);

signals:
    // The node is gone (unplugged) or unreadable; the owner drops it.
    void lost();

private:
    InputNode(int fd, libevdev* dev, QString path);
    void ReadAvailable();

    int m_fd;
    libevdev* m_dev;
    QString m_path;
    Capabilities m_caps;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(const InputEvent&)> m_handler;
    bool m_grabbed = false;
};

} // namespace q5::mousehost
