#include "public/atomicfile.h"

#include "public/datafolder.h"
#include "public/uniquefd.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFiles, "q5.files", QtInfoMsg)

namespace q5 {

namespace {

enum class ReadError
{
    None,
    Failed,
    NotRegular,
    TooLarge
};

// Reads at most kMaxDataFileSize bytes; a file that grows past it while it is
// read counts as too large too.
ReadError ReadFd(int fd, QByteArray& data)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return ReadError::Failed;
    if (!S_ISREG(st.st_mode))
        return ReadError::NotRegular;
    if (st.st_size > kMaxDataFileSize)
        return ReadError::TooLarge;
    data.clear();
    data.reserve(static_cast<qsizetype>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadError::Failed;
        }
        if (n == 0)
            return ReadError::None;
        if (data.size() + n > kMaxDataFileSize)
            return ReadError::TooLarge;
        data.append(buf, n);
    }
}

void LogRefusal(ReadError error, const QString& path, const char* doing)
{
    const int cause = errno;
    switch (error) {
    case ReadError::None:
        break;
    case ReadError::Failed:
        qCWarning(lcFiles).nospace() << "cannot read " << path << " " << doing << ": "
                                     << std::strerror(cause);
        break;
    case ReadError::NotRegular:
        qCWarning(lcFiles).nospace() << path << " is not a regular file; left alone " << doing;
        break;
    case ReadError::TooLarge:
        qCWarning(lcFiles).nospace() << path << " is larger than " << kMaxDataFileSize / (1024 * 1024)
                                     << " MB and taken as damaged; left alone " << doing;
        break;
    }
}

// Opening never waits: a FIFO without a writer would otherwise block open()
// for good. For a regular file the flag changes nothing.
int OpenForReading(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    UniqueFd fd(OpenForReading(QFile::encodeName(path)));
    if (!fd.valid()) {
        if (missing)
            *missing = errno == ENOENT;
        return std::nullopt;
    }
    QByteArray data;
    const ReadError error = ReadFd(fd.get(), data);
    if (error != ReadError::None) {
        LogRefusal(error, path, "while reading it");
        return std::nullopt;
    }
    return data;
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

    UniqueFd dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid())
        return false;
    while (::flock(dirFd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    QByteArray current;
    // Data files may hold typed passwords (macros): a new one is the owner's
    // alone, whatever the umask.
    mode_t mode = 0600;
    bool exists = false;
    {
        struct stat st
        {
        };
        if (::stat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            LogRefusal(ReadError::NotRegular, path, "instead of rewriting it");
            return false;
        }
        UniqueFd in(OpenForReading(target));
        if (in.valid()) {
            const ReadError error = ReadFd(in.get(), current);
            if (error != ReadError::None) {
                LogRefusal(error, path, "instead of rewriting it");
                return false;
            }
            if (::fstat(in.get(), &st) != 0)
                return false;
            mode = st.st_mode & 07777;
            exists = true;
        } else if (errno != ENOENT) {
            return false; // never replace a file we could not read
        }
    }

    std::optional<QByteArray> next = update(current);
    if (!next)
        return true;
    if (exists && *next == current)
        return true;

    // Whatever sits at the temporary name is a leftover of ours (the lock is
    // held); removing it first means the new file is always made here, never
    // opened through a link or a FIFO someone left in its place.
    ::unlink(temp.constData());
    UniqueFd out(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.valid())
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

CopyResult CopyIntoDataFolder(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return CopyResult::TargetExists;
    bool missing = false;
    const std::optional<QByteArray> bytes = ReadWholeFile(from, &missing);
    if (!bytes) {
        qCWarning(lcFiles) << "cannot copy" << from << "to" << to;
        return missing ? CopyResult::SourceMissing : CopyResult::SourceUnusable;
    }
    MakePrivateFolder(QFileInfo(to).absolutePath());
    bool appeared = false;
    const bool ok = UpdateFileAtomically(to, [&](const QByteArray& current) -> std::optional<QByteArray> {
        if (!current.isEmpty()) {
            appeared = true; // made meanwhile by someone else: theirs stays
            return std::nullopt;
        }
        return *bytes;
    });
    if (appeared)
        return CopyResult::TargetExists;
    if (!ok) {
        qCWarning(lcFiles) << "cannot write" << to;
        return CopyResult::NotWritten;
    }
    return CopyResult::Copied;
}

} // namespace q5
