#include "public/datafolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace q5 {

bool IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool IsStorableName(const QString& name)
{
    if (!IsSafeFileName(name))
        return false;
    if (name.front() == u' ' || name.back() == u' ')
        return false;
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
        return false;
    return QFile::encodeName(name).size() <= kMaxNameBytes;
}

bool MakePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)));
    // Every level is tried in turn, so the folders made on the way (a missing
    // config home too) get the same mode as the last one.
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? native : native.left(slash);
        if (::mkdir(level.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    struct stat st
    {
    };
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

DataFolder::DataFolder(QString root) : m_root(std::move(root))
{
    if (!m_root.endsWith(u'/'))
        m_root += u'/';
}

QString DataFolder::DefaultRoot()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the XDG rules and is ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/Q5/Gaming Mouse/");
}

std::optional<QString> DataFolder::profilePath(const QString& name) const
{
    if (!IsSafeFileName(name))
        return std::nullopt;
    return profilesDir() + name + QStringLiteral(".ini");
}

std::optional<QString> DataFolder::macroPath(const QString& name) const
{
    if (!IsSafeFileName(name))
        return std::nullopt;
    return macrosDir() + name + QStringLiteral(".mco");
}

} // namespace q5
