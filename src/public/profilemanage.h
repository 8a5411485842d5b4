#pragma once

#include "public/datafolder.h"

#include <QString>
#include <QStringList>

namespace q5 {

struct SettingsRecord;

// The two folders the program works with: the program folder (the factory
// files beside the executable) and the per-user data folder.
struct DataFolders
{
    QString programFolder; // ends with '/'
    DataFolder data;
};

// The data folder is DataFolder::DefaultRoot(); when no home or config folder
// can be determined, the program folder. Idempotent; creates nothing.
DataFolders InitDataFolders(const QString& programFolder);

// Called once at start-up. An existing data folder that others can read is
// made private first (with a log line). Then the first-run copy, decided by
// profile_manage.ini alone: when it is missing,
// Profiles/ and Macros/ are made and config.ini (as Profiles/Default.ini),
// profile_manage.ini, macro_manage.ini and macrolist.ini are copied from the
// program folder, each only when missing; new folders are private (0700).
// Returns whether the copy ran.
bool PrepareDataFolder(const DataFolders& folders);

// The plug state the device host keeps; -1 when missing (which counts as
// connected).
int IsMousePlugged(const DataFolder& folder);
inline bool MouseConnected(int plugged)
{
    return plugged != 0;
}

// Appends the profile names of profile_manage.ini to `names`. A name that is
// not a safe file name is skipped with a log line.
void GetProfileList(QStringList& names, const DataFolder& folder);
QString CurrentProfileName(const DataFolder& folder);
// The current profile the main window loads: the stored one when `names`
// (the profile list) holds it, else the first listed profile, which then
// becomes the stored current profile too, with a log line. A name set by hand that the
// list does not hold would otherwise load as the defaults, and Apply would
// save a file no list names while the device host took another.
QString ListedCurrentProfile(const DataFolder& folder, const QStringList& names);

// Makes a profile the contents of the working record and the baseline: the
// raw file into `loaded`, its validated copy into `working`, and `baseline`
// := `working`.
void GetAllSetting(SettingsRecord& loaded, SettingsRecord& working, SettingsRecord& baseline,
                   const QString& name, const DataFolder& folder);

// The record side of the group switch another program asks for: a group
// number 1..5 becomes the current group. False (nothing changes) otherwise.
bool SwitchToGroupNumber(SettingsRecord& working, std::uint64_t groupNumber);

} // namespace q5
