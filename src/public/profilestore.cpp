#include "public/profilestore.h"

#include "public/applinks.h"
#include "public/atomicfile.h"
#include "public/datafiles.h"
#include "public/inifile.h"
#include "public/profilefile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfileStore, "q5.profiles.store", QtWarningMsg)

namespace q5 {

ProfileStore::ProfileStore(QStringList& names, DataFolders folders)
    : m_names(names), m_folders(std::move(folders))
{
}

bool ProfileStore::SaveProfileList()
{
    // One replace of the file, so the device host never reads a count that
    // does not match the names.
    const bool ok = CIniFile(m_folders.data.profileManagePath()).Edit([this](IniDocument& doc) {
        return datafiles::WriteNames(doc, datafiles::kProfiles, m_names);
    });
    if (!ok)
        qCWarning(lcProfileStore) << "the profile list could not be written to"
                                  << m_folders.data.profileManagePath();
    return ok;
}

bool ProfileStore::SetCurrentProfile(const QString& name)
{
    const bool ok = datafiles::WriteCurrentProfile(m_folders.data, name);
    if (!ok)
        qCWarning(lcProfileStore) << "the current profile could not be set to" << name;
    return ok;
}

QString ProfileStore::CurrentProfile() const
{
    return CurrentProfileName(m_folders.data);
}

QString ProfileStore::TitleOf(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

ProfileStore::Outcome ProfileStore::CheckNewName(const QString& name) const
{
    if (!IsStorableName(name))
        return Outcome::NotAFileName;
    // Two entries of one name would share one file, and deleting either
    // would take the other's file with it.
    if (m_names.contains(name))
        return Outcome::NameTaken;
    return Outcome::Done;
}

ProfileStore::Outcome ProfileStore::Append(const QString& name, bool makeCurrent, const QString& copied)
{
    m_names.append(name);
    bool ok = SaveProfileList();
    if (ok && makeCurrent && !SetCurrentProfile(name)) {
        // Listed but not current: the user asked for both, so neither stays.
        m_names.removeLast();
        if (!SaveProfileList()) {
            // The list names it for good now; its file must stay with it.
            m_names.append(name);
            qCWarning(lcProfileStore) << "profile" << name << "is listed but could not be made current";
            return Outcome::NotWritten;
        }
        ok = false;
    } else if (!ok) {
        m_names.removeLast();
    }
    if (ok)
        return Outcome::Done;
    if (!copied.isEmpty() && !QFile::remove(copied))
        qCWarning(lcProfileStore) << "the copy made for" << name << "stays behind:" << copied;
    return Outcome::NotWritten;
}

ProfileStore::Outcome ProfileStore::CreateFromFactory(const QString& chosenPath)
{
    const QString name = TitleOf(chosenPath);
    if (const Outcome check = CheckNewName(name); check != Outcome::Done)
        return check;
    const QString target = *m_folders.data.profilePath(name);
    const CopyResult copy =
        CopyIntoDataFolder(m_folders.programFolder + QStringLiteral("config.ini"), target);
    switch (copy) {
    case CopyResult::Copied:
        break;
    case CopyResult::TargetExists:
        // A file of that name that the list did not know becomes the profile.
        qCInfo(lcProfileStore) << "new profile" << name << "takes the existing file" << target;
        break;
    case CopyResult::SourceMissing:
        // Without the factory file the profile loads as the validated
        // defaults, which is what the factory file holds.
        qCWarning(lcProfileStore) << "no factory profile; new profile" << name << "starts without a file";
        break;
    case CopyResult::SourceUnusable:
    case CopyResult::NotWritten:
        return Outcome::NotWritten;
    }
    return Append(name, true, copy == CopyResult::Copied ? target : QString());
}

ProfileStore::Outcome ProfileStore::Import(const QString& chosenPath)
{
    const QString name = TitleOf(chosenPath);
    if (const Outcome check = CheckNewName(name); check != Outcome::Done)
        return check;
    // Under the profile's name with the extension profiles have, whatever the
    // chosen file's own extension was: the list finds profiles by that name.
    const QString target = *m_folders.data.profilePath(name);
    const CopyResult copy = CopyIntoDataFolder(chosenPath, target);
    switch (copy) {
    case CopyResult::Copied:
        // Checked on the copy: the chosen file may be anything, and only the
        // copy is known to be a regular file of sensible size.
        if (!HoldsProfileKeys(CIniFile(target).Snapshot())) {
            qCInfo(lcProfileStore) << chosenPath << "holds none of a profile's keys; not imported";
            QFile::remove(target);
            return Outcome::NotAProfile;
        }
        break;
    case CopyResult::TargetExists:
        qCInfo(lcProfileStore) << "import of" << chosenPath << "keeps the existing file" << target;
        break;
    case CopyResult::SourceMissing:
    case CopyResult::SourceUnusable:
    case CopyResult::NotWritten:
        return Outcome::NotWritten;
    }
    return Append(name, true, copy == CopyResult::Copied ? target : QString());
}

ProfileStore::Outcome ProfileStore::SaveCopy(int index, const QString& chosenPath)
{
    if (index < 0 || index >= m_names.size())
        return Outcome::Unchanged;
    const QString name = TitleOf(chosenPath);
    if (const Outcome check = CheckNewName(name); check != Outcome::Done)
        return check;
    const auto source = m_folders.data.profilePath(m_names[index]);
    if (!source)
        return Outcome::NotAFileName;
    const QString target = *m_folders.data.profilePath(name);
    const CopyResult copy = CopyIntoDataFolder(*source, target);
    switch (copy) {
    case CopyResult::Copied:
        break;
    case CopyResult::TargetExists:
        qCInfo(lcProfileStore) << "copy" << name << "keeps the existing file of that name";
        break;
    case CopyResult::SourceMissing:
        // The original has no file either; both load as the defaults.
        break;
    case CopyResult::SourceUnusable:
    case CopyResult::NotWritten:
        return Outcome::NotWritten;
    }
    return Append(name, false, copy == CopyResult::Copied ? target : QString());
}

ProfileStore::Outcome ProfileStore::Rename(int index, const QString& newName)
{
    if (index < 0 || index >= m_names.size())
        return Outcome::Unchanged;
    const QString old = m_names[index];
    if (newName == old)
        return Outcome::Unchanged;
    if (old == CurrentProfile())
        return Outcome::CurrentProfile;
    if (const Outcome check = CheckNewName(newName); check != Outcome::Done)
        return check;
    const auto from = m_folders.data.profilePath(old);
    const QString to = *m_folders.data.profilePath(newName);
    CopyResult copy = CopyResult::SourceMissing;
    if (from)
        copy = CopyIntoDataFolder(*from, to);
    switch (copy) {
    case CopyResult::Copied:
    case CopyResult::SourceMissing: // nothing to carry over: only the name changes
        break;
    case CopyResult::TargetExists:
        // The list would name a file that holds another profile.
        return Outcome::NameTaken;
    case CopyResult::SourceUnusable:
    case CopyResult::NotWritten:
        return Outcome::NotWritten;
    }

    // The programs linked to the profile go with it; a rename that cannot
    // take them along does not happen, or they would switch to nothing.
    AppLinks links(m_folders.data);
    if (links.RenameProfile(old, newName) == AppLinks::Outcome::NotWritten) {
        if (copy == CopyResult::Copied)
            QFile::remove(to);
        return Outcome::NotWritten;
    }
    m_names[index] = newName;
    if (!SaveProfileList()) {
        m_names[index] = old;
        links.RenameProfile(newName, old);
        if (copy == CopyResult::Copied)
            QFile::remove(to);
        return Outcome::NotWritten;
    }
    // The old file goes only once the new one holds the profile and the
    // list names it.
    if (copy == CopyResult::Copied && !QFile::remove(*from))
        qCWarning(lcProfileStore) << "renamed profile's old file stays:" << *from;
    return Outcome::Done;
}

ProfileStore::Outcome ProfileStore::Delete(int index)
{
    if (index < 0 || index >= m_names.size())
        return Outcome::Unchanged;
    const QString name = m_names[index];
    if (name == CurrentProfile())
        return Outcome::CurrentProfile;

    m_names.removeAt(index);
    if (!SaveProfileList()) {
        m_names.insert(index, name);
        return Outcome::NotWritten;
    }
    const auto file = m_folders.data.profilePath(name);
    if (file && QFileInfo::exists(*file) && !QFile::remove(*file)) {
        qCWarning(lcProfileStore) << "cannot delete" << *file;
        m_names.insert(index, name);
        SaveProfileList();
        return Outcome::NotWritten;
    }
    // Left behind, the links would give a later profile of that name programs
    // the user never linked to it.
    if (AppLinks(m_folders.data).DropProfile(name) == AppLinks::Outcome::NotWritten)
        qCWarning(lcProfileStore) << "the program links of the deleted profile" << name << "stay in"
                                  << AppLinks(m_folders.data).path();
    return Outcome::Done;
}

} // namespace q5
