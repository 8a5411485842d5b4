#pragma once

#include "macros/macromodel.h"

#include <QString>

namespace q5 {

class DataFolder;

// What the settings panel's macro list does with the files and the list of
// names, apart from its window: rename, delete and import. Each writes the
// management file when the list changed.
//
// Outcomes that the user is told about carry the warning to show.
enum class MacroListResult
{
    Done,
    Unchanged,   // nothing to do (a rename to the same name)
    NameListed,  // the name is already in the list
    BadName,     // the name cannot be a file name
    CopyFailed,  // the file could not be copied; nothing changed
    WriteFailed, // the list could not be written
};

// Renames entry `index` to `newName`: the file is copied to the new name
// (never over an existing file), then the entry is renamed, the old file
// deleted and the list written. Unchanged for the same name or an index
// that names no entry.
MacroListResult RenameMacro(MacroNameList& names, const DataFolder& folder, int index,
                            const QString& newName);

// Deletes entry `index`: its file, its name, and writes the list.
MacroListResult DeleteMacro(MacroNameList& names, const DataFolder& folder, int index);

// Imports the macro file at `path`: copied into the macros folder under its
// title (a file of that name already there is kept), and the title appended
// to the list. `path`'s title must not be listed yet.
MacroListResult ImportMacro(MacroNameList& names, const DataFolder& folder, const QString& path);

} // namespace q5
