#include "public/profilemanage.h"

#include "public/atomicfile.h"
#include "public/datafiles.h"
#include "public/inifile.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace q5 {

namespace {

// Copies a factory file so that a crash half-way never leaves a partial
// management file behind: the copy appears whole or not at all.
void CopyIfMissing(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return;
    const auto bytes = ReadWholeFile(from);
    if (!bytes) {
        qCWarning(lcProfiles) << "factory file missing:" << from;
        return;
    }
    const bool ok = UpdateFileAtomically(to, [&](const QByteArray& current) -> std::optional<QByteArray> {
        if (!current.isEmpty())
            return std::nullopt; // someone else made it meanwhile: keep theirs
        return *bytes;
    });
    if (!ok)
        qCWarning(lcProfiles) << "could not copy" << from << "to" << to;
}

// Earlier versions made the data folder with the user's umask, often
// readable by everyone. Only our own folder is touched, never the program
// folder that stands in when there is no home.
void TightenDataFolder(const DataFolders& folders)
{
    const QString& root = folders.data.root();
    if (root == folders.programFolder)
        return;
    const QByteArray native = QFile::encodeName(root);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) == 0)
        return;
    const mode_t before = st.st_mode & 07777;
    if (::chmod(native.constData(), 0700) == 0)
        qCInfo(lcProfiles).nospace() << "made the data folder " << root << " private (mode " << Qt::oct
                                     << before << " -> 700)";
    else
        qCWarning(lcProfiles) << "could not make the data folder" << root
                              << "private:" << std::strerror(errno);
}

} // namespace

DataFolders InitDataFolders(const QString& programFolder)
{
    QString program = programFolder;
    if (!program.endsWith(u'/'))
        program += u'/';
    const QString home = QDir::homePath();
    const bool haveHome = !qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty() ||
                          (!home.isEmpty() && home != QDir::rootPath() && QFileInfo(home).isDir());
    return DataFolders{program, DataFolder(haveHome ? DataFolder::DefaultRoot() : program)};
}

bool PrepareDataFolder(const DataFolders& folders)
{
    const DataFolder& data = folders.data;
    TightenDataFolder(folders);
    if (QFileInfo::exists(data.profileManagePath()))
        return false;
    MakePrivateFolder(data.profilesDir());
    MakePrivateFolder(data.macrosDir());
    const QString& from = folders.programFolder;
    CopyIfMissing(from + QStringLiteral("config.ini"), *data.profilePath(QStringLiteral("Default")));
    CopyIfMissing(from + QStringLiteral("profile_manage.ini"), data.profileManagePath());
    CopyIfMissing(from + QStringLiteral("macro_manage.ini"), data.macroManagePath());
    CopyIfMissing(from + QStringLiteral("macrolist.ini"), data.macroListPath());
    return true;
}

int IsMousePlugged(const DataFolder& folder)
{
    return datafiles::ReadPlugState(CIniFile(folder.profileManagePath()).Snapshot());
}

void GetProfileList(QStringList& names, const DataFolder& folder)
{
    const CIniFile file(folder.profileManagePath());
    const QStringList listed = datafiles::ReadNames(file.Snapshot(), datafiles::kProfiles);
    for (int i = 1; i <= listed.size(); ++i) {
        const QString& name = listed[i - 1];
        if (!IsSafeFileName(name)) {
            qCWarning(lcProfiles) << "skipping profile entry" << i << "of" << folder.profileManagePath()
                                  << "- not a usable file name:" << name;
            continue;
        }
        names.append(name);
    }
}

QString CurrentProfileName(const DataFolder& folder)
{
    return datafiles::ReadCurrentProfile(CIniFile(folder.profileManagePath()).Snapshot());
}

QString ListedCurrentProfile(const DataFolder& folder, const QStringList& names)
{
    const QString name = CurrentProfileName(folder);
    if (names.isEmpty() || names.contains(name))
        return name;
    const QString first = names.front();
    qCWarning(lcProfiles) << "the current profile" << name << "of" << folder.profileManagePath()
                          << "is not in the profile list; using" << first;
    if (!datafiles::WriteCurrentProfile(folder, first))
        qCWarning(lcProfiles) << "the current profile could not be set to" << first;
    return first;
}

void GetAllSetting(SettingsRecord& loaded, SettingsRecord& working, SettingsRecord& baseline,
                   const QString& name, const DataFolder& folder)
{
    InitSettings(loaded);
    if (!LoadProfile(loaded, name, folder))
        qCWarning(lcProfiles) << "profile name is not a usable file name, using defaults:" << name;
    CheckSettings(working, loaded);
    std::memcpy(&baseline, &working, sizeof(SettingsRecord));
}

bool SwitchToGroupNumber(SettingsRecord& working, std::uint64_t groupNumber)
{
    if (groupNumber < 1 || groupNumber > static_cast<std::uint64_t>(kGroupCount))
        return false;
    working.Profile = static_cast<std::uint32_t>(groupNumber - 1);
    return true;
}

} // namespace q5
