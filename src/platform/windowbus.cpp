#include "platform/windowbus.h"

#include "platform/busprotocol.h"
#include "platform/platformlog.h"
#include "platform/runtimefolder.h"
#include "public/uniquefd.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace q5::platform {

namespace {

UniqueFd DatagramSocket(int extraFlags = 0)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | extraFlags, 0));
    if (fd.get() < 0)
        qCWarning(lcBus) << "cannot make a socket:" << std::strerror(errno);
    return fd;
}

// A datagram socket can connect() only to a path that a live socket is bound
// to; the file left behind by a program that died answers ECONNREFUSED.
bool IsLive(const QByteArray& path)
{
    UniqueFd fd = DatagramSocket();
    if (fd.get() < 0)
        return false;
    sockaddr_un address;
    const unsigned length = bus::FillAddress(path, address);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return true;
    if (errno != ECONNREFUSED && errno != ENOENT)
        qCDebug(lcBus) << "probing" << path << ":" << std::strerror(errno);
    return false;
}

bool Bind(int fd, const QByteArray& path)
{
    sockaddr_un address;
    const unsigned length = bus::FillAddress(path, address);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

// Binds the endpoint, replacing a stale socket of the same title. The
// replacement happens under a lock on the folder: two programs publishing the
// same title at once could otherwise each unlink the other's fresh socket.
bool BindEndpoint(int fd, const bus::Endpoint& endpoint, const QString& title)
{
    if (Bind(fd, endpoint.path))
        return true;
    if (errno != EADDRINUSE) {
        qCWarning(lcBus) << "cannot publish" << title << ":" << std::strerror(errno);
        return false;
    }
    UniqueFd folder(::open(endpoint.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::flock(folder.get(), LOCK_EX) != 0) {
        qCWarning(lcBus) << "cannot lock" << endpoint.folder << ":" << std::strerror(errno);
        return false;
    }
    struct stat st = {};
    if (::lstat(endpoint.path.constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        qCWarning(lcBus) << "cannot publish" << title << ":" << endpoint.path
                         << "is not a socket; left alone";
        return false;
    }
    if (IsLive(endpoint.path)) {
        qCInfo(lcBus) << "title" << title << "is already published by a running program";
        return false;
    }
    qCDebug(lcBus) << "replacing the stale endpoint" << endpoint.path;
    ::unlink(endpoint.path.constData());
    if (Bind(fd, endpoint.path))
        return true;
    qCWarning(lcBus) << "cannot publish" << title << ":" << std::strerror(errno);
    return false;
}

} // namespace

QString WindowBus::Folder()
{
    return QFile::decodeName(PrivateRuntimeFolder(bus::kFolderLeaf));
}

bool WindowBus::Find(const QString& title)
{
    const auto endpoint = bus::EndpointOf(title);
    return endpoint && IsLive(endpoint->path);
}

bool WindowBus::Post(const QString& title, std::uint32_t message, WParam wParam, LParam lParam)
{
    return TryPost(title, message, wParam, lParam) == PostResult::Delivered;
}

WindowBus::PostResult WindowBus::TryPost(const QString& title, std::uint32_t message, WParam wParam,
                                         LParam lParam)
{
    const auto endpoint = bus::EndpointOf(title);
    if (!endpoint)
        return PostResult::Failed;
    UniqueFd fd = DatagramSocket();
    if (!fd.valid())
        return PostResult::Failed;
    sockaddr_un address;
    const unsigned length = bus::FillAddress(endpoint->path, address);
    const bus::Datagram datagram = bus::Encode({message, wParam, lParam});
    const ssize_t sent = ::sendto(fd.get(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    if (sent == static_cast<ssize_t>(datagram.size())) {
        qCDebug(lcBus) << "posted message" << message << "(" << wParam << lParam << ") to" << title;
        return PostResult::Delivered;
    }
    const int error = errno;
    if (error == ENOENT || error == ECONNREFUSED) {
        qCDebug(lcBus) << "no window titled" << title << "; message" << message << "not posted";
        return PostResult::NoWindow;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
        qCWarning(lcBus) << "the queue of" << title << "is full; message" << message << "dropped";
        return PostResult::Busy;
    }
    qCWarning(lcBus) << "cannot post message" << message << "to" << title << ":" << std::strerror(error);
    return PostResult::Failed;
}

struct BusEndpoint::Impl
{
    UniqueFd fd;
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    QPointer<QObject> target;
    QSocketNotifier* notifier = nullptr;

    void ReadPending(const QString& title);
};

BusEndpoint::BusEndpoint(const QString& title, QObject* target, QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>()), m_title(title)
{
    m_impl->target = target;
    if (!target) {
        qCWarning(lcBus) << "title" << title << "not published: no window receives its messages";
        return;
    }
    const auto endpoint = bus::EndpointOf(title);
    if (!endpoint)
        return;
    UniqueFd fd = DatagramSocket(SOCK_NONBLOCK);
    if (fd.get() < 0)
        return;
    // Every datagram then carries its sender's credentials, checked on arrival.
    const int on = 1;
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        qCWarning(lcBus) << "cannot ask for senders' credentials:" << std::strerror(errno);
        return;
    }
    if (!BindEndpoint(fd.get(), *endpoint, title))
        return;
    struct stat st = {};
    if (::stat(endpoint->path.constData(), &st) == 0) {
        m_impl->device = st.st_dev;
        m_impl->inode = st.st_ino;
    }
    m_impl->path = endpoint->path;
    m_impl->fd = std::move(fd);
    m_impl->notifier = new QSocketNotifier(m_impl->fd.get(), QSocketNotifier::Read, this);
    connect(m_impl->notifier, &QSocketNotifier::activated, this, [this] { m_impl->ReadPending(m_title); });
    qCDebug(lcBus) << "published" << title << "at" << m_impl->path;
}

BusEndpoint::~BusEndpoint()
{
    if (!m_impl->fd.valid())
        return;
    delete m_impl->notifier;
    // Unlinked while still bound, and only when the name is still our socket:
    // after a stale replacement by another program it belongs to that one.
    struct stat st = {};
    if (::lstat(m_impl->path.constData(), &st) == 0 && st.st_dev == m_impl->device &&
        st.st_ino == m_impl->inode)
        ::unlink(m_impl->path.constData()); // the socket itself closes with m_impl
}

bool BusEndpoint::isPublished() const
{
    return m_impl->fd.valid();
}

void BusEndpoint::Impl::ReadPending(const QString& title)
{
    // One wake-up reads at most this many, so a flood cannot starve the rest
    // of the event loop; the notifier fires again for the others.
    constexpr int kMaxDatagramsPerWakeup = 64;
    for (int i = 0; i < kMaxDatagramsPerWakeup; ++i) {
        unsigned char data[bus::kDatagramSize];
        // Room for the credentials only: descriptors someone tries to pass
        // along do not fit, so the kernel never installs them here.
        union {
            cmsghdr align;
            char bytes[CMSG_SPACE(sizeof(ucred))];
        } control{};
        iovec io{data, sizeof data};
        msghdr header{};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control.bytes;
        header.msg_controllen = sizeof control.bytes;
        // MSG_TRUNC makes the result the datagram's real length.
        const ssize_t size = ::recvmsg(fd.get(), &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                qCWarning(lcBus) << "reading the endpoint of" << title << ":" << std::strerror(errno);
            return;
        }
        const ucred* sender = nullptr;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
                c->cmsg_len == CMSG_LEN(sizeof(ucred)))
                sender = reinterpret_cast<const ucred*>(CMSG_DATA(c));
        }
        if (!sender) {
            qCWarning(lcBus) << "datagram for" << title << "without sender credentials, dropped";
            continue;
        }
        if (sender->uid != ::getuid()) {
            qCWarning(lcBus) << "datagram for" << title << "from uid" << sender->uid << "pid" << sender->pid
                             << "(another user), dropped";
            continue;
        }
        if (header.msg_flags & MSG_CTRUNC) {
            qCWarning(lcBus) << "datagram for" << title << "from pid" << sender->pid
                             << "carried more than credentials, dropped";
            continue;
        }
        bus::Message m;
        const bus::DecodeError error = bus::Decode(data, static_cast<std::size_t>(size), m);
        if (error != bus::DecodeError::None) {
            qCWarning(lcBus) << "datagram for" << title << "from pid" << sender->pid << ":"
                             << bus::Describe(error) << "(" << size << "bytes), dropped";
            continue;
        }
        if (!target) {
            qCWarning(lcBus) << "message" << m.message << "for" << title << "arrived after its window closed";
            continue;
        }
        qCDebug(lcBus) << "received message" << m.message << "(" << m.wParam << m.lParam << ") for" << title
                       << "from pid" << sender->pid;
        PostWindowMessage(target, m.message, m.wParam, m.lParam);
    }
}

} // namespace q5::platform
