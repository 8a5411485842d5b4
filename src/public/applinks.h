#pragma once

#include "public/datafolder.h"
#include "public/processfacts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace q5 {

// One program whose windows, when in front, make a profile current. The
// program is named by a rule (AppRule): its path, or for games under Wine or
// Proton, whose executable is one loader for all, its Windows executable or
// Steam app id, or a window class.
struct AppLink
{
    QString program; // the rule's text (AppRule): a full path, exe:, steam: or class:
    QString profile;

    friend bool operator==(const AppLink&, const AppLink&) = default;
};

// The links between programs and profiles, and whether the tray program
// follows the program in front at all, in app_profiles.ini of the data folder.
// A file of its own, so that the device host's writes to profile_manage.ini
// never meet these.
//
//   [APP_PROFILES]
//   COUNT=2
//   FOLLOW=1            ; 0: the tray program does not switch
//   [LINK_1]
//   Program="/usr/games/arena"
//   Profile="Arena"
//   [LINK_2]
//   Program="steam:1245620"
//   Profile="Souls"
//
// Values are written in double quotes, which the reader removes, so a path
// keeps blanks or quotes at its ends. Sections past COUNT are left over from
// a longer list and mean nothing. A program is linked to at most one profile:
// which one would win otherwise is not something the user could see.
//
// Every change re-reads the file under its lock and replaces it in one
// atomic write, so q5ctl, the profile menu and the tray program never lose
// each other's changes.
class AppLinks
{
public:
    enum class Outcome
    {
        Done,
        Unchanged,    // the link was there already, or there was nothing to remove
        NotAFileName, // the profile name would leave its folder, or is empty
        NotAProgram,  // no rule: not a full path, a path no file could have, or a bad exe:, steam:, class:
        NotWritten,   // the file could not be written, or is damaged; nothing changed
        Full,         // kMaxLinks links are there already; nothing changed
    };

    // Far more than anyone links; a file claiming more is damaged, and a link
    // beyond it is refused.
    static constexpr int kMaxLinks = 10000;

    explicit AppLinks(const DataFolder& folder);

    static QString FileName() { return QStringLiteral("app_profiles.ini"); }
    const QString& path() const { return m_path; }

    // The links as the file holds them now. Damaged entries (an empty or
    // unusable name or path) are skipped with a log line; a damaged count
    // reads as no links.
    QList<AppLink> Read() const;
    QStringList ProgramsOf(const QString& profile) const;
    // The profile of the link stored as exactly `program`.
    std::optional<QString> ProfileOf(const QString& program) const;
    // The profile of the most specific link that matches the process: a
    // Steam app id, then a Windows executable, then a path, then a window
    // class.
    std::optional<QString> ProfileFor(const ProcessFacts& facts) const;

    // The form a rule is stored and compared in (AppRule::Parse): for a path
    // the file's real path when it exists (a window's process names its
    // executable that way), otherwise the cleaned path. Empty when it is
    // neither a usable full path nor one of the other rules.
    static QString NormalProgram(const QString& program);

    // Links `program` to `profile`. A link of the program to another profile
    // is replaced; `replaced` then names that profile.
    Outcome Link(const QString& profile, const QString& program, QString* replaced = nullptr);
    Outcome Unlink(const QString& profile, const QString& program);
    // The profile menu renamed or deleted a profile: its links follow it or
    // go with it.
    Outcome RenameProfile(const QString& oldName, const QString& newName);
    Outcome DropProfile(const QString& name);

    // On unless the user turned it off.
    bool FollowProgramInFront() const;
    bool SetFollowProgramInFront(bool on);

private:
    template <typename Change> Outcome Update(Change change);

    QString m_path;
};

} // namespace q5
