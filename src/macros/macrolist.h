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
    Unchanged,      // nothing to do (a rename to the same name)
    NameListed,     // the name is already in the list
    BadName,        // the name cannot be a file name, or would not survive the list file
    FileExists,     // an unlisted file holds the new name; nothing changed
    SourceUnusable, // the file to import is missing, not a regular file, unreadable or too large
    NotWritten,     // the list or a macro file could not be written or removed; nothing changed
    FileLeftBehind, // the list changed, but a file that should have gone stays
};

// Renames entry `index` to `newName`: the file is copied to the new name
// (never over an existing file), the list written, and only then the old
// file removed; the copy goes again when the list cannot be written.
// Unchanged for the same name or an index that names no entry.
MacroListResult RenameMacro(MacroNameList& names, const DataFolder& folder, int index,
                            const QString& newName);

// Deletes entry `index`: the list is written without it first, then its file
// goes; a file that cannot be removed puts the name back.
MacroListResult DeleteMacro(MacroNameList& names, const DataFolder& folder, int index);

// Imports the macro file at `path`: copied into the macros folder under its
// title (a file of that name already there is kept) the way data files are
// written, and the title appended to the list. `path`'s title must not be
// listed yet. The copy goes again when the list cannot be written.
MacroListResult ImportMacro(MacroNameList& names, const DataFolder& folder, const QString& path);

} // namespace q5
