#pragma once

#include "public/profilemanage.h"

#include <QString>
#include <QStringList>

namespace q5 {

// The stored profiles as the profile menu changes them: the program-wide
// profile-name list, its copy in profile_manage.ini and the profile files in
// the data folder's Profiles/ folder. Qt Core only; the menu shows the
// outcomes.
//
// Every name a profile gets becomes a file name in Profiles/, so whatever
// folder a file dialog pointed at, the file goes there under its title: a
// profile stored anywhere else could never be loaded by its name.
class ProfileStore
{
public:
    enum class Outcome
    {
        Done,
        Unchanged,      // nothing to do (the same name, an index that names no profile)
        NameTaken,      // the list, or a file of Profiles/, already holds the name
        NotAFileName,   // the name would leave its folder, or is empty
        CurrentProfile, // the profile in use cannot be renamed or deleted
        NotWritten,     // a file could not be written or removed; nothing changed
        NotAProfile,    // an imported file holds none of a profile's keys; nothing changed
    };

    ProfileStore(QStringList& names, DataFolders folders);

    const QStringList& names() const { return m_names; }
    const DataFolder& data() const { return m_folders.data; }

    // The count and the names of the management file. Keys a longer list left
    // behind stay in the file.
    bool SaveProfileList();
    // The current profile of the management file.
    bool SetCurrentProfile(const QString& name);
    QString CurrentProfile() const;

    // The title a profile gets from a chosen file: its name without folder
    // and extension.
    static QString TitleOf(const QString& path);

    // A profile from the factory defaults (config.ini of the program folder)
    // under the title of `chosenPath`, appended to the list and made current.
    Outcome CreateFromFactory(const QString& chosenPath);
    // A copy of the profile file at `chosenPath` under its title, appended
    // and made current.
    Outcome Import(const QString& chosenPath);
    // A copy of profile `index` under the title of `chosenPath`, appended;
    // the current profile stays.
    Outcome SaveCopy(int index, const QString& chosenPath);
    // Profile `index` is called `newName` from now on; its file follows.
    Outcome Rename(int index, const QString& newName);
    // Profile `index` and its file go.
    Outcome Delete(int index);

private:
    // Appends `name` whose file is in place and saves the list. When the list
    // or the current profile cannot be written, the append is undone, and
    // so is the copy `copied` names (empty for none): a file left behind
    // would be taken over silently by the next try under that name.
    Outcome Append(const QString& name, bool makeCurrent, const QString& copied);
    Outcome CheckNewName(const QString& name) const;

    QStringList& m_names;
    DataFolders m_folders;
};

} // namespace q5
