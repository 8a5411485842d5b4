#pragma once

#include "platform/windowmessage.h"
#include "public/functioncode.h"

#include <QLoggingCategory>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// The image menus a mouse button's function is chosen from: a column of
// skinned buttons over a menu picture, and a second column beside an entry
// that groups further functions.
//
// Use (the owner builds one menu at a time and deletes it):
//
//     auto* menu = new CBmpMenu(mainWindow);
//     menu->SetImages(normal, over, down, normal);
//     menu->SetPosition(x, y);
//     menu->SetSubMenuImages(subNormal, subOver, subDown, subNormal);
//     menu->AddItem(text, 1);
//     menu->AddSubItem(0, text, 2); ...
//     menu->Create();
//
// The choice reaches the owner as WM_BMPMENU_CHOICE. The menu never closes
// itself, neither after a choice nor when the pointer or the focus goes
// elsewhere: the owner deletes it.

Q_DECLARE_LOGGING_CATEGORY(lcMenu)

namespace q5 {

class CBitmapBtn;
class CSubBmpMenu;

// Posted by a sub-menu to its menu when a sub-entry is clicked.
// wParam: (parent entry position << 16) | sub-entry position;
// lParam: sub-entry id & 0xFFFF.
inline constexpr std::uint32_t WM_SUBMENU_CLICK = 1280;
// Posted by a menu to its owner for every choice.
// wParam: entry position << 16, or for a sub-entry the WM_SUBMENU_CLICK wParam;
// lParam: (entry id << 16) | (sub-entry id & 0xFFFF), 0 in the low half for
// an entry without a sub-menu.
inline constexpr std::uint32_t WM_BMPMENU_CHOICE = 1281;

// The sub-entry id that is shown greyed and cannot be chosen.
inline constexpr int kGreyedMenuId = FUNC_WEB_BROWSER;

// The choice word parts of WM_BMPMENU_CHOICE.
constexpr int ChoiceTopId(platform::LParam l)
{
    return int((std::uint32_t(l) >> 16) & 0xFFFF);
}
constexpr int ChoiceSubId(platform::LParam l)
{
    return int(std::uint32_t(l) & 0xFFFF);
}

// One sub-entry: its text and the id reported when it is chosen.
struct BmpMenuItem
{
    // Longer texts are cut to this many UTF-16 units.
    static constexpr qsizetype kMaxName = 259;

    QString name;
    int id = 0;
};

// One entry of a menu. The open flag marks the entry whose sub-menu is shown.
struct BmpMenuInfo : BmpMenuItem
{
    bool hasSubMenu = false;
    bool subMenuOpen = false;
    std::vector<BmpMenuItem> subItems;
};

// The four looks of a menu picture. A look that fails to load is logged and
// replaced, so that a broken skin still gives a usable menu.
struct MenuPictures
{
    // Width of a menu whose normal picture is missing.
    static constexpr int kFallbackWidth = 168;

    QPixmap normal;
    QPixmap over;
    QPixmap down;
    QPixmap disabled;
    std::array<QString, 4> paths;

    void Load(const QString& normalPath, const QString& overPath, const QString& downPath,
              const QString& disabledPath);
    // Missing looks: the normal one, or plain colours of `fallbackSize` when
    // even that is missing.
    void FillMissing(QSize fallbackSize);
};

// Where a sub-menu of `subMenu` size opens for the entry whose top edge is at
// screen y `entryTop` of a menu at `menu` (screen rectangle): right of the
// menu, or left of it when it would pass the screen's right edge; moved up by
// (entries - 1) menu item heights when it would pass the bottom edge; and in
// the end kept inside `screen` as far as it fits.
QPoint PlaceSubMenu(const QRect& menu, int entryTop, QSize subMenu, int entries, int itemHeight,
                    const QRect& screen);

// Where a menu of `size` asked for at `wanted` opens: there, or moved up and
// left as far as needed to lie inside `screen`; only a screen smaller than the
// menu cuts it, at the bottom and right.
QPoint PlaceMenu(QPoint wanted, QSize size, const QRect& screen);

class CBmpMenu : public QWidget
{
    Q_OBJECT

public:
    // A menu has one button per entry and no more buttons than this.
    static constexpr int kMaxItems = 20;
    // Entry pitch in logical pixels (the pictures' pixels).
    static constexpr int kItemHeight = 16;
    // Pitch of the sub-menus' entries.
    static constexpr int kSubItemHeight = 17;

    // `owner` receives the choice; the menu is a window of its own above it.
    explicit CBmpMenu(QWidget* owner);
    ~CBmpMenu() override;

    // Full paths of the four looks; loaded at once.
    void SetImages(const QString& normal, const QString& over, const QString& down, const QString& disabled);
    // The looks of every sub-menu...
    void SetSubMenuImages(const QString& normal, const QString& over, const QString& down,
                          const QString& disabled);
    // ...except that of the entry at `position`, which has these.
    void SetSubMenuImages(int position, const QString& normal, const QString& over, const QString& down,
                          const QString& disabled);

    // False (and logged) when the menu is full or already created.
    bool AddItem(const QString& text, int id);
    // Gives the entry at `position` a sub-menu if it has none yet and appends
    // a sub-entry to it. False (and logged) for a missing entry, a full
    // sub-menu or a created menu.
    bool AddSubItem(int position, const QString& text, int id);

    // Screen position of the top-left corner.
    void SetPosition(int x, int y);
    void SetPosition(QPoint position) { SetPosition(position.x(), position.y()); }
    // The area sub-menus are kept inside; by default the available area of
    // the screen the menu is on.
    void SetScreenArea(const QRect& area) { m_screenArea = area; }
    QRect ScreenArea() const;

    // Builds one button per entry over the pictures, moves the window to the
    // position (kept inside the screen area, see PlaceMenu), sizes it to the
    // normal picture and shows it. Once.
    void Create();

    QWidget* Owner() const { return m_owner; }
    const std::vector<BmpMenuInfo>& Items() const { return m_items; }
    // The button of entry `position`, null before Create.
    CBitmapBtn* ItemButton(int position) const;
    // The sub-menu shown now, or null.
    CSubBmpMenu* SubMenu() const { return m_subMenu; }
    const MenuPictures& Pictures() const { return m_pictures; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Pointer left one of the menu windows; the position is read when the
    // message is handled.
    static constexpr std::uint32_t kPointerLeft = 0x02A3;

    void OnMouseMove(platform::WParam wParam, platform::LParam lParam);
    void OnPointerLeft(platform::WParam wParam, platform::LParam lParam);
    void OnSubMenuClick(platform::WParam wParam, platform::LParam lParam);
    void OnItemClicked(int position);

    // Opens, keeps or closes sub-menus for the pointer at `screen`.
    void TrackPointer(QPoint screen);
    void OpenSubMenu(int position);
    void CloseSubMenu();

    // The sub-menu reports the pointer leaving it with kPointerLeft.
    friend class CSubBmpMenu;

    QWidget* m_owner;
    std::vector<BmpMenuInfo> m_items;
    std::vector<CBitmapBtn*> m_buttons;
    MenuPictures m_pictures;
    std::array<QString, 4> m_subMenuImages;
    std::map<int, std::array<QString, 4>> m_entrySubMenuImages;
    QPoint m_position;
    QRect m_screenArea;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    CSubBmpMenu* m_subMenu = nullptr;
    bool m_created = false;
};

} // namespace q5
