#pragma once

#include <QString>

namespace q5 {

class DataFolder;
struct ButtonAssignment;

// The longest pause one event can carry: the low 7 bits of its flags byte, in
// 50 ms units (6350 ms).
inline constexpr int kMaxEventPauseUnits = 0x7F;

// Turns a macro file into the key events of a button: KeySequence, RepeatType
// and ButtonID. Returns the byte count of the compiled events, or -1 when the
// macro file does not exist (or the name is not a file name); the button is
// unchanged then. A "Count" above 80 is limited to 80.
//
// A pause longer than one event can carry goes on in pause-only events (key
// byte 0) after its event, as far as the 80 event slots allow with the
// macro's key events; what does not fit is cut, and `pauseCut` (when given)
// is set.
int CompileMacroIntoButton(ButtonAssignment& button, const DataFolder& folder, const QString& macroName,
                           bool* pauseCut = nullptr);
// The same for a macro file given by its path, wherever it lives.
int CompileMacroIntoButton(ButtonAssignment& button, const QString& macroFilePath, bool* pauseCut = nullptr);

} // namespace q5
