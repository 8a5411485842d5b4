#include "mousehost/hotplugwatcher.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace q5::mousehost {

HotplugWatcher::HotplugWatcher(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
}

HotplugWatcher::~HotplugWatcher()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HotplugWatcher::Start(QString* error)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &HotplugWatcher::Read);
    Watch();
    if (m_folderWatch < 0 && m_parentWatch < 0) {
        if (error)
            *error = QStringLiteral("cannot watch %1: %2")
                         .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void HotplugWatcher::Watch()
{
    if (m_folderWatch < 0)
        m_folderWatch = inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(),
                                          IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM |
                                              IN_DELETE_SELF | IN_ONLYDIR);
    if (m_folderWatch < 0 && m_parentWatch < 0)
        m_parentWatch = inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(m_folder).path()).constData(),
                                          IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
}

void HotplugWatcher::Read()
{
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->wd == m_folderWatch && (event->mask & (IN_DELETE_SELF | IN_IGNORED)))
                m_folderWatch = -1;
            any = true;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    Watch();
    if (any)
        emit changed();
}

} // namespace q5::mousehost
