#pragma once

#include "skin/skinwindow.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <cstdint>

namespace q5 {

class CBitmapBtn;

// Posted by the edit menu to its owner when an entry is chosen: wParam the
// entry 0..2, lParam the menu's mode.
inline constexpr std::uint32_t WM_EDITMENU_CHOICE = 9536;

// The three-entry context menu of the profile list (mode 1) and the macro
// list (mode 2). The texts come from the string table section of the mode;
// what an entry does is the owner's business.
//
//     auto* menu = new CEditMenuDialog(this);
//     menu->SetMode(2);
//     menu->SetPosition(QCursor::pos().x(), QCursor::pos().y());
//     menu->Create();
//
// A click on an entry posts WM_EDITMENU_CHOICE to the owner and hides the
// menu; a click anywhere else, or Escape, hides it without a message. It is
// a pop-up window, so it holds the pointer and keyboard while it is shown.
// The owner deletes it.
class CEditMenuDialog : public CSkinWindow
{
    Q_OBJECT

public:
    static constexpr int kEntries = 3;

    explicit CEditMenuDialog(QWidget* owner);

    // Before Create(): selects the texts and is reported with the choice.
    void SetMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    // Screen position of the top-left corner (the pointer); before Create().
    // The menu is not moved to stay on the screen.
    void SetPosition(int x, int y) { m_position = QPoint(x, y); }

    // Builds the entries from the skin at the position and shows the menu,
    // modeless. A second call shows it again, with the texts of the mode and
    // at the position set by then.
    void Create();

    // Entry k = 0..2, null before Create() and for any other k.
    CBitmapBtn* Entry(int k) const;
    QWidget* Owner() const { return m_owner; }

private:
    void Build();
    void Choose(int k);

    QPointer<QWidget> m_owner;
    int m_mode = 1;
    QPoint m_position;
    std::array<CBitmapBtn*, kEntries> m_entries{};
};

} // namespace q5
