#include "skin/bitmapbtn.h"

#include "skin/skinfonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace q5 {

namespace {

platform::WParam KeyFlags(const QMouseEvent& event)
{
    platform::WParam flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

CBitmapBtn::CBitmapBtn(QWidget* parent) : QAbstractButton(parent)
{
    // Takes the focus when clicked, as a push button does, but is no tab stop.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    // The state image covers the button; nothing needs erasing first.
    setAttribute(Qt::WA_NoSystemBackground);
    UpdateFont();
}

CBitmapBtn::CBitmapBtn(const QRect& rect, QWidget* parent) : CBitmapBtn(parent)
{
    setGeometry(rect);
    show();
}

void CBitmapBtn::SetBitmaps(const ButtonInfo::Rect& r, const SkinLook& normal, const SkinLook& over,
                            const SkinLook& down, const SkinLook& disabled)
{
    const SkinLook* looks[] = {&normal, &over, &down, &disabled};
    static_assert(std::size(looks) == std::tuple_size_v<decltype(m_images)>);
    for (std::size_t state = 0; state < std::size(looks); ++state) {
        const SkinLook& look = *looks[state];
        // A null look leaves the state as it was, a pending one included.
        if (look.isNull())
            continue;
        m_pending[state] = PendingLook{look, r};
        if (look.IsLoaded())
            CutLook(state);
    }
}

bool CBitmapBtn::HasPendingLooks() const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const PendingLook& pending) { return !pending.look.isNull(); });
}

void CBitmapBtn::CutPendingLooks()
{
    for (std::size_t state = 0; state < m_pending.size(); ++state)
        CutLook(state);
}

void CBitmapBtn::CutLook(std::size_t state) const
{
    PendingLook& pending = m_pending[state];
    if (pending.look.isNull())
        return;
    const ButtonInfo::Rect& r = pending.rect;
    // A picture that failed to load leaves the image as it was.
    CopyBitmapRect(m_images[state], pending.look.Picture(), r.left, r.top, r.right, r.bottom);
    // The piece is all the button needs; the full picture may go.
    pending = PendingLook{};
}

const QPixmap& CBitmapBtn::Image(State state) const
{
    CutLook(std::size_t(state));
    return m_images[std::size_t(state)];
}

void CBitmapBtn::SetBitmaps(const QRect& rect, const SkinLook& normal, const SkinLook& over,
                            const SkinLook& down, const SkinLook& disabled)
{
    SetBitmaps(
        ButtonInfo::Rect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()},
        normal, over, down, disabled);
}

void CBitmapBtn::SetCaption(const QString& caption, int indent, int alignment)
{
    m_caption = caption;
    m_indent = indent;
    m_alignment = alignment;
    update();
}

void CBitmapBtn::SetTooltipText(const QString* text, bool activate)
{
    if (!text)
        return;
    m_tooltipText = *text;
    m_tooltipActive = activate;
    setToolTip(activate ? m_tooltipText : QString());
}

void CBitmapBtn::SetPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void CBitmapBtn::SetTextRect(const QRect& rect)
{
    m_textRect = rect;
    m_hasTextRect = true;
}

void CBitmapBtn::SetTextColors(ColorRef text, ColorRef hoverText)
{
    m_textColour = text;
    m_hoverTextColour = hoverText;
}

void CBitmapBtn::SetFontSize(int height)
{
    m_fontSize = height;
    UpdateFont();
}

void CBitmapBtn::SetBold(bool bold)
{
    m_bold = bold;
    UpdateFont();
}

void CBitmapBtn::UpdateFont()
{
    m_font = m_bold ? SkinFont(kFaceBold, m_fontSize + 1) : SkinFont(kFaceRegular, m_fontSize);
}

CBitmapBtn::State CBitmapBtn::CurrentState() const
{
    const bool disabled = !isEnabled();
    // A toggle button shows neither the held-down nor the hover look.
    if (m_toggleMode) {
        if (m_pressed)
            return State::Down;
        return disabled ? State::Disabled : State::Normal;
    }
    if (m_pressed || isDown())
        return State::Down;
    if (m_hover)
        return State::Over;
    return disabled ? State::Disabled : State::Normal;
}

void CBitmapBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap& image = Image(CurrentState());
    if (!image.isNull())
        painter.drawPixmap(0, 0, image);
    if (!m_caption.isEmpty())
        DrawCaption(painter);
}

void CBitmapBtn::DrawCaption(QPainter& painter) const
{
    QColor colour = ColorFromRef(m_hover ? m_hoverTextColour : m_textColour);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const int th = metrics.height();
    const int w = width();
    const int h = height();

    const auto singleLine = [&](const QRect& area, Qt::Alignment align) {
        painter.setPen(colour);
        painter.drawText(area, int(align | Qt::AlignVCenter | Qt::TextSingleLine),
                         metrics.elidedText(m_caption, Qt::ElideRight, area.width()));
    };
    const auto unformatted = [&](const QRect& area) {
        painter.setPen(colour);
        painter.drawText(area, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip),
                         m_caption);
    };

    if (m_hasTextRect) {
        switch (m_alignment) {
        case 0:
            singleLine(m_textRect, Qt::AlignHCenter);
            break;
        case 1:
            singleLine(m_textRect, Qt::AlignLeft);
            break;
        case 2:
            singleLine(m_textRect, Qt::AlignRight);
            break;
        default:
            unformatted(m_textRect);
            break;
        }
        return;
    }

    // Centred in the band from half a line above the middle to the bottom,
    // which sets captions slightly below the middle, as the skins expect.
    const int top = h / 2 - th / 2;
    QRect inner(QPoint(5, top), QPoint(w - 5 - 1, h - 1));
    switch (m_alignment) {
    case 0:
        if (m_fillBackground) {
            painter.fillRect(rect(), ColorFromRef(m_fillColour));
            colour = ColorFromRef(0xFFFFFF - (m_fillColour & 0xFFFFFF));
        }
        singleLine(inner, Qt::AlignHCenter);
        break;
    case 1:
        inner.setLeft(inner.left() + m_indent);
        singleLine(inner, Qt::AlignLeft);
        break;
    case 3:
        painter.setPen(colour);
        painter.drawText(QPoint(m_indent, top + metrics.ascent()), m_caption);
        break;
    default:
        unformatted(inner);
        break;
    }
}

void CBitmapBtn::SetHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
}

void CBitmapBtn::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    // The move is the button's own: the window under it learns of it only
    // through the message below.
    event->accept();

    // A drag that began elsewhere neither hovers the button nor is reported.
    const bool leftDown = event->buttons() & Qt::LeftButton;
    if (leftDown && !m_hover)
        return;

    const QPoint local = event->position().toPoint();
    if (!m_hover) {
        if (QApplication::activeWindow() && parentWidget())
            SetHover(true);
    } else if (!rect().contains(local)) {
        SetHover(false);
    }
    platform::PostWindowMessage(parentWidget(), WM_MOUSEMOVE, KeyFlags(*event),
                                MakePointLParam(event->globalPosition().toPoint()));
}

void CBitmapBtn::mousePressEvent(QMouseEvent* event)
{
    // In toggle mode the press only marks the start of a click; the button
    // never shows itself held down.
    if (m_toggleMode && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void CBitmapBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_toggleMode || event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    // Toggle mode: the release flips the pressed state instead of acting as
    // a push button; the window hears of it as a click.
    event->accept();
    m_pressed = !m_pressed;
    update();
    emit clicked(m_pressed);
}

void CBitmapBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        platform::SendWindowMessage(parentWidget(), WM_BUTTON_DBLCLK, 0, 0);
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CBitmapBtn::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    SetHover(false);
}

void CBitmapBtn::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    SetHover(false);
}

void CBitmapBtn::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // A button disabled under the pointer shows its disabled look at once.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hover = false;
}

} // namespace q5
