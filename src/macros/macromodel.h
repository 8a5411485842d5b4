#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <type_traits>

namespace q5 {

class DataFolder;

inline constexpr int kMacroEntries = 80;
inline constexpr int MaxMacroEvents = 40;

// A key event (param 1 press, 0 release; code a key number) or a delay
// (param the pause in 50 ms units, 0 meaning 25 ms; code 0xFF). Code 0 marks
// an empty entry.
struct MacroEntry
{
    std::uint8_t param;
    std::uint8_t code;
};
static_assert(sizeof(MacroEntry) == 2 && std::has_unique_object_representations_v<MacroEntry>);

struct MacroBuffer
{
    MacroEntry entries[kMacroEntries];
    int entryCount;
};

// The ordered list of macro names; letter case counts.
using MacroNameList = QStringList;

// What the macro editor holds beside the entries.
struct MacroProperties
{
    int RepeatType = 2;
    int RepeatTime = 1;
};

enum class MacroSaveResult
{
    Saved,
    NameTaken,
    BadName,
    WriteFailed
};

void ClearMacroBuffer(MacroBuffer& buffer);
int CountMacroEvents(const MacroBuffer& buffer);
int MacroBalance(const MacroBuffer& buffer);
// Pause of a delay entry in milliseconds.
int DelayMilliseconds(std::uint8_t param);
// The entry count the editor recovers from the entries alone: up to the first
// entry whose code is 0, at most 80. Mouse-button events whose param is not 0
// or 1 are not counted, as the editor shows no row for them.
int RecoverEntryCount(const MacroBuffer& buffer);

void LoadMacroNames(MacroNameList& names, const DataFolder& folder);
bool SaveMacroNames(const MacroNameList& names, const DataFolder& folder);

// The editor's save. NameTaken is the case the editor answers with its
// "name already taken" warning; nothing is written then. A name that cannot be
// a file name is refused before it enters the list. On success the name is in
// `names` (the caller writes the list with SaveMacroNames) and
// `properties.RepeatTime` holds the value read from `repeatText`.
MacroSaveResult SaveMacroFile(MacroNameList& names, const MacroBuffer& buffer, MacroProperties& properties,
                              const DataFolder& folder, const QString& name, bool isNewMacro,
                              const QString& repeatText);

// Reads the block of a macro file into the buffer. A missing or damaged block
// opens as an empty macro. Returns whether the block was read.
bool LoadMacroBlock(MacroBuffer& buffer, const DataFolder& folder, const QString& name);

// Leading decimal digits of `text` as a number; 0 when it does not start with
// a digit.
int LeadingDigitsValue(const QString& text);

} // namespace q5
