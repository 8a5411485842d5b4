#pragma once

#include "skin/skinpalette.h"
#include "skin/skinwindow.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>

namespace q5 {

// The LED colour picker: one skin picture holding a palette, with the cells'
// rectangles from the skin. The chosen colour is what the picture shows at the
// centre of the chosen cell, so the skin author decides the colours.
//
//     CColorDlg dialog;
//     dialog.SetPosition(x, y);
//     if (dialog.exec() == QDialog::Accepted)
//         use(dialog.ChosenColor());
//
// While open it holds the pointer, so the first click anywhere on the screen
// ends it: with the colour of the cell last under the pointer, or with
// Rejected when no cell was under the pointer yet. Escape gives Rejected.
class CColorDlg : public CSkinWindow
{
    Q_OBJECT

public:
    static constexpr int kCellCount = 229;

    explicit CColorDlg(QWidget* parent = nullptr);
    ~CColorDlg() override;

    // Top-left corner in screen coordinates; before exec().
    void SetPosition(int x, int y);

    // 0x00BBGGRR; meaningful only after exec() returned Accepted.
    ColorRef ChosenColor() const { return m_chosen; }
    // The cell last found under the pointer, 1..229; 0 before any.
    int HighlightedCell() const { return m_highlighted; }
    // Cell k = 1..229 in window coordinates; empty for any other k.
    QRect Cell(int k) const;

    // Colours with every component at most this are refused, black excepted:
    // the LED cannot show them and would look switched off.
    static constexpr int kDarkestComponent = 15;
    static bool IsSelectable(ColorRef colour);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Highlight(int cell);
    void TakeColour();
    bool HandleKey(QKeyEvent* event);

    std::array<QRect, kCellCount> m_cells{};
    QImage m_picture; // the background, for reading the cells' colours
    QPoint m_position;
    int m_highlighted = 0;
    ColorRef m_chosen = 0;
};

} // namespace q5
