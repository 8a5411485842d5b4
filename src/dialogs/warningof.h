#pragma once

#include "public/applinks.h"
#include "public/profilestore.h"
#include "public/warning.h"

#include <optional>

namespace q5 {

enum class MacroListResult;
enum class MacroSaveResult;
enum class ProfileSaveResult;

// What the user is told when the core gives one of its results; nothing for
// a result that needs no word. `listed` is the warning for a name already in
// the list, which depends on what the user was doing.
std::optional<Warning> WarningOf(MacroListResult result, Warning listed);
std::optional<Warning> WarningOf(MacroSaveResult result);
std::optional<Warning> WarningOf(ProfileSaveResult result);
std::optional<Warning> WarningOf(ProfileStore::Outcome outcome);
std::optional<Warning> WarningOf(AppLinks::Outcome outcome);

} // namespace q5
