#pragma once

#include <QString>

#include <optional>

namespace q5 {

// A profile or macro name becomes a file name. A name that is empty, "." or
// "..", or holds '/', '\' or a control character is refused, so no name can
// reach outside its folder.
bool IsSafeFileName(const QString& name);

// The longest name, in bytes of its file name, whose file can still be saved:
// the file is written as ".<name>.ini.tmp" (or .mco) beside it first, and a
// file name holds at most 255 bytes.
inline constexpr int kMaxNameBytes = 255 - 9; // "." before the name, ".ini.tmp" after it

// A name the user gives a new or renamed profile or macro. Beyond
// IsSafeFileName, the name must come back unchanged from the list file, whose
// reader drops blanks around a value and one pair of double quotes around it,
// and its file must fit kMaxNameBytes; otherwise the list would name another
// file than the one written.
bool IsStorableName(const QString& name);

// Makes a folder and every missing folder above it readable by the owner
// only (0700): profiles and macros, which may hold typed passwords, are
// nobody else's business. Folders that exist are left as they are. False
// when the folder is not there afterwards.
bool MakePrivateFolder(const QString& path);

// The per-user data folder and the paths of the files in it. Every path made
// from a name goes through IsSafeFileName.
class DataFolder
{
public:
    explicit DataFolder(QString root);

    // $XDG_CONFIG_HOME (default ~/.config) followed by "Q5/Gaming Mouse/".
    static QString DefaultRoot();

    // Ends with '/'.
    const QString& root() const { return m_root; }

    QString profileManagePath() const { return m_root + QStringLiteral("profile_manage.ini"); }
    QString macroManagePath() const { return m_root + QStringLiteral("macro_manage.ini"); }
    QString macroListPath() const { return m_root + QStringLiteral("macrolist.ini"); }
    QString profilesDir() const { return m_root + QStringLiteral("Profiles/"); }
    QString macrosDir() const { return m_root + QStringLiteral("Macros/"); }

    // Empty when the name is refused.
    std::optional<QString> profilePath(const QString& name) const;
    std::optional<QString> macroPath(const QString& name) const;

private:
    QString m_root;
};

} // namespace q5
