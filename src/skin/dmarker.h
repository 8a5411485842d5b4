#pragma once

#include "platform/windowmessage.h"
#include "skin/imageprocess.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>

namespace q5 {

// Posted to the slider's owner on every change: wParam the new value,
// lParam the slider's identifier.
inline constexpr std::uint32_t WM_MARKER_CHANGED = 0x446; // 1094

// A horizontal skinned slider: the bar shows the "filled" picture up to the
// current value and the "empty" picture after it. Dragging along the bar
// changes the value and posts WM_MARKER_CHANGED to the owner.
class CDMarker : public QWidget
{
    Q_OBJECT

public:
    explicit CDMarker(QWidget* parent = nullptr);

    // Makes the slider a visible child of `owner` at `rect` (owner
    // coordinates) and resets the range to 0 ... 10 and the value to 0.
    // False without an owner.
    bool Create(const QRect& rect, QWidget* owner, int id);
    bool Create(const ButtonInfo::Rect& rect, QWidget* owner, int id);

    // Cuts the two looks out of full-window pictures at the rectangle (right
    // and bottom exclusive). A null picture leaves that look as it was.
    void SetBitmaps(int left, int top, int right, int bottom, const QPixmap& empty, const QPixmap& filled);
    void SetBitmaps(const ButtonInfo::Rect& rect, const QPixmap& empty, const QPixmap& filled);

    // Stores the range; the caller sets a value afterwards.
    void SetRange(int minimum, int maximum);
    // A value outside the range becomes the minimum. Repaints; posts nothing.
    void SetValue(int value);

    int GetValue() const { return m_value; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    int GetId() const { return m_id; }
    bool IsDragging() const { return m_dragging; }

    // The value the pointer at `x` (slider coordinates) stands for.
    int ValueAt(int x) const;
    // How many columns from the left show the filled look for the value.
    int FillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Post(int value);

    QPointer<QWidget> m_owner;
    int m_id = 0;
    int m_minimum = 0;
    int m_maximum = 10;
    int m_value = 0;
    bool m_dragging = false;
    QPixmap m_empty;
    QPixmap m_filled;
};

} // namespace q5
