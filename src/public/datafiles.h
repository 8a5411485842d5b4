#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The sections and keys of the two management files, profile_manage.ini and
// macro_manage.ini, and the reads and writes of what they hold. The device
// host and the tray program read these files too, so every name is spelled
// here and nowhere else.

namespace q5 {

class DataFolder;
class IniDocument;

namespace datafiles {

// Every single-valued section of the two files keeps its value under "1".
inline const QString kValueKey = QStringLiteral("1");

// profile_manage.ini. The misspelt "PROILE" is how the files have always
// been written; renaming it would orphan every existing list.
inline const QString kProfileCount = QStringLiteral("PROILE_COUNT");
inline const QString kProfileList = QStringLiteral("PROILE_LIST");
inline const QString kCurrentProfile = QStringLiteral("CURRENT_PROFILE");
inline const QString kMousePlugIn = QStringLiteral("MOUSE_PLUG_IN");

// macro_manage.ini.
inline const QString kMacroCount = QStringLiteral("MACRO_COUNT");
inline const QString kMacroList = QStringLiteral("MACRO_LIST");

// An ordered list of names: a count under `countSection`, then the names
// under the keys "1".."count" of `listSection`. Keys past the count are left
// over from a longer list and are not names.
struct NameList
{
    const QString& countSection;
    const QString& listSection;
};
inline const NameList kProfiles{kProfileCount, kProfileList};
inline const NameList kMacros{kMacroCount, kMacroList};

// The count comes from a file anyone can edit: no list holds more, and a
// reader goes no further, so a silly count cannot exhaust memory.
inline constexpr int kMaxListedNames = 10000;

inline QString ListKey(int position) // 1-based
{
    return QString::number(position);
}

// The stored count; nothing when it is missing.
std::optional<int> ReadCount(const IniDocument& doc, const NameList& list);
// The names "1".."count" as stored (a missing one reads as empty), at most
// kMaxListedNames; none when the count is missing or below 1.
QStringList ReadNames(const IniDocument& doc, const NameList& list);
// The count, then every name. Keys a longer list left behind stay. False
// when a name cannot be written (it would break the line).
bool WriteNames(IniDocument& doc, const NameList& list, const QStringList& names);

// The current profile's name; empty when none is named.
QString ReadCurrentProfile(const IniDocument& doc);
bool WriteCurrentProfile(const DataFolder& folder, const QString& name);

// The plug state the device host keeps: 0 no mouse, another number a mouse,
// -1 when missing or empty (unknown).
int ReadPlugState(const IniDocument& doc);
// A number, or nothing for "unknown" (an empty value, as a stopped host
// leaves it).
bool WritePlugState(const DataFolder& folder, std::optional<int> state);

} // namespace datafiles
} // namespace q5
