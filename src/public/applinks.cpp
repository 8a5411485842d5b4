#include "public/applinks.h"

#include "public/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppLinks, "q5.applinks", QtWarningMsg)

namespace q5 {

namespace {

const QString kMain = QStringLiteral("APP_PROFILES");
const QString kCount = QStringLiteral("COUNT");
const QString kFollow = QStringLiteral("FOLLOW");
const QString kProgram = QStringLiteral("Program");
const QString kProfile = QStringLiteral("Profile");

// Far more than anyone links; a larger count is a damaged file.
constexpr int kMaxLinks = 10000;

// A path a link can hold: full, and fit for one line of the file.
bool IsUsablePath(const QString& path)
{
    return QDir::isAbsolutePath(path) && !path.contains(u'\n') && !path.contains(u'\r') &&
           !path.contains(QChar(0));
}

QString LinkSection(int number)
{
    return QStringLiteral("LINK_%1").arg(number);
}

QString Quoted(const QString& value)
{
    return u'"' + value + u'"';
}

QList<AppLink> ReadLinks(const IniDocument& doc, const QString& path)
{
    QList<AppLink> links;
    const int count = doc.GetInt(kMain, kCount, 0);
    if (count < 0 || count > kMaxLinks) {
        qCWarning(lcAppLinks) << path << "is damaged: it claims" << count << "links";
        return links;
    }
    for (int i = 1; i <= count; ++i) {
        const QString section = LinkSection(i);
        AppLink link{doc.GetString(section, kProgram, QString()),
                     doc.GetString(section, kProfile, QString())};
        // Taken as stored: the file a path named then may be a link by now.
        if (!IsSafeFileName(link.profile) || !IsUsablePath(link.program)) {
            qCWarning(lcAppLinks) << "skipping the damaged entry" << section << "of" << path;
            continue;
        }
        links.append(link);
    }
    return links;
}

bool WriteLinks(IniDocument& doc, const QList<AppLink>& links)
{
    bool ok = doc.WriteInt(kMain, kCount, int(links.size()));
    for (int i = 0; i < links.size(); ++i) {
        ok = ok && doc.WriteString(LinkSection(i + 1), kProgram, Quoted(links[i].program));
        ok = ok && doc.WriteString(LinkSection(i + 1), kProfile, Quoted(links[i].profile));
    }
    return ok;
}

} // namespace

AppLinks::AppLinks(const DataFolder& folder) : m_path(folder.root() + FileName()) {}

QList<AppLink> AppLinks::Read() const
{
    return ReadLinks(CIniFile(m_path).Snapshot(), m_path);
}

QStringList AppLinks::ProgramsOf(const QString& profile) const
{
    QStringList programs;
    for (const AppLink& link : Read()) {
        if (link.profile == profile)
            programs.append(link.program);
    }
    return programs;
}

std::optional<QString> AppLinks::ProfileOf(const QString& program) const
{
    for (const AppLink& link : Read()) {
        if (link.program == program)
            return link.profile;
    }
    return std::nullopt;
}

QString AppLinks::NormalProgram(const QString& program)
{
    if (!IsUsablePath(program))
        return QString();
    const QString real = QFileInfo(program).canonicalFilePath();
    const QString normal = real.isEmpty() ? QDir::cleanPath(program) : real;
    // The reader cuts values longer than this; such a path could never match.
    if (normal.size() > 4000 || normal == u"/")
        return QString();
    return normal;
}

template <typename Change> AppLinks::Outcome AppLinks::Update(Change change)
{
    Outcome outcome = Outcome::Unchanged;
    const bool written = CIniFile(m_path).Edit([&](IniDocument& doc) {
        QList<AppLink> links = ReadLinks(doc, m_path);
        if (!change(links))
            return false;
        outcome = Outcome::Done;
        return WriteLinks(doc, links);
    });
    if (outcome == Outcome::Done && !written) {
        qCWarning(lcAppLinks) << "the program links could not be written to" << m_path;
        return Outcome::NotWritten;
    }
    return outcome;
}

AppLinks::Outcome AppLinks::Link(const QString& profile, const QString& program, QString* replaced)
{
    if (!IsSafeFileName(profile))
        return Outcome::NotAFileName;
    const QString normal = NormalProgram(program);
    if (normal.isEmpty())
        return Outcome::NotAProgram;
    return Update([&](QList<AppLink>& links) {
        for (AppLink& link : links) {
            if (link.program != normal)
                continue;
            if (link.profile == profile)
                return false;
            if (replaced)
                *replaced = link.profile;
            link.profile = profile;
            return true;
        }
        links.append({normal, profile});
        return true;
    });
}

AppLinks::Outcome AppLinks::Unlink(const QString& profile, const QString& program)
{
    // A program is removed as it is listed; its file may be gone by now.
    const QString normal = NormalProgram(program);
    return Update([&](QList<AppLink>& links) {
        return links.removeIf([&](const AppLink& l) {
            return l.profile == profile && (l.program == program || l.program == normal);
        }) > 0;
    });
}

AppLinks::Outcome AppLinks::RenameProfile(const QString& oldName, const QString& newName)
{
    if (!IsSafeFileName(newName))
        return Outcome::NotAFileName;
    return Update([&](QList<AppLink>& links) {
        bool changed = false;
        for (AppLink& link : links) {
            if (link.profile == oldName) {
                link.profile = newName;
                changed = true;
            }
        }
        return changed;
    });
}

AppLinks::Outcome AppLinks::DropProfile(const QString& name)
{
    return Update([&](QList<AppLink>& links) {
        return links.removeIf([&](const AppLink& l) { return l.profile == name; }) > 0;
    });
}

bool AppLinks::FollowProgramInFront() const
{
    return CIniFile(m_path).GetInt(kMain, kFollow, 1) != 0;
}

bool AppLinks::SetFollowProgramInFront(bool on)
{
    const bool ok = CIniFile(m_path).WriteInt(kMain, kFollow, on ? 1 : 0);
    if (!ok)
        qCWarning(lcAppLinks) << "the switch setting could not be written to" << m_path;
    return ok;
}

} // namespace q5
