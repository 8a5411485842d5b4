#include "public/datafolder.h"

#include <QDir>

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
