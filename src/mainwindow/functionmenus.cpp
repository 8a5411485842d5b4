#include "mainwindow/functionmenus.h"

#include "mainwindow/bmpmenu.h"
#include "skin/skinwindow.h"

namespace q5 {

const FunctionMenu& FunctionMenuOf(int buttonIndex)
{
    switch (buttonIndex) {
    case 8:
        return kButton9Menu;
    case 9:
        return kButton10Menu;
    default:
        return kMainFunctionMenu;
    }
}

QString MenuPicturePath(int set, QStringView look)
{
    return SkinProgramFolder() + QStringLiteral("skins/menu%1_%2.jpg").arg(set).arg(look);
}

CBmpMenu* BuildFunctionMenu(QWidget* owner, int buttonIndex, const std::function<QString(int)>& functionText)
{
    const FunctionMenu& layout = FunctionMenuOf(buttonIndex);
    const auto text = [&](int code) { return functionText ? functionText(code) : QString(); };
    // Every menu picture set has no disabled look of its own: the greyed
    // entry shows the normal one.
    const auto setImages = [](int set, auto&& apply) {
        apply(MenuPicturePath(set, u"normal"), MenuPicturePath(set, u"over"), MenuPicturePath(set, u"down"),
              MenuPicturePath(set, u"normal"));
    };

    auto* menu = new CBmpMenu(owner);
    setImages(layout.pictures, [&](const QString& n, const QString& o, const QString& d, const QString& x) {
        menu->SetImages(n, o, d, x);
    });
    if (layout.subPictures != 0) {
        setImages(layout.subPictures, [&](const QString& n, const QString& o, const QString& d,
                                          const QString& x) { menu->SetSubMenuImages(n, o, d, x); });
    }
    for (int p = 0; p < int(layout.entries.size()); ++p) {
        const FunctionMenuEntry& entry = layout.entries[std::size_t(p)];
        menu->AddItem(text(entry.code), entry.code);
        for (const int code : entry.subCodes)
            menu->AddSubItem(p, text(code), code);
        if (entry.subPictures != 0) {
            setImages(entry.subPictures, [&](const QString& n, const QString& o, const QString& d,
                                             const QString& x) { menu->SetSubMenuImages(p, n, o, d, x); });
        }
    }
    return menu;
}

} // namespace q5
