#include "platform/singleinstance.h"

#include "platform/platformlog.h"
#include "platform/runtimefolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace q5::platform {

SingleInstance::SingleInstance(const QString& name)
{
    if (name.isEmpty()) {
        qCWarning(lcPlatform) << "a single-instance guard needs a name";
        return;
    }
    const QByteArray folder = PrivateRuntimeFolder("q5-locks");
    if (folder.isEmpty())
        return;
    const QByteArray path = folder + '/' + EncodeFileName(name) + ".lock";
    // Close-on-exec, or the tray program we start on the way out would
    // inherit the lock and keep the next start locked out.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        qCWarning(lcPlatform) << "cannot open the lock file" << path << ":" << std::strerror(errno);
        return;
    }
    // The file itself is never removed: unlinking a lock file lets a late
    // opener lock a name nobody else sees any more.
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::Held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        qCInfo(lcPlatform) << name << "is held by another instance";
        m_state = State::HeldElsewhere;
    } else {
        qCWarning(lcPlatform) << "cannot lock" << path << ":" << std::strerror(errno);
    }
    ::close(m_fd);
    m_fd = -1;
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor releases the lock
}

} // namespace q5::platform
