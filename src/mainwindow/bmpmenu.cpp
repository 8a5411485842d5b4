#include "mainwindow/bmpmenu.h"

#include "mainwindow/subbmpmenu.h"
#include "platform/messagemap.h"
#include "skin/bitmapbtn.h"
#include "skin/imageprocess.h"
#include "skin/skinpalette.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMenu, "q5.menu", QtWarningMsg)

namespace q5 {

using platform::LParam;
using platform::WParam;

namespace {

// Only a broken skin needs these: a dark column with the skin's selection
// colours, so the menu can still be read and used.
constexpr ColorRef kFallbackNormal = 0x221B1B;
constexpr ColorRef kFallbackOver = SkinPalette::kSelection;
constexpr ColorRef kFallbackDown = SkinPalette::kAccent;

QPixmap LoadMenuPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    QImage image = LoadImageFile(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QPixmap Plain(QSize size, ColorRef colour)
{
    QPixmap pixmap(size);
    pixmap.fill(ColorFromRef(colour));
    return pixmap;
}

} // namespace

void MenuPictures::Load(const QString& normalPath, const QString& overPath, const QString& downPath,
                        const QString& disabledPath)
{
    paths = {normalPath, overPath, downPath, disabledPath};
    normal = LoadMenuPicture(normalPath);
    over = LoadMenuPicture(overPath);
    down = LoadMenuPicture(downPath);
    // The menus pass the normal picture as the disabled one; load it once.
    disabled = disabledPath == normalPath ? normal : LoadMenuPicture(disabledPath);
}

void MenuPictures::FillMissing(QSize fallbackSize)
{
    if (normal.isNull()) {
        qCWarning(lcMenu).noquote() << "menu picture" << paths[0]
                                    << "did not load; the menu is drawn in plain colours";
        normal = Plain(fallbackSize, kFallbackNormal);
        if (over.isNull() || over.size() != normal.size())
            over = Plain(fallbackSize, kFallbackOver);
        if (down.isNull() || down.size() != normal.size())
            down = Plain(fallbackSize, kFallbackDown);
    }
    if (over.isNull())
        over = normal;
    if (down.isNull())
        down = normal;
    if (disabled.isNull())
        disabled = normal;
}

QPoint PlaceSubMenu(const QRect& menu, int entryTop, QSize subMenu, int entries, int itemHeight,
                    const QRect& screen)
{
    int x = menu.x() + menu.width();
    int y = entryTop;
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    if (x + subMenu.width() > screenRight)
        x = menu.x() - subMenu.width();
    // Moved up so that its last entry ends near the hovered one.
    if (y + subMenu.height() > screenBottom)
        y -= (entries - 1) * itemHeight;
    // A sub-menu taller than the room below its entry still has to be seen
    // whole; only a screen smaller than the sub-menu cuts it, at the bottom.
    y = std::max(std::min(y, screenBottom - subMenu.height()), screen.y());
    x = std::max(x, screen.x());
    return QPoint(x, y);
}

QPoint PlaceMenu(QPoint wanted, QSize size, const QRect& screen)
{
    if (!screen.isValid())
        return wanted;
    const int x = std::max(std::min(wanted.x(), screen.x() + screen.width() - size.width()), screen.x());
    const int y = std::max(std::min(wanted.y(), screen.y() + screen.height() - size.height()), screen.y());
    return QPoint(x, y);
}

CBmpMenu::CBmpMenu(QWidget* owner)
    // A window of its own that stays above the owner. Not a Qt::Popup: the
    // menu must not close on outside clicks or grab the pointer, and it must
    // not take the activation from the owner either.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_owner(owner)
{
    setObjectName(QStringLiteral("bmpMenu"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

CBmpMenu::~CBmpMenu()
{
    CloseSubMenu();
}

void CBmpMenu::SetImages(const QString& normal, const QString& over, const QString& down,
                         const QString& disabled)
{
    m_pictures.Load(normal, over, down, disabled);
}

void CBmpMenu::SetSubMenuImages(const QString& normal, const QString& over, const QString& down,
                                const QString& disabled)
{
    m_subMenuImages = {normal, over, down, disabled};
}

void CBmpMenu::SetSubMenuImages(int position, const QString& normal, const QString& over, const QString& down,
                                const QString& disabled)
{
    m_entrySubMenuImages[position] = {normal, over, down, disabled};
}

bool CBmpMenu::AddItem(const QString& text, int id)
{
    if (m_created) {
        qCWarning(lcMenu) << "entry" << id << "added after the menu was shown; ignored";
        return false;
    }
    if (int(m_items.size()) >= kMaxItems) {
        qCWarning(lcMenu) << "a menu holds at most" << kMaxItems << "entries; entry" << id << "ignored";
        return false;
    }
    BmpMenuInfo item;
    item.name = text.left(BmpMenuItem::kMaxName);
    item.id = id;
    m_items.push_back(std::move(item));
    return true;
}

bool CBmpMenu::AddSubItem(int position, const QString& text, int id)
{
    if (m_created) {
        qCWarning(lcMenu) << "sub-entry" << id << "added after the menu was shown; ignored";
        return false;
    }
    if (position < 0 || position >= int(m_items.size())) {
        qCWarning(lcMenu) << "no entry" << position << "for sub-entry" << id << "; ignored";
        return false;
    }
    BmpMenuInfo& item = m_items[std::size_t(position)];
    if (int(item.subItems.size()) >= CSubBmpMenu::kMaxItems) {
        qCWarning(lcMenu) << "a sub-menu holds at most" << CSubBmpMenu::kMaxItems << "entries; sub-entry"
                          << id << "ignored";
        return false;
    }
    item.hasSubMenu = true;
    item.subItems.push_back(BmpMenuItem{text.left(BmpMenuItem::kMaxName), id});
    return true;
}

void CBmpMenu::SetPosition(int x, int y)
{
    m_position = QPoint(x, y);
    if (m_created)
        move(m_position);
}

QRect CBmpMenu::ScreenArea() const
{
    if (m_screenArea.isValid())
        return m_screenArea;
    const QScreen* screen = QGuiApplication::screenAt(m_position);
    if (!screen)
        screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CBmpMenu::Create()
{
    if (m_created)
        return;
    m_created = true;
    m_pictures.FillMissing(
        QSize(MenuPictures::kFallbackWidth, int(m_items.size()) * kItemHeight + m_topMargin + 1));
    const int w = m_pictures.normal.width();
    const int h = m_pictures.normal.height();

    for (int p = 0; p < int(m_items.size()); ++p) {
        const int top = p * kItemHeight + m_topMargin;
        const ButtonInfo::Rect rect{m_leftMargin, top, w - m_leftMargin,
                                    std::min((p + 1) * kItemHeight + m_topMargin, h)};
        if (rect.bottom <= top)
            qCWarning(lcMenu).noquote()
                << "menu picture" << m_pictures.paths[0] << "has no room for entry" << p;
        auto* button = new CBitmapBtn(rect.toQRect(), this);
        button->setObjectName(QStringLiteral("menuItem_%1").arg(p));
        button->SetBitmaps(rect, m_pictures.normal, m_pictures.over, m_pictures.down, m_pictures.disabled);
        button->SetCaption(m_items[std::size_t(p)].name, 0, 0);
        connect(button, &CBitmapBtn::clicked, this, [this, p] { OnItemClicked(p); });
        m_buttons.push_back(button);
    }

    // The labels low on the main window would put the last entries below
    // the screen's edge, out of reach.
    m_position = PlaceMenu(m_position, QSize(w, h), ScreenArea());
    setGeometry(m_position.x(), m_position.y(), w, h);
    show();
}

CBitmapBtn* CBmpMenu::ItemButton(int position) const
{
    return position >= 0 && position < int(m_buttons.size()) ? m_buttons[std::size_t(position)] : nullptr;
}

bool CBmpMenu::event(QEvent* event)
{
    static const platform::MessageMap<CBmpMenu> map{
        {WM_MOUSEMOVE, &CBmpMenu::OnMouseMove},
        {kPointerLeft, &CBmpMenu::OnPointerLeft},
        {WM_SUBMENU_CLICK, &CBmpMenu::OnSubMenuClick},
    };
    if (map.Dispatch(this, event))
        return true;
    // Leaving the window for the sub-menu, or for nowhere, brings no move
    // outside the entry as a captured pointer would; where it went is looked
    // at once the leave is through.
    if (event->type() == QEvent::Leave)
        platform::PostWindowMessage(this, kPointerLeft);
    return QWidget::event(event);
}

void CBmpMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pictures.normal);
}

void CBmpMenu::mouseMoveEvent(QMouseEvent* event)
{
    TrackPointer(event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CBmpMenu::OnMouseMove(WParam, LParam lParam)
{
    TrackPointer(PointFromLParam(lParam));
}

void CBmpMenu::OnPointerLeft(WParam, LParam)
{
    TrackPointer(QCursor::pos());
}

void CBmpMenu::TrackPointer(QPoint screen)
{
    for (int p = 0; p < int(m_buttons.size()); ++p) {
        BmpMenuInfo& item = m_items[std::size_t(p)];
        const CBitmapBtn* button = m_buttons[std::size_t(p)];
        const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (rect.contains(screen)) {
            qCDebug(lcMenu) << "pointer entered menu entry" << p;
            if (m_subMenu && m_subMenu->ParentPosition() == p)
                return;
            if (m_subMenu) {
                CloseSubMenu();
                qCDebug(lcMenu) << "closed the sub-menu on reaching entry" << p;
            }
            if (!item.hasSubMenu || item.subMenuOpen)
                continue;
            OpenSubMenu(p);
        } else if (item.hasSubMenu && item.subMenuOpen) {
            if (m_subMenu && m_subMenu->geometry().contains(screen))
                continue;
            CloseSubMenu();
        }
    }
}

void CBmpMenu::OpenSubMenu(int position)
{
    CloseSubMenu();
    BmpMenuInfo& item = m_items[std::size_t(position)];
    item.subMenuOpen = true;

    const int n = int(item.subItems.size());
    auto* subMenu = new CSubBmpMenu(position, item.subItems, this);
    const auto found = m_entrySubMenuImages.find(position);
    const std::array<QString, 4>& images =
        found != m_entrySubMenuImages.end() ? found->second : m_subMenuImages;
    subMenu->SetImages(images[0], images[1], images[2], images[3]);
    subMenu->SetItemHeight(kSubItemHeight);
    const QRect menu(mapToGlobal(QPoint(0, 0)), size());
    subMenu->SetPosition(PlaceSubMenu(menu, menu.y() + position * kItemHeight,
                                      QSize(subMenu->GetWidth(), subMenu->GetHeight()), n, kItemHeight,
                                      ScreenArea()));
    m_subMenu = subMenu;
    subMenu->Create();
}

void CBmpMenu::CloseSubMenu()
{
    if (!m_subMenu)
        return;
    const int position = m_subMenu->ParentPosition();
    if (position >= 0 && position < int(m_items.size()))
        m_items[std::size_t(position)].subMenuOpen = false;
    // Never called from within the sub-menu's own event handling: the
    // sub-menu only posts to this menu.
    delete m_subMenu;
    m_subMenu = nullptr;
}

void CBmpMenu::OnItemClicked(int position)
{
    const BmpMenuInfo& item = m_items[std::size_t(position)];
    // An entry with a sub-menu only groups the functions under it; without
    // a hover before the click (a touch, a pen) the click opens the group.
    if (item.hasSubMenu) {
        if (!item.subMenuOpen)
            OpenSubMenu(position);
        return;
    }
    platform::PostWindowMessage(m_owner, WM_BMPMENU_CHOICE, WParam(std::uint32_t(position) << 16),
                                LParam(std::uint32_t(item.id) << 16));
}

void CBmpMenu::OnSubMenuClick(WParam wParam, LParam lParam)
{
    qCDebug(lcMenu) << "sub-menu entry chosen: position" << ((wParam >> 16) & 0xFFFF) << "code" << lParam;
    const int position = int((wParam >> 16) & 0xFFFF);
    if (position >= int(m_items.size())) {
        qCWarning(lcMenu) << "sub-menu click for entry" << position << "which the menu does not have";
        return;
    }
    const std::uint32_t id = std::uint32_t(m_items[std::size_t(position)].id);
    platform::PostWindowMessage(m_owner, WM_BMPMENU_CHOICE, wParam,
                                LParam((id << 16) | (std::uint32_t(lParam) & 0xFFFF)));
}

} // namespace q5
