#include "cli/cli.h"

#include "platform/services.h"
#include "public/datafiles.h"
#include "public/inifile.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/profilestore.h"
#include "public/settingsrecord.h"

#include <QFile>

#include <functional>

namespace q5::cli {
namespace {

// profile_manage.ini, refused with a message when it is not there: an empty
// answer would look like a data folder without profiles.
std::optional<CIniFile> OpenProfileManage(const DataFolder& folder)
{
    const QString path = folder.profileManagePath();
    if (!CheckFileReadable(path))
        return std::nullopt;
    return CIniFile(path);
}

// Any file reads as a profile, every missing value taking its default. One
// without a single [Setting] value is some other file (or a damaged one), and
// showing the defaults for it would hide that.
bool LooksLikeProfile(const IniDocument& doc)
{
    const QString setting = QStringLiteral("Setting");
    for (const char16_t* key : {u"Profile", u"TrayEnabled", u"MouseButtons", u"PollingRate"}) {
        if (doc.HasKey(setting, QString::fromUtf16(key)))
            return true;
    }
    return false;
}

// The list as the profile menu has it, with the position of `name`; a
// message when the name is not a name or not listed.
std::optional<int> ListedIndex(const QStringList& names, const QString& name)
{
    // Listed names may be older than today's naming rules; only one that
    // could leave its folder is refused outright.
    if (!IsSafeFileName(name)) {
        CheckSafeName(name, NamedFile::Profile);
        return std::nullopt;
    }
    const int index = int(names.indexOf(name));
    if (index < 0) {
        Fail(QStringLiteral("there is no profile '%1' (see 'q5ctl profile list')").arg(name));
        return std::nullopt;
    }
    return index;
}

int Refused(ProfileStore::Outcome outcome, const ProfileStore& store, const QString& name)
{
    using Outcome = ProfileStore::Outcome;
    switch (outcome) {
    case Outcome::Done:
        return kExitOk;
    case Outcome::Unchanged:
        return Fail(QStringLiteral("nothing to do: the profile is called '%1' already").arg(name));
    case Outcome::NameTaken:
        return Fail(
            QStringLiteral("there is a profile '%1' already (in the list or as a file in %2); nothing "
                           "changed")
                .arg(name, store.data().profilesDir()));
    case Outcome::NotAFileName:
        CheckSafeName(name, NamedFile::Profile);
        return kExitFailed;
    case Outcome::CurrentProfile:
        return Fail(QStringLiteral("'%1' is the current profile; make another one current first ('q5ctl "
                                   "profile use'); nothing changed")
                        .arg(name));
    case Outcome::NotWritten:
        return Fail(QStringLiteral("%1 or a file of %2 could not be written; nothing changed")
                        .arg(store.data().profileManagePath(), store.data().profilesDir()));
    case Outcome::NotAProfile:
        return Fail(QStringLiteral("'%1' is not a profile; nothing changed").arg(name));
    }
    return kExitFailed;
}

// The store over the list the profile menu would show, or nothing after a
// message when the list cannot be read or changed now.
struct ListedProfiles
{
    QStringList names;
    ProfileStore store;

    explicit ListedProfiles(const DataFolder& folder)
        : store(names, DataFolders{platform::ProgramFolder(), folder})
    {
        GetProfileList(names, folder);
    }
};

bool CheckCanChange(const DataFolder& folder)
{
    return CheckFileReadable(folder.profileManagePath()) && CheckProgramClosed();
}

// Runs `change` on the listed profile `from`, when `to` (the name it leaves
// behind or takes) can be a profile's name and the lists may change now;
// otherwise says why and changes nothing.
int ChangeListed(const Invocation& call, const QString& from, const QString& to,
                 const std::function<int(ListedProfiles& listed, int index)>& change)
{
    if (!CheckSafeName(to, NamedFile::Profile) || !CheckCanChange(call.folder))
        return kExitFailed;
    ListedProfiles listed(call.folder);
    const std::optional<int> index = ListedIndex(listed.names, from);
    if (!index)
        return kExitFailed;
    return change(listed, *index);
}

} // namespace

int ProfileShow(const Invocation& call)
{
    const std::optional<QString> path = SourceFile(call, NamedFile::Profile);
    if (!path)
        return kExitFailed;

    const CIniFile file(*path);
    const IniDocument& doc = file.Snapshot();
    if (!LooksLikeProfile(doc))
        return Fail(QStringLiteral("%1 is not a profile: its [Setting] section has no values").arg(*path));
    if (call.raw) {
        QFile raw(*path);
        if (!raw.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("%1 cannot be read").arg(*path));
        PrintOut(raw.readAll());
        return kExitOk;
    }

    // As the program loads it: values out of range become what the windows
    // show and the device host is given.
    SettingsRecord loaded;
    InitSettings(loaded);
    ReadProfileKeys(doc, loaded);
    SettingsRecord checked;
    CheckSettings(checked, loaded);
    PrintOut(ProfileTable(checked));
    return kExitOk;
}

int ProfileList(const Invocation& call)
{
    const std::optional<CIniFile> file = OpenProfileManage(call.folder);
    if (!file)
        return kExitFailed;
    const std::optional<int> count = datafiles::ReadCount(file->Snapshot(), datafiles::kProfiles);
    if (!count)
        return Fail(QStringLiteral("%1 holds no profile count").arg(file->path()));
    if (*count < 0 || *count > datafiles::kMaxListedNames)
        return Fail(QStringLiteral("%1 is damaged: it claims %2 profiles")
                        .arg(file->path(), QString::number(*count)));
    // What the profile menu lists: an entry that is no usable file name is
    // skipped there too (with a line on stderr).
    QStringList names;
    GetProfileList(names, call.folder);
    QString text;
    for (const QString& name : names)
        text += name + u'\n';
    PrintOut(text);
    return kExitOk;
}

int ProfileCurrent(const Invocation& call)
{
    const std::optional<CIniFile> file = OpenProfileManage(call.folder);
    if (!file)
        return kExitFailed;
    const QString name = datafiles::ReadCurrentProfile(file->Snapshot());
    if (name.isEmpty())
        return Fail(QStringLiteral("%1 names no current profile").arg(file->path()));
    PrintOut(name + u'\n');
    return kExitOk;
}

int ProfileNew(const Invocation& call)
{
    const QString& name = call.args[0];
    if (!CheckSafeName(name, NamedFile::Profile) || !CheckCanChange(call.folder))
        return kExitFailed;
    ListedProfiles listed(call.folder);
    const QString before = listed.store.CurrentProfile();
    const QString chosen = call.folder.profilesDir() + name + QStringLiteral(".ini");
    if (const int status = Refused(listed.store.CreateFromFactory(chosen), listed.store, name))
        return status;
    PrintOut(QStringLiteral("created profile '%1' with the factory settings and made it current (it was "
                            "'%2'); the mouse takes it over at 'q5ctl profile use %1' or the next Apply\n")
                 .arg(name, before));
    return kExitOk;
}

int ProfileCopy(const Invocation& call)
{
    const QString& from = call.args[0];
    const QString& to = call.args[1];
    return ChangeListed(call, from, to, [&](ListedProfiles& listed, int index) {
        const QString chosen = call.folder.profilesDir() + to + QStringLiteral(".ini");
        if (const int status = Refused(listed.store.SaveCopy(index, chosen), listed.store, to))
            return status;
        PrintOut(QStringLiteral("copied profile '%1' to '%2'; the current profile stays '%3'\n")
                     .arg(from, to, listed.store.CurrentProfile()));
        return kExitOk;
    });
}

int ProfileRename(const Invocation& call)
{
    const QString& from = call.args[0];
    const QString& to = call.args[1];
    return ChangeListed(call, from, to, [&](ListedProfiles& listed, int index) {
        const ProfileStore::Outcome outcome = listed.store.Rename(index, to);
        if (const int status =
                Refused(outcome, listed.store, outcome == ProfileStore::Outcome::CurrentProfile ? from : to))
            return status;
        PrintOut(QStringLiteral("renamed profile '%1' to '%2' (its linked programs go with it); the current "
                                "profile stays '%3'\n")
                     .arg(from, to, listed.store.CurrentProfile()));
        return kExitOk;
    });
}

int ProfileDelete(const Invocation& call)
{
    const QString& name = call.args[0];
    return ChangeListed(call, name, name, [&](ListedProfiles& listed, int index) {
        if (const int status = Refused(listed.store.Delete(index), listed.store, name))
            return status;
        PrintOut(QStringLiteral("deleted profile '%1' and its file; the current profile stays '%2'\n")
                     .arg(name, listed.store.CurrentProfile()));
        return kExitOk;
    });
}

} // namespace q5::cli
