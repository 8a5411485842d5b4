#pragma once

namespace q5 {

// The messages of the skin's "STRING_WARNING" table, by number. The windows
// ask for them through the message box and the skin set's string table holds
// their texts, so a number means one thing everywhere and a skin written for
// one release still fits the next. 1 to 3 are the box's button captions.
enum class Warning : int
{
    OkCaption = 1,
    YesCaption = 2,
    NoCaption = 3,
    LastLeftClick = 4,
    MacroHasNoName = 5,
    ResetGroup = 6,
    ProfileInUse = 7,
    UnsavedChanges = 8,
    ConfirmDeleteProfile = 9,
    DelayTooShort = 10,
    TooManyEvents = 11,
    NoMouse = 12,
    NameListed = 13,
    MacroNameTaken = 14,
    ConfirmDeleteMacro = 15,
    Unbalanced = 16,
    NotApplied = 17,
    NotAFileName = 18,
    SettingsNotSaved = 19,
    KeyNotAssignable = 20,
    NotAMapping = 21,
    ProfileNotWritten = 22,
    MacroNotWritten = 23,
    LinksNotWritten = 24,
    NotImportable = 25,
    MacroListNotChanged = 26,
    FileLeftBehind = 27,
    LinksFull = 28,
    PauseCut = 29,
    NotAProfile = 30,
    DeleteUsedMacro = 31,
    SettingsNameNotAFileName = 32,
    MappingNotExported = 33,
    MacroFileGone = 34,
    HelpNotOpened = 35,
};

inline constexpr Warning kFirstMessage = Warning::LastLeftClick;
inline constexpr Warning kLastMessage = Warning::HelpNotOpened;

constexpr int MessageNumber(Warning warning)
{
    return static_cast<int>(warning);
}

} // namespace q5
