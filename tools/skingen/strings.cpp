#include "strings.h"

#include "public/functioncode.h"
#include "public/inidocument.h"
#include "public/warning.h"

namespace skingen {

namespace {

// A message's key in "STRING_WARNING": the number the windows ask for.
constexpr int W(q5::Warning warning)
{
    return q5::MessageNumber(warning);
}

std::vector<StringSection> BuildTable()
{
    std::vector<StringSection> table;

    table.push_back({QStringLiteral("STRING_MAIN"),
                     {
                         {3, QStringLiteral("OK")},
                         {4, QStringLiteral("Cancel")},
                         {5, QStringLiteral("Apply")},
                         {6, QStringLiteral("Import")},
                         {7, QStringLiteral("Export")},
                         {8, QStringLiteral("Reset group")},
                         {10, QStringLiteral("1")},
                         {11, QStringLiteral("2")},
                         {12, QStringLiteral("3")},
                         {13, QStringLiteral("4")},
                         {14, QStringLiteral("5")},
                         {16, QStringLiteral("Q5 GAMING MOUSE")},
                         {18, QStringLiteral("PROFILE")},
                         {19, QStringLiteral("GROUP")},
                         {20, QStringLiteral("MAPPING")},
                     }});

    table.push_back({QStringLiteral("STRING_LEFT"),
                     {
                         {1, QStringLiteral("Macros")},
                         {2, QStringLiteral("Performance")},
                         {3, QStringLiteral("Support")},
                         {4, QStringLiteral("1")},
                         {5, QStringLiteral("2")},
                         {6, QStringLiteral("3")},
                         {7, QStringLiteral("4")},
                         {8, QStringLiteral("5")},
                         {14, QStringLiteral("Breathing")},
                         {15, QStringLiteral("Steady")},
                         {16, QStringLiteral("1")},
                         {17, QStringLiteral("2")},
                         {18, QStringLiteral("3")},
                         {19, QStringLiteral("4")},
                         {20, QStringLiteral("5")},
                         // The program replaces these with the stages' resolutions;
                         // until then they show the factory stages.
                         {21, QStringLiteral("800")},
                         {22, QStringLiteral("1600")},
                         {23, QStringLiteral("3200")},
                         {24, QStringLiteral("4800")},
                         {25, QStringLiteral("5600")},
                         {26, QStringLiteral("800")},
                         {27, QStringLiteral("1600")},
                         {28, QStringLiteral("3200")},
                         {29, QStringLiteral("4800")},
                         {30, QStringLiteral("5600")},
                         {42, QStringLiteral("125 Hz")},
                         {43, QStringLiteral("250 Hz")},
                         {44, QStringLiteral("500 Hz")},
                         {45, QStringLiteral("1000 Hz")},
                         {46, QStringLiteral("LED colour of each group")},
                         {47, QStringLiteral("DPI stages")},
                         {48, QStringLiteral("Polling rate")},
                         {49, QStringLiteral("Double-click speed")},
                         {51, QStringLiteral("Lift-off distance")},
                         {53, QStringLiteral("Slow")},
                         {54, QStringLiteral("Fast")},
                         {55, QStringLiteral("Low")},
                         {56, QStringLiteral("High")},
                     }});

    table.push_back({QStringLiteral("STRING_LEFT_MACRO_MENU"),
                     {
                         {1, QStringLiteral("New macro")},
                         {2, QStringLiteral("Import")},
                     }});

    table.push_back({QStringLiteral("STRING_MACRO_EDIT"),
                     {
                         {1, QStringLiteral("Save as")},
                         {2, QStringLiteral("Save")},
                         {3, QStringLiteral("Cancel")},
                         {4, QStringLiteral("OK")},
                         {5, QStringLiteral("MACRO EDITOR")},
                         {6, QStringLiteral("All")},
                         {7, QStringLiteral("None")},
                         {8, QStringLiteral("Move up")},
                         {9, QStringLiteral("Move down")},
                         {10, QStringLiteral("Delete")},
                         {11, QStringLiteral("Copy")},
                         {12, QStringLiteral("Insert key")},
                         {13, QStringLiteral("Paste")},
                         {14, QStringLiteral("Record")},
                         {15, QStringLiteral("Stop")},
                         {16, QStringLiteral("Name")},
                         {17, QStringLiteral("Delay between events")},
                         {18, QStringLiteral("Repeat")},
                         {19, QStringLiteral("Set delay")},
                         {20, QStringLiteral("Custom")},
                         {21, QStringLiteral("ms")},
                         {22, QStringLiteral("Fixed 25 ms")},
                         {23, QStringLiteral("While the button is held")},
                         {24, QStringLiteral("Number of times")},
                         {25, QStringLiteral("up to 32767")},
                     }});

    table.push_back({QStringLiteral("STRING_SINGLE_KEY"),
                     {
                         {1, QStringLiteral("OK")},
                         {2, QStringLiteral("Cancel")},
                         {4, QStringLiteral("Press a key, then OK. Enter assigns Enter.")},
                         {5, QStringLiteral("No keys can be captured")},
                     }});

    // Mode 1 is the profile menu's, mode 2 the macro list's.
    table.push_back({QStringLiteral("STRING_MENUEDIT_DIALOG_1"),
                     {
                         {1, QStringLiteral("Rename")},
                         {2, QStringLiteral("Delete")},
                         {3, QStringLiteral("Save a copy")},
                     }});
    table.push_back({QStringLiteral("STRING_MENUEDIT_DIALOG_2"),
                     {
                         {1, QStringLiteral("Edit")},
                         {2, QStringLiteral("Rename")},
                         {3, QStringLiteral("Delete")},
                     }});

    table.push_back({QStringLiteral("STRING_PROFILE_MENU"),
                     {
                         {1, QStringLiteral("New profile")},
                         {2, QStringLiteral("Import")},
                         {3, QStringLiteral("Programs…")},
                     }});

    // The programs linked to a profile. 4 is the heading with the profile's
    // name for %1; 5 the same heading, with a long name, for the fit check.
    table.push_back({QStringLiteral("STRING_PROGRAMS"),
                     {
                         {1, QStringLiteral("Add…")},
                         {2, QStringLiteral("Remove")},
                         {3, QStringLiteral("Close")},
                         {4, QStringLiteral("Programs for “%1”")},
                         {5, QStringLiteral("Programs for “Evening shooter”")},
                         {6, QStringLiteral("Add running…")},
                     }});

    // The windows on screen to link a program by. 4 and 5 stand in the list
    // when there is nothing to pick; 6 is a row: the title, then the link.
    table.push_back({QStringLiteral("STRING_RUNNING"),
                     {
                         {1, QStringLiteral("OK")},
                         {2, QStringLiteral("Cancel")},
                         {3, QStringLiteral("Windows on screen now")},
                         {4, QStringLiteral("The desktop lists its windows to no other program here (no X "
                                            "display, or a window manager that keeps no list). Use Add… to "
                                            "pick the program's file instead.")},
                         {5, QStringLiteral("No other program has a window on screen now. Start the game, "
                                            "then try again.")},
                         {6, QStringLiteral("%1  →  %2")},
                     }});

    // Messages say what happened and what the user can do. Kind 2 boxes ask a
    // question that "Yes" and "No" answer.
    table.push_back(
        {QStringLiteral("STRING_WARNING"),
         {
             {W(q5::Warning::OkCaption), QStringLiteral("OK")},
             {W(q5::Warning::YesCaption), QStringLiteral("Yes")},
             {W(q5::Warning::NoCaption), QStringLiteral("No")},
             {W(q5::Warning::LastLeftClick),
              QStringLiteral("Left click must stay on at least one button. Give Left click to another "
                             "button first, then change this one.")},
             {W(q5::Warning::MacroHasNoName),
              QStringLiteral("The macro has no name. Type a name for it, then save again.")},
             {W(q5::Warning::ResetGroup),
              QStringLiteral("Reset every button and setting of this group to the factory defaults?")},
             {W(q5::Warning::ProfileInUse),
              QStringLiteral("The profile in use cannot be renamed or deleted. Switch to another "
                             "profile first.")},
             {W(q5::Warning::UnsavedChanges),
              QStringLiteral("You have changes that are not saved. Save them now?")},
             {W(q5::Warning::ConfirmDeleteProfile),
              QStringLiteral("Delete this profile? Its file is removed for good.")},
             {W(q5::Warning::DelayTooShort),
              QStringLiteral("A delay must be at least 50 ms. Enter 50 or more, then press Set delay "
                             "again.")},
             {W(q5::Warning::TooManyEvents),
              QStringLiteral("A macro holds at most 40 key events. Delete some events to make room.")},
             {W(q5::Warning::NoMouse),
              QStringLiteral("No mouse is connected. Connect the mouse, then start the program again.")},
             {W(q5::Warning::NameListed),
              QStringLiteral("That name is already in the list. Choose another name.")},
             {W(q5::Warning::MacroNameTaken),
              QStringLiteral("A macro with this name already exists. Choose another name.")},
             {W(q5::Warning::ConfirmDeleteMacro),
              QStringLiteral("Delete this macro? Its file is removed for good.")},
             {W(q5::Warning::Unbalanced),
              QStringLiteral("Every key press needs a matching release. Add or delete events until "
                             "they match, then save again.")},
             {W(q5::Warning::NotApplied),
              QStringLiteral("Your settings are saved, but the mouse service did not take them over. "
                             "Check that the mouse is connected and the device service is running, "
                             "then press Apply again.")},
             {W(q5::Warning::NotAFileName),
              QStringLiteral("This name cannot be used for a file. Please choose another one.")},
             {W(q5::Warning::SettingsNotSaved),
              QStringLiteral("Your settings could not be saved: the data folder is read-only or full. "
                             "Nothing was sent to the mouse, and your changes are kept.")},
             {W(q5::Warning::KeyNotAssignable),
              QStringLiteral("This key cannot be given to a mouse button. The button keeps its "
                             "function; choose another key.")},
             {W(q5::Warning::NotAMapping),
              QStringLiteral("This file is not a button mapping. Nothing was imported.")},
             {W(q5::Warning::ProfileNotWritten),
              QStringLiteral("The profile could not be saved. Check that the disk has room and that the "
                             "profile folder can be written to, then try again.")},
             {W(q5::Warning::MacroNotWritten),
              QStringLiteral("The macro could not be saved. Check that the data folder can be written "
                             "to and has free space, then save again.")},
             {W(q5::Warning::LinksNotWritten),
              QStringLiteral("The list of programs could not be saved. Check that the disk has room and "
                             "that the data folder can be written to, then try again.")},
             {W(q5::Warning::NotImportable),
              QStringLiteral("This file cannot be imported: it is not a regular file, cannot be read "
                             "or is larger than 16 MB. Nothing was imported.")},
             {W(q5::Warning::MacroListNotChanged),
              QStringLiteral("The macro list could not be changed: the data folder is read-only or "
                             "full. Nothing was changed.")},
             {W(q5::Warning::FileLeftBehind),
              QStringLiteral("The macro list was changed, but a file in the Macros folder could not be "
                             "removed. You can remove it by hand.")},
             {W(q5::Warning::LinksFull),
              QStringLiteral("No more programs can be linked: 10000 links is the most the list holds. "
                             "Remove some links first.")},
             {W(q5::Warning::PauseCut),
              QStringLiteral("The macro is given to the button, but a long pause in it was shortened: "
                             "the mouse has no room left for it beside the macro's key events.")},
             {W(q5::Warning::NotAProfile),
              QStringLiteral("This file is not a profile. Nothing was imported.")},
             {W(q5::Warning::DeleteUsedMacro),
              QStringLiteral("Buttons that use this macro: %1. Delete it anyway? Those buttons go back "
                             "to their factory functions.")},
             {W(q5::Warning::SettingsNameNotAFileName),
              QStringLiteral("Your settings could not be saved: the profile's name cannot be a file "
                             "name. Nothing was sent to the mouse, and your changes are kept.")},
             {W(q5::Warning::MappingNotExported),
              QStringLiteral("The mapping could not be written to %1. Check that the folder can be "
                             "written to and has room, then export again.")},
             {W(q5::Warning::MacroFileGone),
              QStringLiteral("The file of the macro “%1” is gone. The button keeps its function; "
                             "record the macro again or pick another.")},
             {W(q5::Warning::HelpNotOpened),
              QStringLiteral("The help page %1 could not be opened: no program is set to open web "
                             "pages, or the page is missing.")},
         }});

    // Every code a menu offers or a label can show. The headers name their
    // sub-menus; FUNC_DPI_UP and FUNC_DPI_DOWN are the factory functions of
    // buttons 6 and 7, which no menu offers.
    table.push_back({QStringLiteral("STRING_FUNCTION"),
                     {
                         {q5::FUNC_MOUSE_BUTTONS, QStringLiteral("Mouse buttons")},
                         {q5::FUNC_LEFT_CLICK, QStringLiteral("Left click")},
                         {q5::FUNC_RIGHT_CLICK, QStringLiteral("Right click")},
                         {q5::FUNC_MIDDLE_CLICK, QStringLiteral("Middle click")},
                         {q5::FUNC_FORWARD, QStringLiteral("Forward")},
                         {q5::FUNC_BACK, QStringLiteral("Back")},
                         {q5::FUNC_MEDIA_AND_APPS, QStringLiteral("Media and apps")},
                         {q5::FUNC_MEDIA_PLAYER, QStringLiteral("Media player")},
                         {q5::FUNC_PLAY_PAUSE, QStringLiteral("Play / Pause")},
                         {q5::FUNC_STOP, QStringLiteral("Stop")},
                         {q5::FUNC_PREVIOUS_TRACK, QStringLiteral("Previous track")},
                         {q5::FUNC_NEXT_TRACK, QStringLiteral("Next track")},
                         {q5::FUNC_VOLUME_UP, QStringLiteral("Volume up")},
                         {q5::FUNC_VOLUME_DOWN, QStringLiteral("Volume down")},
                         {q5::FUNC_MUTE, QStringLiteral("Mute")},
                         {q5::FUNC_EMAIL, QStringLiteral("E-mail")},
                         {q5::FUNC_CALCULATOR, QStringLiteral("Calculator")},
                         {q5::FUNC_WEB_AND_DESKTOP, QStringLiteral("Web and desktop")},
                         {q5::FUNC_WEB_BROWSER, QStringLiteral("Web browser")},
                         {q5::FUNC_BROWSER_BACK, QStringLiteral("Browser back")},
                         {q5::FUNC_BROWSER_FORWARD, QStringLiteral("Browser forward")},
                         {q5::FUNC_RELOAD_PAGE, QStringLiteral("Reload page")},
                         {q5::FUNC_HOME_PAGE, QStringLiteral("Home page")},
                         {q5::FUNC_SHOW_DESKTOP, QStringLiteral("Show desktop")},
                         {q5::FUNC_SWITCH_WINDOW, QStringLiteral("Switch window")},
                         {q5::FUNC_MOUSE_SETTINGS, QStringLiteral("Mouse settings")},
                         {q5::FUNC_NEXT_GROUP, QStringLiteral("Next group")},
                         {q5::FUNC_PREVIOUS_GROUP, QStringLiteral("Previous group")},
                         {q5::FUNC_DPI_CYCLE, QStringLiteral("DPI cycle")},
                         {q5::FUNC_SNIPER, QStringLiteral("Sniper (hold)")},
                         {q5::FUNC_LED_TOGGLE, QStringLiteral("LED on / off")},
                         {q5::FUNC_CLICK_TOOLS, QStringLiteral("Click tools")},
                         {q5::FUNC_DOUBLE_CLICK, QStringLiteral("Double click")},
                         {q5::FUNC_TRIPLE_CLICK, QStringLiteral("Triple click")},
                         {q5::FUNC_DRAG_LOCK, QStringLiteral("Drag lock")},
                         {q5::FUNC_MACRO, QStringLiteral("Macro")},
                         {q5::FUNC_RUN_PROGRAM, QStringLiteral("Run program")},
                         {q5::FUNC_DISABLED, QStringLiteral("Disabled")},
                         {q5::FUNC_RAPID_FIRE, QStringLiteral("Rapid fire")},
                         {q5::FUNC_SCROLL_UP, QStringLiteral("Scroll up")},
                         {q5::FUNC_SCROLL_DOWN, QStringLiteral("Scroll down")},
                         {q5::FUNC_SCROLL_LEFT, QStringLiteral("Scroll left")},
                         {q5::FUNC_SCROLL_RIGHT, QStringLiteral("Scroll right")},
                         {q5::FUNC_ZOOM_IN, QStringLiteral("Zoom in")},
                         {q5::FUNC_ZOOM_OUT, QStringLiteral("Zoom out")},
                         {q5::FUNC_DPI_UP, QStringLiteral("DPI up")},
                         {q5::FUNC_DPI_DOWN, QStringLiteral("DPI down")},
                         {q5::FUNC_SINGLE_KEY, QStringLiteral("Single key")},
                     }});
    return table;
}

} // namespace

const std::vector<StringSection>& StringTable()
{
    static const std::vector<StringSection> table = BuildTable();
    return table;
}

QString StringText(const QString& section, int key)
{
    for (const StringSection& s : StringTable()) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [k, text] : s.entries) {
            if (k == key)
                return text;
        }
    }
    return {};
}

QByteArray StringIni()
{
    q5::IniDocument doc = q5::IniDocument::Parse(
        QByteArrayLiteral("; Captions and messages of every window. Made by tools/skingen; "
                          "edit the generator, not this file.\n"));
    for (const StringSection& s : StringTable()) {
        for (const auto& [key, text] : s.entries)
            doc.WriteString(s.name, QString::number(key), text);
    }
    // Addresses are skin data like every text. A relative one is a page
    // shipped in the program folder.
    doc.WriteString(QStringLiteral("LINKS"), QStringLiteral("Support"),
                    QStringLiteral("help/index.html#support"));
    return doc.Serialize();
}

} // namespace skingen
