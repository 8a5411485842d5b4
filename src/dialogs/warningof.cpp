#include "dialogs/warningof.h"

#include "macros/macrolist.h"
#include "macros/macromodel.h"
#include "public/profilefile.h"

namespace q5 {

std::optional<Warning> WarningOf(MacroListResult result, Warning listed)
{
    switch (result) {
    case MacroListResult::NameListed:
    case MacroListResult::FileExists:
        return listed;
    case MacroListResult::BadName:
        return Warning::NotAFileName;
    case MacroListResult::SourceUnusable:
        return Warning::NotImportable;
    case MacroListResult::NotWritten:
        return Warning::MacroListNotChanged;
    case MacroListResult::FileLeftBehind:
        return Warning::FileLeftBehind;
    case MacroListResult::Done:
    case MacroListResult::Unchanged:
        break;
    }
    return std::nullopt;
}

std::optional<Warning> WarningOf(MacroSaveResult result)
{
    switch (result) {
    case MacroSaveResult::NameTaken:
        return Warning::MacroNameTaken;
    case MacroSaveResult::BadName:
        return Warning::NotAFileName;
    case MacroSaveResult::WriteFailed:
        return Warning::MacroNotWritten;
    case MacroSaveResult::Saved:
        break;
    }
    return std::nullopt;
}

std::optional<Warning> WarningOf(ProfileSaveResult result)
{
    switch (result) {
    case ProfileSaveResult::NotAFileName:
        return Warning::SettingsNameNotAFileName;
    case ProfileSaveResult::NotWritten:
        return Warning::SettingsNotSaved;
    case ProfileSaveResult::Saved:
        break;
    }
    return std::nullopt;
}

std::optional<Warning> WarningOf(ProfileStore::Outcome outcome)
{
    using Outcome = ProfileStore::Outcome;
    switch (outcome) {
    case Outcome::NameTaken:
        return Warning::NameListed;
    case Outcome::NotAFileName:
        return Warning::NotAFileName;
    case Outcome::CurrentProfile:
        return Warning::ProfileInUse;
    case Outcome::NotWritten:
        return Warning::ProfileNotWritten;
    case Outcome::NotAProfile:
        return Warning::NotAProfile;
    case Outcome::Done:
    case Outcome::Unchanged:
        break;
    }
    return std::nullopt;
}

std::optional<Warning> WarningOf(AppLinks::Outcome outcome)
{
    using Outcome = AppLinks::Outcome;
    switch (outcome) {
    case Outcome::NotAFileName:
    case Outcome::NotAProgram:
        return Warning::NotAFileName;
    case Outcome::NotWritten:
        return Warning::LinksNotWritten;
    case Outcome::Full:
        return Warning::LinksFull;
    case Outcome::Done:
    case Outcome::Unchanged:
        break;
    }
    return std::nullopt;
}

} // namespace q5
