#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace q5 {

// Moves a window without a caption bar when it is dragged by its background
// with the left button. The window hands over its mouse events. A press asks
// the window manager to move the window as if its caption had been grabbed,
// so it is moved the way the desktop moves every window; where there is none
// to ask (no window manager, or one that cannot), the window follows the
// pointer itself until the button goes up.
class WindowDrag
{
public:
    explicit WindowDrag(QWidget* window) : m_window(window) {}

    // True when the press was the start of a drag (a left press).
    bool Press(const QMouseEvent* event);
    // True when the move was part of a drag the window follows by itself.
    bool Move(const QMouseEvent* event);
    // Ends the drag on the left button's release.
    void Release(const QMouseEvent* event);

private:
    QWidget* m_window;
    bool m_following = false;
    // Where the pointer grabbed the window, from its top-left corner.
    QPoint m_offset;
};

} // namespace q5
