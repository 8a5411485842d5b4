#include "profiles/profilestore.h"

#include "public/applinks.h"
#include "public/atomicfile.h"
#include "public/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfileStore, "q5.profiles.store", QtWarningMsg)

namespace q5 {

namespace {

const QString kOne = QStringLiteral("1");
const QString kCountSection = QStringLiteral("PROILE_COUNT");
const QString kListSection = QStringLiteral("PROILE_LIST");
const QString kCurrentSection = QStringLiteral("CURRENT_PROFILE");

} // namespace

ProfileStore::ProfileStore(QStringList& names, DataFolders folders)
    : m_names(names), m_folders(std::move(folders))
{
}

bool ProfileStore::SaveProfileList()
{
    // One replace of the file, so the device host never reads a count that
    // does not match the names.
    const bool ok = CIniFile(m_folders.data.profileManagePath()).Edit([this](IniDocument& doc) {
        doc.WriteInt(kCountSection, kOne, int(m_names.size()));
        for (int i = 0; i < m_names.size(); ++i)
            doc.WriteString(kListSection, QString::number(i + 1), m_names[i]);
        return true;
    });
    if (!ok)
        qCWarning(lcProfileStore) << "the profile list could not be written to"
                                  << m_folders.data.profileManagePath();
    return ok;
}

bool ProfileStore::SetCurrentProfile(const QString& name)
{
    const bool ok = CIniFile(m_folders.data.profileManagePath()).WriteString(kCurrentSection, kOne, name);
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

ProfileStore::Copy ProfileStore::CopyNoReplace(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return Copy::TargetExists;
    bool missing = false;
    const auto bytes = ReadWholeFile(from, &missing);
    if (!bytes) {
        qCWarning(lcProfileStore) << "cannot read" << from;
        return missing ? Copy::SourceMissing : Copy::Failed;
    }
    MakePrivateFolder(QFileInfo(to).absolutePath());
    bool appeared = false;
    const bool ok = UpdateFileAtomically(to, [&](const QByteArray& current) -> std::optional<QByteArray> {
        if (!current.isEmpty()) {
            appeared = true; // made meanwhile by someone else: theirs stays
            return std::nullopt;
        }
        return *bytes;
    });
    if (appeared)
        return Copy::TargetExists;
    if (!ok) {
        qCWarning(lcProfileStore) << "cannot write" << to;
        return Copy::Failed;
    }
    return Copy::Copied;
}

ProfileStore::Outcome ProfileStore::CheckNewName(const QString& name) const
{
    if (!IsSafeFileName(name))
        return Outcome::NotAFileName;
    // Two entries of one name would share one file, and deleting either
    // would take the other's file with it.
    if (m_names.contains(name))
        return Outcome::NameTaken;
    return Outcome::Done;
}

ProfileStore::Outcome ProfileStore::Append(const QString& name, bool makeCurrent)
{
    m_names.append(name);
    if (!SaveProfileList()) {
        m_names.removeLast();
        return Outcome::NotWritten;
    }
    if (makeCurrent && !SetCurrentProfile(name))
        return Outcome::NotWritten;
    return Outcome::Done;
}

ProfileStore::Outcome ProfileStore::CreateFromFactory(const QString& chosenPath)
{
    const QString name = TitleOf(chosenPath);
    if (const Outcome check = CheckNewName(name); check != Outcome::Done)
        return check;
    const QString target = *m_folders.data.profilePath(name);
    switch (CopyNoReplace(m_folders.programFolder + QStringLiteral("config.ini"), target)) {
    case Copy::Copied:
        break;
    case Copy::TargetExists:
        // A file of that name that the list did not know becomes the profile.
        qCInfo(lcProfileStore) << "new profile" << name << "takes the existing file" << target;
        break;
    case Copy::SourceMissing:
        // Without the factory file the profile loads as the validated
        // defaults, which is what the factory file holds.
        qCWarning(lcProfileStore) << "no factory profile; new profile" << name << "starts without a file";
        break;
    case Copy::Failed:
        return Outcome::NotWritten;
    }
    return Append(name, true);
}

ProfileStore::Outcome ProfileStore::Import(const QString& chosenPath)
{
    const QString name = TitleOf(chosenPath);
    if (const Outcome check = CheckNewName(name); check != Outcome::Done)
        return check;
    // Under the profile's name with the extension profiles have, whatever the
    // chosen file's own extension was: the list finds profiles by that name.
    const QString target = *m_folders.data.profilePath(name);
    switch (CopyNoReplace(chosenPath, target)) {
    case Copy::Copied:
        break;
    case Copy::TargetExists:
        qCInfo(lcProfileStore) << "import of" << chosenPath << "keeps the existing file" << target;
        break;
    case Copy::SourceMissing:
    case Copy::Failed:
        return Outcome::NotWritten;
    }
    return Append(name, true);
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
    switch (CopyNoReplace(*source, *m_folders.data.profilePath(name))) {
    case Copy::Copied:
        break;
    case Copy::TargetExists:
        qCInfo(lcProfileStore) << "copy" << name << "keeps the existing file of that name";
        break;
    case Copy::SourceMissing:
        // The original has no file either; both load as the defaults.
        break;
    case Copy::Failed:
        return Outcome::NotWritten;
    }
    return Append(name, false);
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
    Copy copy = Copy::SourceMissing;
    if (from)
        copy = CopyNoReplace(*from, to);
    switch (copy) {
    case Copy::Copied:
    case Copy::SourceMissing: // nothing to carry over: only the name changes
        break;
    case Copy::TargetExists:
        // The list would name a file that holds another profile.
        return Outcome::NameTaken;
    case Copy::Failed:
        return Outcome::NotWritten;
    }

    // The programs linked to the profile go with it; a rename that cannot
    // take them along does not happen, or they would switch to nothing.
    AppLinks links(m_folders.data);
    if (links.RenameProfile(old, newName) == AppLinks::Outcome::NotWritten) {
        if (copy == Copy::Copied)
            QFile::remove(to);
        return Outcome::NotWritten;
    }
    m_names[index] = newName;
    if (!SaveProfileList()) {
        m_names[index] = old;
        links.RenameProfile(newName, old);
        if (copy == Copy::Copied)
            QFile::remove(to);
        return Outcome::NotWritten;
    }
    // The old file goes only once the new one holds the profile and the
    // list names it.
    if (copy == Copy::Copied && !QFile::remove(*from))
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
