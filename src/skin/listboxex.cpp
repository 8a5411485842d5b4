#include "skin/listboxex.h"

#include "resources/resourcepaths.h"
#include "skin/imageprocess.h"
#include "skin/skinfonts.h"

#include <QCursor>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace q5 {

namespace {

constexpr int kIconLeft = 5;
constexpr int kTextLeft = 5;
constexpr int kTextLeftWithIcon = CListBoxEx::kIconSize + 16;
constexpr ColorRef kRulingColour = SkinPalette::kRuling;
constexpr int kDataRole = Qt::UserRole;

// Only one rename may be open in the whole program; the list that holds it.
QPointer<CListBoxEx>& RenamingList()
{
    static QPointer<CListBoxEx> list;
    return list;
}

QString& LastEditText()
{
    static QString text;
    return text;
}

// Every entry is one fixed-height row; the list stretches it to its width.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(1, CListBoxEx::kEntryHeight);
    }
};

// The icons are drawn with black as the transparent colour, exactly black
// only, so dark shading inside a picture survives.
QPixmap KeyOutBlack(const QImage& source)
{
    if (source.isNull())
        return {};
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00FFFFFF) == 0)
                line[x] = 0;
        }
    }
    return QPixmap::fromImage(image);
}

// A white arrow on black, used when the program's arrow pictures are missing.
QImage DrawnArrow(bool down)
{
    QImage image(CListBoxEx::kIconSize, CListBoxEx::kIconSize, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 1; y <= 6; ++y) {
        for (int x = 5; x <= 7; ++x)
            image.setPixel(x, y, white);
    }
    for (int row = 0; row <= 4; ++row) {
        for (int x = 2 + row; x <= 10 - row; ++x)
            image.setPixel(x, 7 + row, white);
    }
    return down ? image : image.mirrored(false, true);
}

// The bitmap the program keeps under `number`. The two arrows are drawn when
// their pictures are missing, so event lists stay readable.
QImage ResourcePicture(CListBoxEx::EntryData number)
{
    resources::Init();
    const QString path = resources::BitmapPath(int(number));
    QImage image;
    if (QFile::exists(path)) {
        image.load(path);
        if (image.isNull())
            qCWarning(lcSkin).noquote() << "list icon" << path << "cannot be decoded";
    } else {
        qCWarning(lcSkin).noquote() << "list icon" << path << "does not exist";
    }
    if (image.isNull() && (number == CListBoxEx::kPressArrow || number == CListBoxEx::kReleaseArrow))
        image = DrawnArrow(number == CListBoxEx::kPressArrow);
    return image;
}

QFont DefaultListFont()
{
    // Cell height 14, normal weight; SkinFont asks for antialiasing.
    QFont font = SkinFont(kFaceRegular, 14);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

// The in-place editor. It acts on the key press of Enter and Escape and keeps
// every key it gets, so none of them reaches the list (which would move the
// selection) or the window (which would close on Escape).
class CListBoxEx::RenameEditor : public QLineEdit
{
public:
    explicit RenameEditor(CListBoxEx* list) : QLineEdit(list->viewport()), m_list(list)
    {
        // The cap works like the platform's: it stops typing, it never cuts a
        // longer name the entry already had.
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            setMaxLength(std::max<int>(kMaxRenameLength, int(text.size())));
        });
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && IsEditorKey(static_cast<QKeyEvent*>(event)->key())) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            qCDebug(lcSkin) << "rename: Enter";
            m_list->CommitRename();
            break;
        case Qt::Key_Escape:
            m_list->CancelRename();
            break;
        default:
            QLineEdit::keyPressEvent(event);
            break;
        }
        event->accept();
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        QLineEdit::keyReleaseEvent(event);
        event->accept();
    }

private:
    static bool IsEditorKey(int key)
    {
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }

    CListBoxEx* m_list;
};

CListBoxEx::CListBoxEx(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new FixedHeightDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown only when the entries do not fit, and drawn in the skin's colours
    // rather than the desktop style's light grey beside a black list.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 16px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: %1; }")
            .arg(ColorFromRef(SkinPalette::kBlack).name(), ColorFromRef(SkinPalette::kRuling).name()));
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setFont(DefaultListFont());
    viewport()->setMouseTracking(true);
    // paintEvent fills everything it is asked to paint.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    const QPalette& pal = palette();
    m_background = pal.color(QPalette::Active, QPalette::Base);
    m_highlight = pal.color(QPalette::Active, QPalette::Highlight);
    m_text = pal.color(QPalette::Active, QPalette::Text);
    m_selectedText = pal.color(QPalette::Active, QPalette::HighlightedText);

    m_connections = {
        connect(this, &QListWidget::itemSelectionChanged, this,
                [this] {
                    if (m_inUserInput)
                        m_selectionChangedByInput = true;
                }),
        // When the owner refills the list the tracked indexes name other entries
        // or none: the hover look waits for the next move, and a rename in
        // progress is dropped rather than committed onto the wrong entry.
        connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { OnEntriesMoved(); }),
        connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { OnEntriesMoved(); }),
        connect(model(), &QAbstractItemModel::modelReset, this, [this] { OnEntriesMoved(); }),
    };
}

CListBoxEx::~CListBoxEx()
{
    // The item view empties its model after this part of the list is gone.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
    if (RenamingList() == this)
        RenamingList() = nullptr;
}

void CListBoxEx::OnEntriesMoved()
{
    m_hoverIndex = -1;
    CancelRename();
}

void CListBoxEx::SetColors(ColorRef background, ColorRef highlight)
{
    m_background = ColorFromRef(background);
    m_highlight = ColorFromRef(highlight);
    viewport()->update();
}

void CListBoxEx::SetTextColors(ColorRef text, ColorRef selectedText)
{
    m_text = ColorFromRef(text);
    m_selectedText = ColorFromRef(selectedText);
    viewport()->update();
}

int CListBoxEx::AddItem(EntryData entryData, const QString& text)
{
    return InsertItem(count(), entryData, text);
}

int CListBoxEx::InsertItem(int index, EntryData entryData, const QString& text)
{
    if (index < 0 || index > count()) {
        qCWarning(lcSkin) << "list entry" << text << "not inserted: index" << index << "of" << count();
        return -1;
    }
    auto* entry = new QListWidgetItem(text);
    entry->setData(kDataRole, QVariant::fromValue<qint64>(entryData));
    insertItem(index, entry);
    return index;
}

CListBoxEx::EntryData CListBoxEx::ItemData(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->data(kDataRole).toLongLong() : 0;
}

void CListBoxEx::SetItemData(int index, EntryData entryData)
{
    if (QListWidgetItem* entry = item(index))
        entry->setData(kDataRole, QVariant::fromValue<qint64>(entryData));
}

void CListBoxEx::SetIconPixmap(EntryData entryData, const QPixmap& pixmap)
{
    m_icons[entryData] = pixmap.isNull() ? QPixmap() : KeyOutBlack(pixmap.toImage());
    viewport()->update();
}

const QPixmap& CListBoxEx::Icon(EntryData entryData)
{
    auto icon = m_icons.find(entryData);
    if (icon == m_icons.end())
        icon = m_icons.emplace(entryData, KeyOutBlack(ResourcePicture(entryData))).first;
    return icon->second;
}

QString CListBoxEx::GetLastEditText()
{
    return LastEditText();
}

int CListBoxEx::EntryAt(const QPoint& pos)
{
    // Entries added since the last paint have no place yet.
    executeDelayedItemsLayout();
    const QListWidgetItem* entry = itemAt(pos);
    return entry ? row(entry) : -1;
}

void CListBoxEx::UpdateEntry(int index)
{
    if (const QListWidgetItem* entry = item(index))
        viewport()->update(visualItemRect(entry));
}

void CListBoxEx::SetHoverIndex(int index)
{
    if (index == m_hoverIndex)
        return;
    const int old = m_hoverIndex;
    m_hoverIndex = index;
    UpdateEntry(old);
    UpdateEntry(index);
}

void CListBoxEx::SelectQuietly(int index)
{
    // A multiple-selection list keeps its selection, as the platform's list
    // box does when told to select a single entry.
    if (selectionMode() != QAbstractItemView::SingleSelection || !item(index))
        return;
    const QSignalBlocker quiet(this);
    setCurrentRow(index);
}

template <class F> void CListBoxEx::AsUserInput(F&& handler)
{
    const bool outermost = !m_inUserInput;
    if (outermost) {
        m_inUserInput = true;
        m_selectionChangedByInput = false;
    }
    handler();
    if (!outermost)
        return;
    m_inUserInput = false;
    if (std::exchange(m_selectionChangedByInput, false))
        Q_EMIT userSelectionChanged();
}

void CListBoxEx::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QColor back = isEnabled() ? m_background : palette().color(QPalette::Disabled, QPalette::Window);
    painter.fillRect(event->rect(), back);

    const QRegion& region = event->region();
    for (int i = 0; i < count(); ++i) {
        const QRect rect = visualItemRect(item(i));
        if (region.intersects(rect))
            DrawItem(painter, i, rect);
    }

    // The lines sit at fixed places of the list's area, whatever is scrolled
    // under them, and only show once there is an entry.
    const int lines = m_gridMode == kGridLines6 ? 6 : m_gridMode == kGridLines29 ? 29 : 0;
    if (lines > 0 && count() > 0) {
        painter.setPen(QPen(ColorFromRef(kRulingColour), 1));
        const int right = viewport()->width() - 1;
        for (int i = 1; i <= lines; ++i) {
            const int y = kEntryHeight * i - 1;
            painter.drawLine(0, y, right, y);
        }
    }
}

void CListBoxEx::DrawItem(QPainter& painter, int index, const QRect& rect)
{
    const QListWidgetItem* entry = item(index);
    if (!entry)
        return;
    const bool selected = entry->isSelected();
    // Without the focus the current selected entry stays marked, so the user
    // sees which entry a context menu over the list acts on.
    const bool markedCurrent = selected && index == currentRow() && !hasFocus();
    const bool filled = m_fillSelection ? selected : (index == m_hoverIndex || markedCurrent);
    painter.fillRect(rect, filled ? m_highlight : m_background);

    QColor textColour = selected ? m_selectedText : m_text;
    if (!isEnabled())
        textColour = palette().color(QPalette::Dark);

    const EntryData entryData = entry->data(kDataRole).toLongLong();
    int textLeft = rect.left() + kTextLeft;
    if (entryData != 0) {
        if (entryData != kIndentOnly) {
            if (const QPixmap& icon = Icon(entryData); !icon.isNull())
                painter.drawPixmap(QRect(rect.left() + kIconLeft, rect.top(), kIconSize, kIconSize), icon);
        }
        textLeft = rect.left() + kTextLeftWithIcon;
    }
    painter.setFont(font());
    painter.setPen(textColour);
    const QRect textRect(textLeft, rect.top(), std::max(0, rect.right() + 1 - textLeft), rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry->text());
}

bool CListBoxEx::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        // The item view would repaint its own idea of the hovered entry; the
        // hover look here is ours and repaints only the entries that change.
        return false;
    case QEvent::Leave:
        // Left behind, the hover look would stay on an entry the pointer has
        // long left.
        SetHoverIndex(-1);
        break;
    default:
        break;
    }
    return QListWidget::viewportEvent(event);
}

void CListBoxEx::mouseMoveEvent(QMouseEvent* event)
{
    AsUserInput([&] { QListWidget::mouseMoveEvent(event); });
    if (IsRenaming())
        return;
    SetHoverIndex(EntryAt(event->position().toPoint()));
}

void CListBoxEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The platform's list box selects with the left button only.
        event->accept();
        return;
    }
    // The pointer may have come here without a move (the list scrolled under
    // it, or a rename stopped the tracking): the press itself says where it is.
    SetHoverIndex(EntryAt(event->position().toPoint()));
    if (m_hoverIndex >= 0 && parentWidget())
        platform::PostWindowMessage(parentWidget(), WM_LISTBOX_LBUTTONDOWN, platform::WParam(m_hoverIndex),
                                    0);
    if (IsRenaming())
        CommitRename();
    // A press on no entry keeps the selection; the item view would clear it
    // and leave the owner a selection change with nothing selected.
    if (m_hoverIndex < 0) {
        event->accept();
        return;
    }
    AsUserInput([&] { QListWidget::mousePressEvent(event); });
}

void CListBoxEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OnRightButtonUp(event->position().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    AsUserInput([&] { QListWidget::mouseReleaseEvent(event); });
}

void CListBoxEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    AsUserInput([&] { QListWidget::mouseDoubleClickEvent(event); });
}

void CListBoxEx::OnRightButtonUp(const QPoint& pos)
{
    qCDebug(lcSkin) << "list: right button up at" << pos;
    if (!m_reportRightClick)
        return;
    // An empty list has no entry to report, to the notify window or the parent.
    if (count() == 0)
        return;
    // The nearest entry: the entries span the list's width, so a point on no
    // entry lies below the last one.
    int index = EntryAt(QPoint(0, pos.y()));
    if (index < 0)
        index = pos.y() < visualItemRect(item(0)).top() ? 0 : count() - 1;
    SelectQuietly(index);
    if (m_notifyWindow) {
        platform::PostWindowMessage(m_notifyWindow, WM_LISTBOX_RBUTTONUP, platform::WParam(index),
                                    platform::LParam(ItemData(index)));
    } else if (parentWidget()) {
        platform::PostWindowMessage(parentWidget(), WM_LISTBOX_RBUTTONUP, platform::WParam(index), 0);
    }
}

void CListBoxEx::keyPressEvent(QKeyEvent* event)
{
    if (!IsRenaming()) {
        event->accept();
        return;
    }
    AsUserInput([&] { QListWidget::keyPressEvent(event); });
}

void CListBoxEx::keyReleaseEvent(QKeyEvent* event)
{
    if (!IsRenaming()) {
        event->accept();
        return;
    }
    QListWidget::keyReleaseEvent(event);
}

void CListBoxEx::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    UpdateEntry(currentRow());
}

void CListBoxEx::focusOutEvent(QFocusEvent* event)
{
    qCDebug(lcSkin) << "list: lost focus";
    QListWidget::focusOutEvent(event);
    UpdateEntry(currentRow());
}

void CListBoxEx::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            SetHoverIndex(-1);
        viewport()->update();
    }
}

void CListBoxEx::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    // Other entries now lie under a pointer that did not move.
    if (!IsRenaming() && viewport()->underMouse())
        SetHoverIndex(EntryAt(viewport()->mapFromGlobal(QCursor::pos())));
}

void CListBoxEx::StartRename()
{
    if (RenamingList())
        return;
    int index = currentRow();
    if (!item(index) || !item(index)->isSelected()) {
        const QList<QListWidgetItem*> selected = selectedItems();
        if (selected.isEmpty())
            return;
        index = row(selected.first());
    }
    QListWidgetItem* entry = item(index);
    m_editedIndex = index;
    UpdateEntry(index);
    qCDebug(lcSkin) << "rename opened:" << index << entry->text();

    auto* editor = new RenameEditor(this);
    editor->setObjectName(QStringLiteral("renameEditor"));
    editor->setFrame(true);
    editor->setFont(font());
    editor->setGeometry(visualItemRect(entry));
    editor->setText(entry->text());
    editor->setMaxLength(std::max<int>(kMaxRenameLength, int(entry->text().size())));
    editor->selectAll();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    m_editor = editor;
    RenamingList() = this;
}

void CListBoxEx::CommitRename()
{
    if (m_editedIndex < 0)
        return;
    const QString text = m_editor ? m_editor->text() : QString();
    LastEditText() = text;
    qCDebug(lcSkin) << "rename committed:" << text;
    const int index = std::exchange(m_editedIndex, -1);
    if (QListWidgetItem* entry = item(index)) {
        const QSignalBlocker quiet(this);
        entry->setText(text);
        entry->setData(kDataRole, QVariant::fromValue<qint64>(0));
    } else {
        qCWarning(lcSkin) << "renamed entry" << index << "is no longer in the list";
    }
    SelectQuietly(index);
    CloseEditor();
    viewport()->update();
    if (m_notifyWindow)
        platform::PostWindowMessage(m_notifyWindow, WM_LISTBOX_RENAMED, 0, 0);
}

void CListBoxEx::CancelRename()
{
    if (m_editedIndex < 0)
        return;
    const int index = std::exchange(m_editedIndex, -1);
    SelectQuietly(index);
    CloseEditor();
    viewport()->update();
}

void CListBoxEx::CloseEditor()
{
    if (m_editor) {
        // Focus goes back to the list before the editor hides, so it does not
        // wander to some other control of the window.
        if (m_editor->hasFocus())
            setFocus(Qt::OtherFocusReason);
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (RenamingList() == this)
        RenamingList() = nullptr;
}

} // namespace q5
