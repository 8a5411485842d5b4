#pragma once

#include "public/functioncode.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <span>

class QWidget;

// Which functions each mouse button offers in its image menu, which entries
// group further functions in a sub-menu, and which pictures draw them.

namespace q5 {

class CBmpMenu;

struct FunctionMenuEntry
{
    int code;
    // The codes of its sub-menu, top to bottom; empty for an entry that is
    // chosen itself.
    std::span<const int> subCodes = {};
    // menuN pictures of its sub-menu when they differ from the menu's
    // sub-menu pictures; 0 otherwise.
    int subPictures = 0;
};

struct FunctionMenu
{
    int pictures;    // menuN_normal/over/down.jpg
    int subPictures; // menuN pictures of its sub-menus, 0 when it has none
    std::span<const FunctionMenuEntry> entries;
};

namespace functionmenus {

inline constexpr int kMouseButtonCodes[] = {FUNC_LEFT_CLICK, FUNC_RIGHT_CLICK, FUNC_MIDDLE_CLICK,
                                            FUNC_FORWARD, FUNC_BACK};
inline constexpr int kMediaCodes[] = {
    FUNC_MEDIA_PLAYER, FUNC_PLAY_PAUSE,  FUNC_STOP, FUNC_PREVIOUS_TRACK, FUNC_NEXT_TRACK,
    FUNC_VOLUME_UP,    FUNC_VOLUME_DOWN, FUNC_MUTE, FUNC_EMAIL,          FUNC_CALCULATOR};
// FUNC_WEB_BROWSER is shown greyed and cannot be chosen.
inline constexpr int kWebCodes[] = {FUNC_WEB_BROWSER,  FUNC_BROWSER_BACK, FUNC_BROWSER_FORWARD,
                                    FUNC_RELOAD_PAGE,  FUNC_HOME_PAGE,    FUNC_SHOW_DESKTOP,
                                    FUNC_SWITCH_WINDOW};
inline constexpr int kSettingsCodes[] = {FUNC_NEXT_GROUP, FUNC_PREVIOUS_GROUP, FUNC_DPI_CYCLE, FUNC_SNIPER,
                                         FUNC_LED_TOGGLE};
inline constexpr int kClickToolCodes[] = {FUNC_DOUBLE_CLICK, FUNC_TRIPLE_CLICK, FUNC_DRAG_LOCK};

inline constexpr FunctionMenuEntry kMainEntries[] = {
    {FUNC_MOUSE_BUTTONS, kMouseButtonCodes},
    {FUNC_MEDIA_AND_APPS, kMediaCodes},
    {FUNC_WEB_AND_DESKTOP, kWebCodes},
    {FUNC_MOUSE_SETTINGS, kSettingsCodes},
    {FUNC_CLICK_TOOLS, kClickToolCodes, 3},
    {FUNC_MACRO},
    {FUNC_SINGLE_KEY},
    {FUNC_RUN_PROGRAM},
    {FUNC_DISABLED},
    {FUNC_RAPID_FIRE},
};
inline constexpr FunctionMenuEntry kButton9Entries[] = {
    {FUNC_SCROLL_UP}, {FUNC_SCROLL_LEFT}, {FUNC_SCROLL_RIGHT}, {FUNC_ZOOM_IN}, {FUNC_ZOOM_OUT}};
inline constexpr FunctionMenuEntry kButton10Entries[] = {
    {FUNC_SCROLL_DOWN}, {FUNC_SCROLL_LEFT}, {FUNC_SCROLL_RIGHT}, {FUNC_ZOOM_IN}, {FUNC_ZOOM_OUT}};

} // namespace functionmenus

// Buttons 1..8 (index 0..7).
inline constexpr FunctionMenu kMainFunctionMenu{1, 2, functionmenus::kMainEntries};
// Buttons 9 and 10 (index 8 and 9).
inline constexpr FunctionMenu kButton9Menu{4, 0, functionmenus::kButton9Entries};
inline constexpr FunctionMenu kButton10Menu{4, 0, functionmenus::kButton10Entries};

// The menu of the button at `buttonIndex` (0..9); any index but 8 and 9 has
// the main function menu.
const FunctionMenu& FunctionMenuOf(int buttonIndex);

// "<program folder>/skins/menu<set>_<look>.jpg"; look is normal, over or down.
QString MenuPicturePath(int set, QStringView look);

// The image menu of a button, built but not yet shown: entries and sub-entries
// with functionText(code) as their text and the code as their id, the
// button's pictures (the normal look also serves as the disabled look) and
// its sub-menu pictures. The caller places and shows it:
//
//     m_menu = BuildFunctionMenu(this, i, [this](int c) { return FunctionText(c); });
//     m_menu->SetPosition(anchorLeft + 5, anchorBottom);
//     m_menu->Create();
//
// and deletes it when the choice (WM_BMPMENU_CHOICE) arrives or the menu is
// dismissed.
CBmpMenu* BuildFunctionMenu(QWidget* owner, int buttonIndex, const std::function<QString(int)>& functionText);

} // namespace q5
