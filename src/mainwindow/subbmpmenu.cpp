#include "mainwindow/subbmpmenu.h"

#include "skin/bitmapbtn.h"
#include "skin/skinpalette.h"

#include <QPainter>

namespace q5 {

CSubBmpMenu::CSubBmpMenu(int parentPosition, std::vector<BmpMenuItem> items, CBmpMenu* menu)
    : QWidget(menu, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_menu(menu),
      m_parentPosition(parentPosition), m_items(std::move(items))
{
    setObjectName(QStringLiteral("subBmpMenu"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (int(m_items.size()) > kMaxItems) {
        qCWarning(lcMenu) << "a sub-menu holds at most" << kMaxItems << "entries; the rest are dropped";
        m_items.resize(std::size_t(kMaxItems));
    }
}

CSubBmpMenu::~CSubBmpMenu() = default;

void CSubBmpMenu::SetImages(const QString& normal, const QString& over, const QString& down,
                            const QString& disabled)
{
    m_pictures.Load(normal, over, down, disabled);
}

void CSubBmpMenu::SetPosition(int x, int y)
{
    m_position = QPoint(x, y);
    if (m_created)
        move(m_position);
}

int CSubBmpMenu::ItemHeight() const
{
    if (m_itemHeight != -1)
        return m_itemHeight;
    if (m_items.empty() || m_pictures.normal.isNull())
        return CBmpMenu::kSubItemHeight;
    return m_pictures.normal.height() / int(m_items.size());
}

int CSubBmpMenu::GetWidth() const
{
    // What the window will be when the picture is missing (see Create).
    return m_pictures.normal.isNull() ? MenuPictures::kFallbackWidth : m_pictures.normal.width();
}

int CSubBmpMenu::GetHeight() const
{
    return int(m_items.size()) * ItemHeight() + 1;
}

void CSubBmpMenu::Create()
{
    if (m_created)
        return;
    m_created = true;
    const int h = ItemHeight();
    m_pictures.FillMissing(QSize(GetWidth(), GetHeight()));
    const int w = m_pictures.normal.width();

    for (int p = 0; p < int(m_items.size()); ++p) {
        const BmpMenuItem& item = m_items[std::size_t(p)];
        const ButtonInfo::Rect rect{0, p * h, w, (p + 1) * h};
        auto* button = new CBitmapBtn(rect.toQRect(), this);
        button->setObjectName(QStringLiteral("subMenuItem_%1").arg(p));
        button->SetBitmaps(rect, m_pictures.normal, m_pictures.over, m_pictures.down, m_pictures.disabled);
        button->SetCaption(item.name, 2, 0);
        button->SetTooltipText(item.name, true);
        if (item.id == kGreyedMenuId) {
            button->setEnabled(false);
            // The pictures draw the greyed entry in the normal look, so only its
            // caption tells it apart.
            button->SetTextColors(SkinPalette::kGreyed, SkinPalette::kGreyed);
        }
        connect(button, &CBitmapBtn::clicked, this, [this, p] { OnItemClicked(p); });
        m_buttons.push_back(button);
    }

    setGeometry(m_position.x(), m_position.y(), w, GetHeight());
    show();
}

CBitmapBtn* CSubBmpMenu::ItemButton(int position) const
{
    return position >= 0 && position < int(m_buttons.size()) ? m_buttons[std::size_t(position)] : nullptr;
}

bool CSubBmpMenu::event(QEvent* event)
{
    // The menu decides whether the pointer went back to the entry, into
    // another one or away from both.
    if (event->type() == QEvent::Leave)
        platform::PostWindowMessage(m_menu, CBmpMenu::kPointerLeft);
    return QWidget::event(event);
}

void CSubBmpMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only a picture too small for its entries leaves part uncovered.
    if (m_pictures.normal.width() < width() || m_pictures.normal.height() < height())
        painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, m_pictures.normal);
}

void CSubBmpMenu::OnItemClicked(int position)
{
    qCDebug(lcMenu) << "sub-menu entry" << position << "clicked";
    const BmpMenuItem& item = m_items[std::size_t(position)];
    platform::PostWindowMessage(
        m_menu, WM_SUBMENU_CLICK,
        platform::WParam((std::uint32_t(m_parentPosition) << 16) | std::uint32_t(position)),
        platform::LParam(std::uint32_t(item.id) & 0xFFFF));
}

} // namespace q5
