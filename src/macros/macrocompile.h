#pragma once

#include <QString>

namespace q5 {

class DataFolder;
struct ButtonAssignment;

// Turns a macro file into the key events of a button: KeySequence, RepeatType
// and ButtonID. Returns the byte count of the compiled events, or -1 when the
// macro file does not exist (or the name is not a file name); the button is
// unchanged then. A "Count" above 80 is limited to 80.
int CompileMacroIntoButton(ButtonAssignment& button, const DataFolder& folder, const QString& macroName);
// The same for a macro file given by its path, wherever it lives.
int CompileMacroIntoButton(ButtonAssignment& button, const QString& macroFilePath);

} // namespace q5
