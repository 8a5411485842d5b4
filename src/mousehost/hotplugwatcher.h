#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// Tells at once when event nodes come and go in the input folder, through
// inotify: no polling, so an idle host never wakes. A node's permissions
// may be set a moment after it appears, so a change of its attributes counts
// too. When the folder does not exist yet (no input device at all), its
// parent is watched until it does.

namespace q5::mousehost {

class HotplugWatcher : public QObject
{
    Q_OBJECT
public:
    explicit HotplugWatcher(QString folder, QObject* parent = nullptr);
    ~HotplugWatcher() override;

    bool Start(QString* error);

signals:
    void changed();

private:
    void Read();
    void Watch();

    QString m_folder;
    int m_fd = -1;
    int m_folderWatch = -1;
    int m_parentWatch = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace q5::mousehost
