#pragma once

#include <QString>
#include <QStringList>

namespace q5 {

class DataFolder;
struct SettingsRecord;

// A button given a macro carries its own compiled copy of the macro's events
// and the macro's name. These keep the copies one thing with the macro files:
// an edited macro reaches every button that carries it, a renamed one takes
// its buttons along, and a deleted one leaves no button sending events that
// no longer exist anywhere.

// How many buttons of the record carry the macro `name`.
int CountMacroUsers(const SettingsRecord& record, const QString& name);

// Every button of the record that carries `name` gets the events of the
// macro file `newName` (the same name after an edit, the new one after a
// rename) and that name; with `newName` empty it goes back to its factory
// function. Returns how many buttons changed.
int UpdateMacroUsers(SettingsRecord& record, const QString& name, const QString& newName,
                     const DataFolder& folder);

struct StoredMacroUsers
{
    int buttons = 0;
    // Profiles whose file had to change but could not be written.
    QStringList notWritten;
};

// The same over the stored profiles, all but `heldProfile`, whose record the
// program holds in memory and saves itself.
StoredMacroUsers CountStoredMacroUsers(const DataFolder& folder, const QString& name,
                                       const QString& heldProfile);
StoredMacroUsers UpdateStoredMacroUsers(const DataFolder& folder, const QString& name, const QString& newName,
                                        const QString& heldProfile);

} // namespace q5
