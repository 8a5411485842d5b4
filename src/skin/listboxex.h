#pragma once

#include "platform/windowmessage.h"
#include "skin/skinpalette.h"

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QLineEdit;

namespace q5 {

// Posted (never sent) by CListBoxEx.
// To the notify window when one is set, else to the parent: wParam the entry
// index, lParam the entry's data (0 when it goes to the parent).
inline constexpr std::uint32_t WM_LISTBOX_RBUTTONUP = 0x3400; // 13312
// To the list's notify window: an in-place rename was committed; the new text
// is GetLastEditText(). wParam and lParam are 0.
inline constexpr std::uint32_t WM_LISTBOX_RENAMED = 0x3401; // 13313
// To the parent: the left button went down on the entry in wParam; lParam 0.
inline constexpr std::uint32_t WM_LISTBOX_LBUTTONDOWN = 0x3402; // 13314

// The program's list box: fixed 15-unit entries drawn in its own colours and
// font, an optional 13 x 13 icon per entry chosen by the entry's data, a hover
// or selection look, optional ruling lines, clicks reported to the owner by
// posted messages, and an in-place rename editor.
//
// Entry data: 0 no icon; 1 no icon, but the text is indented as if there were
// one; any other value is the number of the program's bitmap drawn as the
// icon (131 press arrow, 132 release arrow), unless SetIconPixmap gave another
// picture for it. A number without a bitmap draws no icon.
//
// Keys addressed to the list are swallowed unless its rename editor is open, so
// the only way the user changes the selection is the mouse. Programmatic
// selection changes made by the list itself (right click, rename) emit no
// QListWidget signals. Owners that want the platform list box's "selection
// changed" notification connect to userSelectionChanged(); double clicks come
// as itemDoubleClicked().
class CListBoxEx : public QListWidget
{
    Q_OBJECT

public:
    using EntryData = std::int64_t;

    enum GridMode
    {
        kGridLines6 = 0,  // ruling lines under the first 6 entry positions
        kGridNone = 1,    // no ruling lines
        kGridLines29 = 2, // ruling lines under the first 29 entry positions
    };

    static constexpr int kEntryHeight = 15;
    static constexpr int kIconSize = 13;
    static constexpr int kMaxRenameLength = 15;
    static constexpr EntryData kIndentOnly = 1;
    static constexpr EntryData kPressArrow = 131;
    static constexpr EntryData kReleaseArrow = 132;

    explicit CListBoxEx(QWidget* parent = nullptr);
    ~CListBoxEx() override;

    // Both repaint.
    void SetColors(ColorRef background, ColorRef highlight);
    void SetTextColors(ColorRef text, ColorRef selectedText);
    // These take effect on the next paint.
    void SetGridMode(int mode) { m_gridMode = mode; }
    void SetFillSelection(bool fill) { m_fillSelection = fill; }
    void SetReportRightClick(bool report) { m_reportRightClick = report; }
    // Receiver of this list's right-click reports and rename commits.
    void SetNotifyWindow(QObject* window) { m_notifyWindow = window; }

    // Append or insert an entry; the index it got, or -1 when `index` was not
    // 0..count() (the list is then unchanged).
    int AddItem(EntryData data, const QString& text);
    int InsertItem(int index, EntryData data, const QString& text);
    // 0 for an index that names no entry.
    EntryData ItemData(int index) const;
    void SetItemData(int index, EntryData data);

    // The picture drawn for entries whose data is `data`, in place of the
    // program's bitmap of that number (":/BITMAP/<data>"); black pixels are
    // transparent. A null pixmap: those entries draw no icon.
    void SetIconPixmap(EntryData data, const QPixmap& pixmap);

    // Opens the rename editor over the selected entry (the current one when
    // several are selected). Does nothing when nothing is selected or when a
    // rename editor is open anywhere in the program.
    void StartRename();
    bool IsRenaming() const { return m_editedIndex >= 0; }
    // The text of the last commit of any list of the program.
    static QString GetLastEditText();

    // The entry under the pointer as last tracked, -1 for none.
    int HoverIndex() const { return m_hoverIndex; }

    QColor BackgroundColor() const { return m_background; }
    QColor HighlightColor() const { return m_highlight; }
    QColor TextColor() const { return m_text; }
    QColor SelectedTextColor() const { return m_selectedText; }

Q_SIGNALS:
    // The user changed the selection with the mouse (or the keyboard while the
    // list itself has the focus during a rename).
    void userSelectionChanged();

protected:
    // Draws one entry into its rectangle (viewport coordinates). The ruling
    // lines are drawn afterwards by paintEvent.
    virtual void DrawItem(QPainter& painter, int index, const QRect& rect);

    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class RenameEditor;
    friend class RenameEditor;

    int EntryAt(const QPoint& pos);
    void UpdateEntry(int index);
    void SetHoverIndex(int index);
    void OnRightButtonUp(const QPoint& pos);
    void CommitRename();
    void CancelRename();
    void CloseEditor();
    void SelectQuietly(int index);
    void OnEntriesMoved();
    const QPixmap& Icon(EntryData entryData);
    template <class F> void AsUserInput(F&& handler);

    int m_gridMode = kGridLines6;
    bool m_fillSelection = false;
    bool m_reportRightClick = false;
    QPointer<QObject> m_notifyWindow;

    int m_hoverIndex = -1;
    int m_editedIndex = -1;
    QPointer<QLineEdit> m_editor;

    QColor m_background;
    QColor m_highlight;
    QColor m_text;
    QColor m_selectedText;
    std::map<EntryData, QPixmap> m_icons;

    bool m_inUserInput = false;
    bool m_selectionChangedByInput = false;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace q5
