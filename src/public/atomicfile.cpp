#include "public/atomicfile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q5 {

namespace {

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::optional<QByteArray> ReadFd(int fd)
{
    QByteArray data;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<qsizetype>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buf, n);
    }
    return data;
}

bool WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path, bool* missing)
{
    if (missing)
        *missing = false;
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (missing)
            *missing = errno == ENOENT;
        return std::nullopt;
    }
    return ReadFd(fd.get());
}

bool UpdateFileAtomically(const QString& path,
                          const std::function<std::optional<QByteArray>(const QByteArray& current)>& update)
{
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // One fixed temporary name per file is enough while the folder lock is
    // held, and a writer killed half-way leaves one stale file that the next
    // write simply overwrites.
    const QByteArray temp = dir + "/." + QFile::encodeName(info.fileName()) + ".tmp";

    Fd dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0)
        return false;
    while (::flock(dirFd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    QByteArray current;
    mode_t mode = 0666;
    bool exists = false;
    {
        Fd in(::open(target.constData(), O_RDONLY | O_CLOEXEC));
        if (in.get() >= 0) {
            struct stat st
            {
            };
            if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
                return false;
            mode = st.st_mode & 07777;
            exists = true;
            auto data = ReadFd(in.get());
            if (!data)
                return false;
            current = std::move(*data);
        } else if (errno != ENOENT) {
            return false; // never replace a file we could not read
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
    }

    std::optional<QByteArray> next = update(current);
    if (!next)
        return true;
    if (exists && *next == current)
        return true;

    Fd out(::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0)
        return false;
    bool ok = WriteAll(out.get(), *next) && ::fchmod(out.get(), mode) == 0 && ::fsync(out.get()) == 0;
    ok = ::close(out.release()) == 0 && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    ::fsync(dirFd.get());
    return true; // the lock goes with dirFd
}

} // namespace q5
