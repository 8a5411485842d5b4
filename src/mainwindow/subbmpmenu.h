#pragma once

#include "mainwindow/bmpmenu.h"

#include <QPoint>
#include <QWidget>

#include <vector>

namespace q5 {

class CBitmapBtn;

// The column of sub-entries that opens beside a menu entry. Its menu creates,
// places and deletes it; a click on a sub-entry is posted to the menu as
// WM_SUBMENU_CLICK. The sub-entry with id kGreyedMenuId is shown greyed and
// cannot be clicked.
class CSubBmpMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxItems = CBmpMenu::kMaxItems;

    // `parentPosition`: the entry of `menu` whose sub-menu this is.
    CSubBmpMenu(int parentPosition, std::vector<BmpMenuItem> items, CBmpMenu* menu);
    ~CSubBmpMenu() override;

    void SetImages(const QString& normal, const QString& over, const QString& down, const QString& disabled);
    void SetPosition(int x, int y);
    void SetPosition(QPoint position) { SetPosition(position.x(), position.y()); }
    // -1: the normal picture's height divided by the number of sub-entries.
    void SetItemHeight(int height) { m_itemHeight = height; }

    // Width of the normal picture.
    int GetWidth() const;
    // Height of the window: one item height per sub-entry and one more row
    // for the rule that closes the column.
    int GetHeight() const;
    // The item height in effect.
    int ItemHeight() const;

    // Builds one button per sub-entry, places the window and shows it. Once.
    void Create();

    int ParentPosition() const { return m_parentPosition; }
    const std::vector<BmpMenuItem>& Items() const { return m_items; }
    CBitmapBtn* ItemButton(int position) const;
    const MenuPictures& Pictures() const { return m_pictures; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnItemClicked(int position);

    CBmpMenu* m_menu;
    int m_parentPosition;
    std::vector<BmpMenuItem> m_items;
    std::vector<CBitmapBtn*> m_buttons;
    MenuPictures m_pictures;
    QPoint m_position;
    int m_itemHeight = -1;
    bool m_created = false;
};

} // namespace q5
