#include "skinmodel.h"
#include "strings.h"

namespace skingen {

std::vector<SkinWindow> AllWindows()
{
    std::vector<SkinWindow> windows;
    windows.push_back(MainWindowSkin());
    windows.push_back(PanelSkin());
    windows.push_back(MacroEditorSkin());
    windows.push_back(SingleKeySkin());
    windows.push_back(EditMenuSkin());
    windows.push_back(ProfileMenuSkin());
    windows.push_back(ProgramsSkin());
    windows.push_back(RunningSkin());
    windows.push_back(DpiSkin());
    windows.push_back(ColourSkin());
    windows.push_back(WarningSkin());
    return windows;
}

SkinSet BuildSkinSet()
{
    SkinSet set;
    for (const SkinWindow& w : AllWindows())
        RenderWindow(w, set);
    RenderMenus(set);
    set.files[QStringLiteral("string.ini")] = StringIni();
    return set;
}

} // namespace skingen
