#include "skin/dmarker.h"

#include "skin/skinpalette.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace q5 {

CDMarker::CDMarker(QWidget* parent) : QWidget(parent)
{
    // A tab stop like the other controls; it takes no keys.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CDMarker::Create(const QRect& rect, QWidget* owner, int id)
{
    if (!owner) {
        qCWarning(lcSkin) << "CDMarker::Create without an owner, identifier" << id;
        return false;
    }
    m_owner = owner;
    m_id = id;
    m_minimum = 0;
    m_maximum = 10;
    m_value = 0;
    m_dragging = false;
    setParent(owner);
    setGeometry(rect);
    show();
    return true;
}

bool CDMarker::Create(const ButtonInfo::Rect& rect, QWidget* owner, int id)
{
    return Create(rect.toQRect(), owner, id);
}

void CDMarker::SetBitmaps(int left, int top, int right, int bottom, const QPixmap& empty,
                          const QPixmap& filled)
{
    CopyBitmapRect(m_empty, empty, left, top, right, bottom);
    CopyBitmapRect(m_filled, filled, left, top, right, bottom);
    update();
}

void CDMarker::SetBitmaps(const ButtonInfo::Rect& rect, const QPixmap& empty, const QPixmap& filled)
{
    SetBitmaps(rect.left, rect.top, rect.right, rect.bottom, empty, filled);
}

void CDMarker::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CDMarker::SetValue(int value)
{
    if (value < m_minimum || value > m_maximum)
        value = m_minimum;
    m_value = value;
    update();
}

int CDMarker::ValueAt(int x) const
{
    const int w = width();
    if (w <= 0)
        return m_minimum;
    // Both the drag and the release use this one mapping, so letting go
    // keeps the value the bar showed while dragging.
    const long long span = static_cast<long long>(m_maximum) - m_minimum;
    // The proportion alone never reaches the maximum inside the bar: its
    // last pixel would give one less. That pixel is the bar's end.
    if (x >= w - 1)
        return std::max(m_minimum, m_maximum);
    const long long value = static_cast<long long>(std::max(x, 0)) * span / w + m_minimum;
    return static_cast<int>(std::clamp<long long>(value, m_minimum, std::max(m_minimum, m_maximum)));
}

int CDMarker::FillWidth() const
{
    if (m_maximum <= 0)
        return 0;
    const long long fill = static_cast<long long>(width()) * m_value / m_maximum;
    return static_cast<int>(std::clamp<long long>(fill, 0, width()));
}

void CDMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int fill = FillWidth();
    if (m_empty.isNull())
        painter.fillRect(rect(), ColorFromRef(SkinPalette::kBlack));
    else
        painter.drawPixmap(0, 0, m_empty);
    if (fill <= 0)
        return;
    if (m_filled.isNull())
        painter.fillRect(QRect(0, 0, fill, height()), ColorFromRef(SkinPalette::kAccent));
    else
        painter.drawPixmap(QPoint(0, 0), m_filled, QRect(0, 0, fill, m_filled.height()));
}

void CDMarker::mousePressEvent(QMouseEvent* event)
{
    // Qt keeps the pointer with this widget until the button is released, so
    // the drag follows the pointer beyond the bar without an explicit grab.
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    QWidget::mousePressEvent(event);
}

void CDMarker::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        const int value = ValueAt(event->position().toPoint().x());
        if (value != m_value) {
            m_value = value;
            Post(value);
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CDMarker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_value = ValueAt(event->position().toPoint().x());
    // Posted also when the value did not change: a click always reports.
    Post(m_value);
    QWidget::mouseReleaseEvent(event);
    update();
}

void CDMarker::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_dragging = false;
    update();
}

void CDMarker::hideEvent(QHideEvent* event)
{
    // A hidden slider loses the pointer; a drag must not resume on the next move.
    m_dragging = false;
    QWidget::hideEvent(event);
}

void CDMarker::Post(int value)
{
    if (!m_owner)
        return;
    platform::PostWindowMessage(m_owner, WM_MARKER_CHANGED, static_cast<platform::WParam>(value),
                                static_cast<platform::LParam>(m_id));
}

} // namespace q5
