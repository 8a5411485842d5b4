#pragma once

#include "public/processfacts.h"

#include <QString>

#include <optional>

namespace q5 {

// How a link names a program. Its text form is what app_profiles.ini stores
// and q5ctl takes and prints: a full path as ever, or "exe:game.exe",
// "steam:APPID", "class:NAME". A path starts with '/', so no path is read as
// one of the others.
class AppRule
{
public:
    // In the order a match wins: when several links match one window, the
    // one that says most about which program it is makes the profile.
    enum class Kind
    {
        SteamApp,
        WindowsExe,
        Path,
        WindowClass,
    };

    // The rule `text` names, in its normal form (a path resolved, an .exe
    // name in lower case); nullopt when it names nothing usable.
    static std::optional<AppRule> Parse(const QString& text);
    // The most specific rule that names the program these facts describe,
    // as a window picked from those on screen is linked; nullopt when
    // nothing of it is known.
    static std::optional<AppRule> For(const ProcessFacts& facts);
    // A rule as app_profiles.ini holds it: taken as written, for the file a
    // path named then may be a link by now, and resolving every path of a
    // long list at each change of the window in front would cost.
    static std::optional<AppRule> FromStored(const QString& text);

    Kind kind() const { return m_kind; }
    const QString& value() const { return m_value; }
    QString Text() const;

    bool Matches(const ProcessFacts& facts) const;
    // The same, with the facts' WindowsExecutables() and SteamAppIds() found
    // once for a whole list of rules.
    bool Matches(const ProcessFacts& facts, const QStringList& windowsExes, const QStringList& appIds) const;

    friend bool operator==(const AppRule&, const AppRule&) = default;

private:
    static std::optional<AppRule> Read(const QString& text, bool resolve);
    AppRule(Kind kind, QString value) : m_kind(kind), m_value(std::move(value)) {}

    Kind m_kind;
    QString m_value;
};

} // namespace q5
