#include "public/apprule.h"

#include <QDir>
#include <QFileInfo>

namespace q5 {

namespace {

const QString kExe = QStringLiteral("exe:");
const QString kSteam = QStringLiteral("steam:");
const QString kClass = QStringLiteral("class:");

// The reader cuts values longer than this; such a rule could never match.
constexpr qsizetype kMaxText = 4000;

bool FitsOneLine(const QString& text)
{
    return !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar(0));
}

std::optional<AppRule::Kind> KindOf(const QString& text, QString* rest)
{
    for (const auto& [prefix, kind] :
         {std::pair{kExe, AppRule::Kind::WindowsExe}, std::pair{kSteam, AppRule::Kind::SteamApp},
          std::pair{kClass, AppRule::Kind::WindowClass}}) {
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            *rest = text.mid(prefix.size()).trimmed();
            return kind;
        }
    }
    if (QDir::isAbsolutePath(text)) {
        *rest = text;
        return AppRule::Kind::Path;
    }
    return std::nullopt;
}

} // namespace

std::optional<AppRule> AppRule::Parse(const QString& text)
{
    return Read(text, true);
}

std::optional<AppRule> AppRule::FromStored(const QString& text)
{
    return Read(text, false);
}

std::optional<AppRule> AppRule::Read(const QString& text, bool resolve)
{
    QString value;
    const std::optional<Kind> kind = KindOf(text, &value);
    if (!kind || value.isEmpty() || !FitsOneLine(value) || text.size() > kMaxText)
        return std::nullopt;
    switch (*kind) {
    case Kind::Path: {
        // A stored path is compared as written, as it always was.
        const QString real = resolve ? QFileInfo(value).canonicalFilePath() : value;
        const QString normal = real.isEmpty() ? QDir::cleanPath(value) : real;
        if (normal.size() > kMaxText || normal == u"/")
            return std::nullopt;
        return AppRule(*kind, normal);
    }
    case Kind::WindowsExe: {
        // A file name only: the folder a game is installed in differs
        // between machines and between Wine's drive letters.
        if (value.contains(u'/') || value.contains(u'\\') || value.size() <= 4 ||
            !value.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
            return std::nullopt;
        return AppRule(*kind, value.toLower());
    }
    case Kind::SteamApp: {
        if (value.size() > 10 || value == u"0")
            return std::nullopt;
        for (const QChar c : value) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        // "0440" and "440" are one app.
        value = QString::number(value.toULongLong());
        if (value == u"0")
            return std::nullopt;
        return AppRule(*kind, value);
    }
    case Kind::WindowClass:
        return AppRule(*kind, value);
    }
    return std::nullopt;
}

std::optional<AppRule> AppRule::For(const ProcessFacts& facts)
{
    const QStringList ids = facts.SteamAppIds();
    if (!ids.isEmpty())
        return AppRule(Kind::SteamApp, ids.front());
    // Wine's argv[0] names the game itself; a launcher shim (Proton's
    // steam.exe) comes before the game it starts, so the last one is taken.
    const QStringList exes = facts.WindowsExecutables();
    if (!exes.isEmpty())
        return AppRule(Kind::WindowsExe, exes.back());
    if (!facts.executable.isEmpty())
        return Parse(facts.executable);
    for (const QString& cls : facts.windowClasses) {
        if (auto rule = Parse(kClass + cls))
            return rule;
    }
    return std::nullopt;
}

QString AppRule::Text() const
{
    switch (m_kind) {
    case Kind::Path:
        return m_value;
    case Kind::WindowsExe:
        return kExe + m_value;
    case Kind::SteamApp:
        return kSteam + m_value;
    case Kind::WindowClass:
        return kClass + m_value;
    }
    return m_value;
}

bool AppRule::Matches(const ProcessFacts& facts) const
{
    return Matches(facts, facts.WindowsExecutables(), facts.SteamAppIds());
}

bool AppRule::Matches(const ProcessFacts& facts, const QStringList& windowsExes,
                      const QStringList& appIds) const
{
    switch (m_kind) {
    case Kind::Path:
        return !facts.executable.isEmpty() && facts.executable == m_value;
    case Kind::WindowsExe:
        return windowsExes.contains(m_value);
    case Kind::SteamApp:
        return appIds.contains(m_value);
    case Kind::WindowClass:
        // Toolkits differ in the letter case of a class ("firefox",
        // "Firefox"); no two programs tell themselves apart by it.
        return facts.windowClasses.contains(m_value, Qt::CaseInsensitive);
    }
    return false;
}

} // namespace q5
