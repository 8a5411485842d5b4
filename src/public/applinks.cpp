#include "public/applinks.h"

#include "public/apprule.h"
#include "public/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <type_traits>
#include <vector>

Q_LOGGING_CATEGORY(lcAppLinks, "q5.applinks", QtWarningMsg)

namespace q5 {

namespace {

const QString kMain = QStringLiteral("APP_PROFILES");
const QString kCount = QStringLiteral("COUNT");
const QString kFollow = QStringLiteral("FOLLOW");
const QString kProgram = QStringLiteral("Program");
const QString kProfile = QStringLiteral("Profile");

// Whether a stored rule is the one `normal` (AppRule::Parse) names: a hand
// edit may have stored it in another letter case or spelling.
bool SameRule(const QString& stored, const QString& normal)
{
    if (stored == normal)
        return true;
    const std::optional<AppRule> rule = AppRule::FromStored(stored);
    return rule && rule->Text() == normal;
}

QString LinkSection(int number)
{
    return QStringLiteral("LINK_%1").arg(number);
}

QString Quoted(const QString& value)
{
    return u'"' + value + u'"';
}

// The number of section `name` when it is "LINK_<n>" as LinkSection writes
// it (letter case aside, as section names compare), else 0.
int LinkNumber(QStringView name)
{
    static const QString prefix = QStringLiteral("LINK_");
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    const QStringView digits = name.mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 9 || digits.front() == u'0')
        return 0;
    int n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Nothing when the count is damaged; `whole` tells whether link i of the list
// is section LINK_<i+1> of the file, no damaged entry skipped. One pass over the file: a lookup per
// link would scan the text once per link when the file is too dense to
// index, and the tray program reads this on every change of the window in
// front.
std::optional<QList<AppLink>> ReadLinks(const IniDocument& doc, const QString& path, bool* whole = nullptr)
{
    const int count = doc.GetInt(kMain, kCount, 0);
    if (count < 0 || count > AppLinks::kMaxLinks) {
        qCWarning(lcAppLinks) << path << "is damaged: it claims" << count << "links";
        return std::nullopt;
    }
    std::vector<AppLink> stored(static_cast<std::size_t>(count));
    if (count > 0) {
        doc.ForEachValue([&](QStringView section, QStringView key, const QString& value) {
            const int n = LinkNumber(section);
            if (n < 1 || n > count)
                return;
            if (key.compare(kProgram, Qt::CaseInsensitive) == 0)
                stored[std::size_t(n - 1)].program = value;
            else if (key.compare(kProfile, Qt::CaseInsensitive) == 0)
                stored[std::size_t(n - 1)].profile = value;
        });
    }
    QList<AppLink> links;
    for (int i = 0; i < count; ++i) {
        const AppLink& link = stored[std::size_t(i)];
        // Taken as stored: the file a path named then may be a link by now.
        if (!IsSafeFileName(link.profile) || !AppRule::FromStored(link.program)) {
            qCWarning(lcAppLinks) << "skipping the damaged entry" << LinkSection(i + 1) << "of" << path;
            if (whole)
                *whole = false;
            continue;
        }
        links.append(link);
    }
    return links;
}

// Writes only what differs from `before`, the links as read: a file of
// thousands of links is too dense to index, and every write of a key scans
// it once, so rewriting them all would cost a scan per link.
bool WriteLinks(IniDocument& doc, const QList<AppLink>& before, const QList<AppLink>& links)
{
    bool ok = (!before.isEmpty() && links.size() == before.size()) ||
              doc.WriteInt(kMain, kCount, int(links.size()));
    for (int i = 0; ok && i < links.size(); ++i) {
        const bool had = i < before.size();
        if (!had || links[i].program != before[i].program)
            ok = doc.WriteString(LinkSection(i + 1), kProgram, Quoted(links[i].program));
        if (ok && (!had || links[i].profile != before[i].profile))
            ok = doc.WriteString(LinkSection(i + 1), kProfile, Quoted(links[i].profile));
    }
    return ok;
}

} // namespace

AppLinks::AppLinks(const DataFolder& folder) : m_path(folder.root() + FileName()) {}

QList<AppLink> AppLinks::Read() const
{
    return ReadLinks(CIniFile(m_path).Snapshot(), m_path).value_or(QList<AppLink>());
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

std::optional<QString> AppLinks::ProfileFor(const ProcessFacts& facts) const
{
    const QStringList exes = facts.WindowsExecutables();
    const QStringList ids = facts.SteamAppIds();
    std::optional<AppRule::Kind> best;
    QString profile;
    for (const AppLink& link : Read()) {
        const std::optional<AppRule> rule = AppRule::FromStored(link.program);
        // Of equally specific matches the first listed wins, as the user
        // sees them in the list.
        if (rule && (!best || rule->kind() < *best) && rule->Matches(facts, exes, ids)) {
            best = rule->kind();
            profile = link.profile;
        }
    }
    if (!best)
        return std::nullopt;
    return profile;
}

QString AppLinks::NormalProgram(const QString& program)
{
    const std::optional<AppRule> rule = AppRule::Parse(program);
    return rule ? rule->Text() : QString();
}

template <typename Change> AppLinks::Outcome AppLinks::Update(Change change)
{
    // A change answers true (made), false (nothing to do) or an outcome.
    const auto run = [&change](QList<AppLink>& links) {
        const auto made = change(links);
        if constexpr (std::is_same_v<std::decay_t<decltype(made)>, bool>)
            return made ? Outcome::Done : Outcome::Unchanged;
        else
            return made;
    };
    Outcome outcome = Outcome::Unchanged;
    const bool written = CIniFile(m_path).Edit([&](IniDocument& doc) {
        bool whole = true;
        std::optional<QList<AppLink>> links = ReadLinks(doc, m_path, &whole);
        if (!links) {
            // Rewritten, it would hold only this change: every link the
            // user made before would be gone.
            outcome = Outcome::NotWritten;
            return false;
        }
        // A file with damaged entries is written whole, so the skipped ones go.
        const QList<AppLink> before = whole ? *links : QList<AppLink>();
        outcome = run(*links);
        if (outcome != Outcome::Done)
            return false;
        return WriteLinks(doc, before, *links);
    });
    if (outcome == Outcome::NotWritten || (outcome == Outcome::Done && !written)) {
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
            if (!SameRule(link.program, normal))
                continue;
            if (link.profile == profile)
                return Outcome::Unchanged;
            if (replaced)
                *replaced = link.profile;
            link.profile = profile;
            return Outcome::Done;
        }
        // One more, and the reader would take the whole file as damaged.
        if (links.size() >= kMaxLinks)
            return Outcome::Full;
        links.append({normal, profile});
        return Outcome::Done;
    });
}

AppLinks::Outcome AppLinks::Unlink(const QString& profile, const QString& program)
{
    // A program is removed as it is listed; its file may be gone by now.
    const QString normal = NormalProgram(program);
    return Update([&](QList<AppLink>& links) {
        return links.removeIf([&](const AppLink& l) {
            return l.profile == profile && (l.program == program || SameRule(l.program, normal));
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
