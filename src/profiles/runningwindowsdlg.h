#pragma once

#include "desktop/windowlist.h"
#include "skin/skinwindow.h"
#include "skin/windowdrag.h"

#include <QStringList>

class QLabel;

namespace q5 {

class CBitmapBtn;
class CListBoxEx;

// "Add running…": the windows on screen now, one row each with its title
// and the link its program would get, for the user to pick the game that is
// open instead of hunting for its file. OK or a double click takes a row;
// when the desktop lists nothing, the list says why instead.
class CRunningWindowsDlg : public CSkinWindow
{
    Q_OBJECT

public:
    enum Control
    {
        kOk = 1,
        kCancel = 2,
        kList = 3,
        kHeading = 4,
    };

    CRunningWindowsDlg(platform::WindowList& windows, QWidget* parent = nullptr);

    CListBoxEx* List() const { return m_list; }
    CBitmapBtn* Button(Control key) const;
    // What stands in the list's place when there is no row; empty when rows
    // are shown.
    QString Notice() const;
    // The rules of the rows, in order.
    const QStringList& Rules() const { return m_rules; }
    // The rule of the chosen row once OK was pressed; empty otherwise.
    const QString& ChosenRule() const { return m_chosen; }

public slots:
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Fill(platform::WindowList& windows);
    void UpdateButtons();

    CListBoxEx* m_list = nullptr;
    QLabel* m_notice = nullptr;
    CBitmapBtn* m_ok = nullptr;
    CBitmapBtn* m_cancel = nullptr;
    QStringList m_rules;
    QString m_chosen;
    WindowDrag m_drag{this};
};

} // namespace q5
