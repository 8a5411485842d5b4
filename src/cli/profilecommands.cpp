#include "cli/cli.h"

#include "public/inifile.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"

namespace q5::cli {
namespace {

// No profile menu holds anywhere near this many profiles; a larger count is a
// damaged file, and listing it would print millions of empty names.
constexpr int kMaxListedProfiles = 10000;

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

    SettingsRecord loaded;
    InitSettings(loaded);
    ReadProfileKeys(doc, loaded);
    if (call.raw) {
        PrintOut(ProfileText(loaded));
        return kExitOk;
    }
    SettingsRecord checked;
    CheckSettings(checked, loaded);
    PrintOut(ProfileText(checked));
    return kExitOk;
}

int ProfileList(const Invocation& call)
{
    const std::optional<CIniFile> file = OpenProfileManage(call.folder);
    if (!file)
        return kExitFailed;
    const IniDocument& doc = file->Snapshot();
    const QString countSection = QStringLiteral("PROILE_COUNT");
    const QString countKey = QStringLiteral("1");
    if (!doc.HasKey(countSection, countKey))
        return Fail(QStringLiteral("%1 holds no profile count").arg(file->path()));
    const int count = doc.GetInt(countSection, countKey, -1);
    if (count < 0 || count > kMaxListedProfiles)
        return Fail(
            QStringLiteral("%1 is damaged: it claims %2 profiles").arg(file->path(), QString::number(count)));
    // Keys past the count are left over from a longer list and are not names.
    QString names;
    for (int i = 1; i <= count; ++i)
        names += doc.GetString(QStringLiteral("PROILE_LIST"), QString::number(i), QString()) + u'\n';
    PrintOut(names);
    return kExitOk;
}

int ProfileCurrent(const Invocation& call)
{
    const std::optional<CIniFile> file = OpenProfileManage(call.folder);
    if (!file)
        return kExitFailed;
    const QString name = file->GetString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"));
    if (name.isEmpty())
        return Fail(QStringLiteral("%1 names no current profile").arg(file->path()));
    PrintOut(name + u'\n');
    return kExitOk;
}

} // namespace q5::cli
