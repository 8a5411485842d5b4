#include "macros/macrousers.h"

#include "macros/macrocompile.h"
#include "public/datafolder.h"
#include "public/fixedtext.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"

#include <QLoggingCategory>

#include <cstring>

namespace q5 {

Q_LOGGING_CATEGORY(lcMacroUsers, "q5.macrousers")

namespace {

bool Carries(const ButtonAssignment& button, const QString& name)
{
    return button.ButtonFunc == FUNC_MACRO && FixedTextToString(button.MacroName) == name;
}

// As a group reset leaves a button.
void PutBackToFactory(ButtonAssignment& button, int index)
{
    button.ButtonFunc = kDefaultButtonFunc[index];
    button.KeyNumber = 0;
    std::memset(button.KeySequence, 0, sizeof(button.KeySequence));
    std::memset(button.MacroName, 0, sizeof(button.MacroName));
}

template <class Visit>
void ForEachStoredProfile(const DataFolder& folder, const QString& heldProfile, Visit visit)
{
    QStringList names;
    GetProfileList(names, folder);
    for (const QString& profile : names) {
        if (profile == heldProfile)
            continue;
        SettingsRecord record{};
        InitSettings(record);
        if (!LoadProfile(record, profile, folder))
            continue;
        visit(profile, record);
    }
}

} // namespace

int CountMacroUsers(const SettingsRecord& record, const QString& name)
{
    if (name.isEmpty())
        return 0;
    int count = 0;
    for (const SettingsGroup& group : record.groups)
        for (const ButtonAssignment& button : group.buttons)
            count += Carries(button, name) ? 1 : 0;
    return count;
}

int UpdateMacroUsers(SettingsRecord& record, const QString& name, const QString& newName,
                     const DataFolder& folder)
{
    if (name.isEmpty())
        return 0;
    int changed = 0;
    for (SettingsGroup& group : record.groups) {
        for (int j = 0; j < kButtonCount; ++j) {
            ButtonAssignment& button = group.buttons[j];
            if (!Carries(button, name))
                continue;
            if (newName.isEmpty()) {
                PutBackToFactory(button, j);
                ++changed;
                continue;
            }
            ButtonAssignment compiled = button;
            const int bytes = CompileMacroIntoButton(compiled, folder, newName);
            if (bytes < 0) {
                // No file to take the events from: the button keeps its copy.
                qCWarning(lcMacroUsers) << "macro" << newName << "has no file; its buttons keep their events";
                return changed;
            }
            compiled.KeyNumber = std::uint8_t(bytes & 0xFF);
            StoreFixedText(compiled.MacroName, newName);
            if (std::memcmp(&compiled, &button, sizeof button) != 0) {
                button = compiled;
                ++changed;
            }
        }
    }
    return changed;
}

StoredMacroUsers CountStoredMacroUsers(const DataFolder& folder, const QString& name,
                                       const QString& heldProfile)
{
    StoredMacroUsers result;
    ForEachStoredProfile(folder, heldProfile, [&](const QString&, const SettingsRecord& record) {
        result.buttons += CountMacroUsers(record, name);
    });
    return result;
}

StoredMacroUsers UpdateStoredMacroUsers(const DataFolder& folder, const QString& name, const QString& newName,
                                        const QString& heldProfile)
{
    StoredMacroUsers result;
    ForEachStoredProfile(folder, heldProfile, [&](const QString& profile, SettingsRecord& record) {
        const int changed = UpdateMacroUsers(record, name, newName, folder);
        if (changed == 0)
            return;
        // A stored profile is not the desktop's: its pointer settings stay.
        NullPointerSettingsWriter desktopUntouched;
        if (SaveProfile(record, profile, folder, desktopUntouched) != ProfileSaveResult::Saved) {
            qCWarning(lcMacroUsers) << "profile" << profile << "could not be written; its buttons of macro"
                                    << name << "are as they were";
            result.notWritten << profile;
            return;
        }
        result.buttons += changed;
    });
    return result;
}

} // namespace q5
