#pragma once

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

inline constexpr int kMouseButtonCodes[] = {2, 3, 4, 5, 6};
inline constexpr int kMediaCodes[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// 19 is shown greyed and cannot be chosen.
inline constexpr int kWebCodes[] = {19, 20, 21, 22, 23, 24, 25};
inline constexpr int kSettingsCodes[] = {27, 28, 29, 30, 31};
inline constexpr int kClickToolCodes[] = {33, 34, 35};

inline constexpr FunctionMenuEntry kMainEntries[] = {
    {1, kMouseButtonCodes},
    {7, kMediaCodes},
    {18, kWebCodes},
    {26, kSettingsCodes},
    {32, kClickToolCodes, 3},
    {36},
    {48},
    {37},
    {38},
    {39},
};
inline constexpr FunctionMenuEntry kButton9Entries[] = {{40}, {42}, {43}, {44}, {45}};
inline constexpr FunctionMenuEntry kButton10Entries[] = {{41}, {42}, {43}, {44}, {45}};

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
