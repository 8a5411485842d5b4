#include "dialogs/colordlg.h"

#include <QExposeEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

Q_LOGGING_CATEGORY(lcColor, "q5.dialogs.color", QtWarningMsg)

namespace q5 {

namespace {

const QString kCells = QStringLiteral("BUTTON_INFO");
constexpr ColorRef kFrameColour = 0xFEFEFE;

ColorRef ColorRefFromRgb(QRgb rgb)
{
    return ColorRef(qRed(rgb)) | ColorRef(qGreen(rgb)) << 8 | ColorRef(qBlue(rgb)) << 16;
}

} // namespace

CColorDlg::CColorDlg(QWidget* parent) : CSkinWindow(QStringLiteral("skin_color"), parent)
{
    setObjectName(QStringLiteral("CColorDlg"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());
    // Cells highlight under the pointer without a button held.
    setMouseTracking(true);

    // One picture only: the palette has no buttons with looks of their own.
    m_picture = Skin().LoadImage(QStringLiteral("Screen"), QStringLiteral("Main"));
    if (!m_picture.isNull()) {
        SetBackground(QPixmap::fromImage(m_picture));
        resize(m_picture.size());
    }
    for (int k = 1; k <= kCellCount; ++k)
        m_cells[std::size_t(k - 1)] = Position(kCells, k).rect.toQRect();
}

CColorDlg::~CColorDlg()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void CColorDlg::SetPosition(int x, int y)
{
    m_position = QPoint(x, y);
    move(m_position);
}

QRect CColorDlg::Cell(int k) const
{
    if (k < 1 || k > kCellCount)
        return {};
    return m_cells[std::size_t(k - 1)];
}

bool CColorDlg::IsSelectable(ColorRef colour)
{
    colour &= 0xFFFFFF;
    if (colour == 0)
        return true;
    const int red = int(colour & 0xFF);
    const int green = int((colour >> 8) & 0xFF);
    const int blue = int((colour >> 16) & 0xFF);
    return red > kDarkestComponent || green > kDarkestComponent || blue > kDarkestComponent;
}

void CColorDlg::showEvent(QShowEvent* event)
{
    CSkinWindow::showEvent(event);
    // Within the program the grab takes at once; the X server accepts a
    // pointer grab only for a mapped window, so it is taken again when the
    // window is first exposed.
    grabMouse();
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

void CColorDlg::hideEvent(QHideEvent* event)
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (QWindow* window = windowHandle())
        window->removeEventFilter(this);
    CSkinWindow::hideEvent(event);
}

bool CColorDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() &&
        isVisible()) {
        grabMouse();
        // Once held, the grab lasts until the dialog ends.
        windowHandle()->removeEventFilter(this);
    }
    return CSkinWindow::eventFilter(watched, event);
}

void CColorDlg::paintEvent(QPaintEvent* event)
{
    CSkinWindow::paintEvent(event);
    const QRect cell = Cell(m_highlighted);
    if (cell.isEmpty() || !event->rect().intersects(cell))
        return;
    QPainter painter(this);
    painter.setPen(QPen(ColorFromRef(kFrameColour), 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by one pixel at the top and left; the stroke ends on the cell's
    // last column and row.
    painter.drawRect(cell.left() + 1, cell.top() + 1, cell.width() - 2, cell.height() - 2);
}

void CColorDlg::Highlight(int cell)
{
    if (cell == m_highlighted)
        return;
    // Only the two frames change; the rest of the picture stays as drawn.
    if (m_highlighted != 0)
        update(Cell(m_highlighted));
    m_highlighted = cell;
    update(Cell(m_highlighted));
}

void CColorDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Cells may overlap; the last one that holds the point wins.
    int found = 0;
    for (int k = kCellCount; k >= 1; --k)
        if (m_cells[std::size_t(k - 1)].contains(p)) {
            found = k;
            break;
        }
    // Between cells the last highlight stays: a click there still takes it.
    if (found != 0)
        Highlight(found);
    CSkinWindow::mouseMoveEvent(event);
}

void CColorDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CSkinWindow::mousePressEvent(event);
        return;
    }
    event->accept();
    TakeColour();
}

void CColorDlg::TakeColour()
{
    // No cell was ever under the pointer: the user clicked away from the
    // palette, which means "never mind".
    if (m_highlighted == 0) {
        qCDebug(lcColor) << "click before any cell was highlighted";
        done(Rejected);
        return;
    }
    const QRect cell = Cell(m_highlighted);
    update(cell);
    // Halfway between the left edge and the exclusive right edge, as the
    // skin's records count them.
    const QPoint centre((2 * cell.left() + cell.width()) / 2, (2 * cell.top() + cell.height()) / 2);
    if (!m_picture.valid(centre)) {
        qCDebug(lcColor) << "cell" << m_highlighted << "has its centre" << centre << "outside the picture";
        done(Rejected);
        return;
    }
    const ColorRef colour = ColorRefFromRgb(m_picture.pixel(centre));
    qCDebug(lcColor) << "cell" << m_highlighted << "gives the colour" << Qt::hex << colour << "(COLORREF)";
    if (!IsSelectable(colour))
        return;
    m_chosen = colour;
    done(Accepted);
}

bool CColorDlg::HandleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        done(Rejected);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // There is no default choice to take.
        event->accept();
        return true;
    default:
        return false;
    }
}

void CColorDlg::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        CSkinWindow::keyPressEvent(event);
}

void CColorDlg::keyReleaseEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        CSkinWindow::keyReleaseEvent(event);
}

} // namespace q5
