#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcProfiles)

namespace q5 {

class DataFolder;
class IniDocument;
class PointerSettingsWriter;
struct SettingsGroup;
struct SettingsRecord;

// The profile file is the contract with the device host: one "Setting"
// section, GROUP0..GROUP4, and a ButtonAssigned<g>_<n> section per button.
// A mapping file holds one group, numbered as group 0, in section "GROUP".

enum class ProfileSaveResult
{
    Saved,
    NotAFileName, // the profile's name cannot be a file name
    NotWritten,   // the file could not be written (a read-only or full folder)
};

// Writes the whole record to Profiles/<name>.ini in one atomic replace, then
// the current group's pointer settings. Keys the program does not know
// survive. When the profile is not saved the pointer settings are left
// alone. Pointer settings that could not be written are logged only: the
// profile is what the device takes over.
[[nodiscard]] ProfileSaveResult SaveProfile(const SettingsRecord& record, const QString& name,
                                            const DataFolder& folder, PointerSettingsWriter& pointerSettings);
// Reads Profiles/<name>.ini into a record put into the not-yet-read state by
// InitSettings; the caller validates. A missing file reads as a file with no
// keys. False only when the name is not a file name (the record is then as a
// missing file leaves it).
bool LoadProfile(SettingsRecord& record, const QString& name, const DataFolder& folder);

bool ExportMapping(const SettingsGroup& group, int groupIndex, const QString& path);
// Imported values are not validated here; they reach the device only through
// a later save. False, and the group left as it was, when the file's "GROUP"
// section holds none of a mapping's keys: it is not a mapping.
bool ImportMapping(SettingsGroup& group, int groupIndex, const QString& path);
// Whether the document's "GROUP" section holds at least one mapping key.
bool HoldsMappingKeys(const IniDocument& doc);
// Whether the document holds at least one key a profile file has. Any other
// file would load as a profile of defaults with every LED off.
bool HoldsProfileKeys(const IniDocument& doc);

// The document-level halves, shared with tools that show a record as text.
void WriteProfileKeys(IniDocument& doc, const SettingsRecord& record);
void ReadProfileKeys(const IniDocument& doc, SettingsRecord& record);
void WriteMappingKeys(IniDocument& doc, const SettingsGroup& group);
void ReadMappingKeys(const IniDocument& doc, SettingsGroup& group);

// The text SaveProfile writes for the record into an empty file.
QByteArray ProfileText(const SettingsRecord& record);

} // namespace q5
