#include "skin/windowdrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace q5 {

bool WindowDrag::Press(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    QWindow* handle = m_window->windowHandle();
    if (handle && handle->startSystemMove())
        return true;
    m_following = true;
    m_offset = event->globalPosition().toPoint() - m_window->pos();
    return true;
}

bool WindowDrag::Move(const QMouseEvent* event)
{
    if (!m_following || !(event->buttons() & Qt::LeftButton))
        return false;
    m_window->move(event->globalPosition().toPoint() - m_offset);
    return true;
}

void WindowDrag::Release(const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_following = false;
}

} // namespace q5
