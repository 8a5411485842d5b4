#include "platform/runtimefolder.h"

#include "platform/platformlog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q5::platform {

namespace {

QByteArray FolderPath(const char* leaf)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A relative value is invalid by the XDG rules and is ignored.
    if (runtime.startsWith('/'))
        return runtime + '/' + leaf;
    // /tmp is shared by everyone: the uid keeps users apart, and the checks
    // below refuse a folder someone else made first.
    return QByteArray("/tmp/") + leaf + '-' + QByteArray::number(::getuid());
}

} // namespace

QByteArray PrivateRuntimeFolder(const char* leaf)
{
    const QByteArray path = FolderPath(leaf);
    bool created = ::mkdir(path.constData(), 0700) == 0;
    if (!created && errno != EEXIST) {
        qCWarning(lcPlatform) << "cannot create" << path << ":" << std::strerror(errno);
        return {};
    }
    // Checked on the opened folder, not the name, and without following a
    // symbolic link, so what is checked is what is used.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR)
            qCWarning(lcPlatform) << "refusing" << path << ": a symbolic link or not a folder";
        else
            qCWarning(lcPlatform) << "cannot open" << path << ":" << std::strerror(error);
        return {};
    }
    // The umask may have taken bits from a folder we just made.
    if (created)
        ::fchmod(fd, 0700);
    struct stat st = {};
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!statted) {
        qCWarning(lcPlatform) << "cannot examine" << path;
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        qCWarning(lcPlatform) << "refusing" << path << ": owned by uid" << st.st_uid << ", not"
                              << ::geteuid();
        return {};
    }
    if ((st.st_mode & 07777) != 0700) {
        qCWarning(lcPlatform).nospace()
            << "refusing " << path << ": mode " << Qt::oct << (st.st_mode & 07777) << ", not 700";
        return {};
    }
    return path;
}

QByteArray EncodeFileName(QStringView text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray name;
    name.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || (c == '.' && i > 0);
        if (plain) {
            name += static_cast<char>(c);
        } else {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0xF];
        }
    }
    return name;
}

} // namespace q5::platform
