#include "skin/listboxex.h"

#include "platform/platformtest.h"
#include "platform/windowmessage.h"
#include "resources/resourcepaths.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

using q5::CListBoxEx;
using q5::platform::LParam;
using q5::platform::WParam;

constexpr q5::ColorRef kBackground = 0x400000; // dark blue
constexpr q5::ColorRef kHighlight = 0x80184F;
constexpr q5::ColorRef kWhite = 0xFFFFFF;

using q5::test::WaitFor;

using Message = q5::test::ReceivedMessage;

// A window that keeps the messages and the keys that reach it.
class Sink : public q5::test::MessageRecorderOn<QWidget>
{
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

// Remembers which entries the paints drew.
class RecordingList : public CListBoxEx
{
public:
    using CListBoxEx::CListBoxEx;
    std::set<int> painted;
    int paints = 0;

protected:
    void DrawItem(QPainter& painter, int index, const QRect& rect) override
    {
        painted.insert(index);
        CListBoxEx::DrawItem(painter, index, rect);
    }
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        CListBoxEx::paintEvent(e);
    }
};

QPoint EntryPoint(int index, int dy = 7)
{
    return QPoint(40, CListBoxEx::kEntryHeight * index + dy);
}

void Mouse(QWidget* viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

void Click(QWidget* viewport, QPoint pos, Qt::MouseButton button)
{
    Mouse(viewport, QEvent::MouseButtonPress, pos, button);
    Mouse(viewport, QEvent::MouseButtonRelease, pos, button);
}

void Key(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

void Type(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        Key(target, Qt::Key_A + (c.toUpper().unicode() - u'A'), QString(c));
}

class ListBoxExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        q5::test::EnsureGuiApplication();
        window = std::make_unique<Sink>();
        window->resize(240, 200);
        notify = std::make_unique<Sink>();
        list = new RecordingList(window.get());
        list->setObjectName(QStringLiteral("list"));
        list->setGeometry(0, 0, 160, 150);
        list->SetColors(kBackground, kHighlight);
        list->SetTextColors(kWhite, kWhite);
        list->SetGridMode(CListBoxEx::kGridNone);
        const CListBoxEx::EntryData data[] = {0, 131, 132, 1, 0};
        for (int i = 0; i < 5; ++i)
            list->AddItem(data[i], QStringLiteral("Entry %1").arg(i));
        connect();
    }

    void connect()
    {
        QObject::connect(list, &QListWidget::itemSelectionChanged, [this] { ++selectionSignals; });
        QObject::connect(list, &CListBoxEx::userSelectionChanged, [this] { ++userSelections; });
    }

    void Show()
    {
        window->show();
        ASSERT_TRUE(WaitFor([&] { return window->windowHandle()->isExposed() && list->paints > 0; }));
        QCoreApplication::processEvents();
        list->painted.clear();
    }

    // Waits for the next paint and gives the entries it drew.
    std::set<int> NextPaint()
    {
        const int before = list->paints;
        EXPECT_TRUE(WaitFor([&] { return list->paints > before; }));
        return std::exchange(list->painted, {});
    }

    QLineEdit* Editor() const { return list->findChild<QLineEdit*>(QStringLiteral("renameEditor")); }

    std::vector<Message> Posted(Sink& sink)
    {
        QCoreApplication::sendPostedEvents();
        return sink.received;
    }

    std::unique_ptr<Sink> window;
    std::unique_ptr<Sink> notify;
    RecordingList* list = nullptr;
    int selectionSignals = 0;
    int userSelections = 0;
};

// The scroll bar comes only when the entries do not fit, in the skin's dark
// colours, never in the desktop style's light grey.
TEST_F(ListBoxExTest, AScrollBarOnlyWhenNeededInTheSkinsColours)
{
    Show();
    EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "five entries fit";
    for (int i = 5; i < 40; ++i)
        list->AddItem(0, QStringLiteral("Entry %1").arg(i));
    ASSERT_TRUE(WaitFor([&] { return list->verticalScrollBar()->isVisible(); }));
    const QImage bar = list->verticalScrollBar()->grab().toImage();
    const QColor black = q5::ColorFromRef(q5::SkinPalette::kBlack);
    const QColor ruling = q5::ColorFromRef(q5::SkinPalette::kRuling);
    for (int y = 0; y < bar.height(); y += 7) {
        const QColor c = bar.pixelColor(bar.width() / 2, y);
        EXPECT_TRUE(c == black || c == ruling) << y << ": " << c.name().toStdString();
    }
    while (list->count() > 3)
        delete list->takeItem(list->count() - 1);
    EXPECT_TRUE(WaitFor([&] { return !list->verticalScrollBar()->isVisible(); }));
}

TEST_F(ListBoxExTest, HoverRepaintsOnlyTheEntriesThatChange)
{
    Show();
    QWidget* vp = list->viewport();

    Mouse(vp, QEvent::MouseMove, EntryPoint(2));
    EXPECT_EQ(NextPaint(), (std::set<int>{2}));
    EXPECT_EQ(list->HoverIndex(), 2);

    Mouse(vp, QEvent::MouseMove, EntryPoint(3));
    EXPECT_EQ(NextPaint(), (std::set<int>{2, 3}));
    EXPECT_EQ(list->HoverIndex(), 3);

    // A move inside the same entry repaints nothing: the next paint holds only
    // what is asked for after it.
    Mouse(vp, QEvent::MouseMove, EntryPoint(3, 12));
    vp->update(list->visualItemRect(list->item(0)));
    EXPECT_EQ(NextPaint(), (std::set<int>{0}));
    EXPECT_EQ(list->HoverIndex(), 3);

    Mouse(vp, QEvent::MouseMove, QPoint(40, 140)); // below the last entry
    EXPECT_EQ(NextPaint(), (std::set<int>{3}));
    EXPECT_EQ(list->HoverIndex(), -1);

    Mouse(vp, QEvent::MouseMove, EntryPoint(1));
    EXPECT_EQ(NextPaint(), (std::set<int>{1}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(vp, &leave);
    EXPECT_EQ(NextPaint(), (std::set<int>{1}));
    EXPECT_EQ(list->HoverIndex(), -1);
}

QRgb PixelOfEntry(const QImage& image, int index)
{
    return image.pixel(image.width() - 3, CListBoxEx::kEntryHeight * index + 7) & 0xFFFFFF;
}

TEST_F(ListBoxExTest, LooksFollowHoverSelectionAndFocus)
{
    const QRgb back = q5::RgbFromColorRef(kBackground) & 0xFFFFFF;
    const QRgb high = q5::RgbFromColorRef(kHighlight) & 0xFFFFFF;
    struct Case
    {
        const char* name;
        bool fillSelection;
        bool focused;
        std::vector<QRgb> rows; // entries 0..4; entry 1 is selected, the pointer is on entry 3
    };
    const Case cases[] = {
        {"hover look, focused", false, true, {back, back, back, high, back}},
        {"hover look, unfocused marks the selected entry", false, false, {back, high, back, high, back}},
        {"selection look", true, true, {back, high, back, back, back}},
        {"selection look, unfocused", true, false, {back, high, back, back, back}},
    };
    Show();
    list->setCurrentRow(1);
    Mouse(list->viewport(), QEvent::MouseMove, EntryPoint(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetFillSelection(c.fillSelection);
        if (c.focused) {
            window->activateWindow();
            list->setFocus();
            ASSERT_TRUE(WaitFor([&] { return list->hasFocus(); }));
        } else {
            list->clearFocus();
            ASSERT_TRUE(WaitFor([&] { return !list->hasFocus(); }));
        }
        const QImage image = list->grab().toImage();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(PixelOfEntry(image, i), c.rows[i]) << "entry " << i;
    }
}

TEST_F(ListBoxExTest, RulingLinesSitAtFixedPlaces)
{
    struct Case
    {
        int mode;
        int entries;
        int lines; // lines at y = 15 i - 1 for i = 1 .. lines, none below
    };
    const Case cases[] = {{CListBoxEx::kGridLines6, 2, 6},
                          {CListBoxEx::kGridLines29, 2, 10},
                          {CListBoxEx::kGridNone, 2, 0},
                          {CListBoxEx::kGridLines29, 0, 0}};
    const QRgb ruling = 0x686868;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.entries << " entries");
        list->clear();
        for (int i = 0; i < c.entries; ++i)
            list->AddItem(0, QStringLiteral("x"));
        list->SetGridMode(c.mode);
        const QImage image = list->grab().toImage();
        for (int i = 1; i <= 10; ++i) {
            const QRgb line = image.pixel(image.width() - 3, 15 * i - 1) & 0xFFFFFF;
            EXPECT_EQ(line == ruling, i <= c.lines) << "line " << i;
        }
        EXPECT_NE(image.pixel(image.width() - 3, 15 * 8 + 5) & 0xFFFFFF, ruling);
    }
}

// The leftmost column in [from, to) of entry `index` whose colour is not the
// background; -1 when there is none.
int FirstInk(const QImage& image, int index, int from, int to, QRgb background)
{
    for (int x = from; x < to; ++x) {
        for (int y = 15 * index; y < 15 * index + 14; ++y) {
            if ((image.pixel(x, y) & 0xFFFFFF) != background)
                return x;
        }
    }
    return -1;
}

TEST_F(ListBoxExTest, EntryDataPlacesIconAndText)
{
    // A black picture with one white dot in its middle: only the dot may show.
    QImage dot(13, 13, QImage::Format_RGB32);
    dot.fill(Qt::black);
    for (int y = 5; y <= 7; ++y) {
        for (int x = 5; x <= 7; ++x)
            dot.setPixel(x, y, qRgb(255, 255, 255));
    }
    list->SetIconPixmap(131, QPixmap::fromImage(dot));
    list->AddItem(999, QStringLiteral("Entry 5")); // a number with no bitmap
    const QRgb back = q5::RgbFromColorRef(kBackground) & 0xFFFFFF;
    const QImage image = list->grab().toImage();

    struct Case
    {
        int index; // entry data 0, 131, 132, 1, 0, 999
        bool icon;
        int textFrom; // text starts in [textFrom, textFrom + 4)
    };
    const Case cases[] = {{0, false, 5}, {1, true, 29}, {2, true, 29}, {3, false, 29}, {5, false, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.index);
        const int iconInk = FirstInk(image, c.index, 0, 18, back);
        if (c.icon) {
            EXPECT_GE(iconInk, 5);
        } else if (c.textFrom > 5) {
            EXPECT_EQ(iconInk, -1);
        }
        const int text = FirstInk(image, c.index, c.icon || c.textFrom > 5 ? 18 : 0, 60, back);
        EXPECT_GE(text, c.textFrom);
        EXPECT_LT(text, c.textFrom + 4);
    }
    // The given picture: black is transparent, the dot is drawn at (5, top).
    EXPECT_EQ(image.pixel(5, 15) & 0xFFFFFF, back);
    EXPECT_EQ(image.pixel(5 + 6, 15 + 6) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(FirstInk(image, 1, 5, 10, back), -1) << "only the dot of the picture shows";

    // Without a given picture the program's bitmap of that number is drawn,
    // its black keyed out.
    q5::resources::Init();
    const QImage arrow(q5::resources::BitmapPath(132));
    ASSERT_EQ(arrow.size(), QSize(13, 13));
    int white = 0;
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 13; ++x) {
            const QRgb source = arrow.pixel(x, y) & 0xFFFFFF;
            white += source == 0xFFFFFF;
            EXPECT_EQ(image.pixel(5 + x, 30 + y) & 0xFFFFFF, source == 0 ? back : source) << x << "," << y;
        }
    }
    EXPECT_GT(white, 10);
}

TEST_F(ListBoxExTest, LeftPressReportsTheEntryToTheParent)
{
    Show();
    QWidget* vp = list->viewport();
    Click(vp, EntryPoint(2), Qt::LeftButton);
    EXPECT_EQ(Posted(*window), (std::vector<Message>{{13314, 2, 0}}));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(userSelections, 1);

    // The same entry again: reported again, but the selection did not change.
    Click(vp, EntryPoint(2), Qt::LeftButton);
    // Below the last entry: no entry, nothing reported, the selection stays.
    Click(vp, QPoint(40, 140), Qt::LeftButton);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(list->item(2)->isSelected());
    EXPECT_EQ(Posted(*window), (std::vector<Message>{{13314, 2, 0}, {13314, 2, 0}}));
    EXPECT_EQ(userSelections, 1);
    EXPECT_TRUE(notify->received.empty());
}

TEST_F(ListBoxExTest, RightClickSelectsQuietlyAndReports)
{
    struct Case
    {
        const char* name;
        bool report;
        bool withNotify;
        int entries;
        int y;
        bool toNotify;
        bool toParent;
        int index;
        LParam data;
    };
    const Case cases[] = {
        {"on an entry", true, true, 5, 37, true, false, 2, 132},
        {"below the last entry", true, true, 5, 140, true, false, 4, 0},
        {"on an entry with data 1", true, true, 5, 52, true, false, 3, 1},
        {"without a notify window", true, false, 5, 37, false, true, 2, 0},
        {"reporting off", false, true, 5, 37, false, false, -1, 0},
        {"empty list", true, true, 0, 37, false, false, -1, 0},
        {"empty list, no notify window", true, false, 0, 37, false, false, -1, 0},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->received.clear();
        notify->received.clear();
        if (c.entries == 0)
            list->clear();
        list->setCurrentRow(c.entries ? 0 : -1);
        selectionSignals = 0;
        list->SetReportRightClick(c.report);
        list->SetNotifyWindow(c.withNotify ? notify.get() : nullptr);

        Click(list->viewport(), QPoint(40, c.y), Qt::RightButton);

        const std::vector<Message> none;
        const std::vector<Message> report{{13312, WParam(c.index), c.data}};
        EXPECT_EQ(Posted(*notify), c.toNotify ? report : none);
        EXPECT_EQ(Posted(*window), c.toParent ? report : none);
        EXPECT_EQ(list->currentRow(), c.index >= 0 ? c.index : (c.entries ? 0 : -1));
        EXPECT_EQ(selectionSignals, 0) << "the right click selects without notifying";
        EXPECT_EQ(userSelections, 0);
    }
}

TEST_F(ListBoxExTest, KeysAddressedToTheListAreSwallowed)
{
    Show();
    list->setCurrentRow(1);
    for (const int key : {int(Qt::Key_Down), int(Qt::Key_End), int(Qt::Key_Escape), int(Qt::Key_Return)})
        Key(list, key);
    Key(list, Qt::Key_E, QStringLiteral("E")); // keyboard search would jump to "Entry 0"
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(window->keys.empty()) << "no key reaches the window";
}

class ListBoxExRenameTest : public ListBoxExTest
{
protected:
    void SetUp() override
    {
        ListBoxExTest::SetUp();
        list->SetNotifyWindow(notify.get());
        Show();
        list->setCurrentRow(1);
        selectionSignals = 0;
        list->StartRename();
        ASSERT_NE(Editor(), nullptr);
    }
    bool EditorClosed()
    {
        // A deleteLater() issued outside any event delivery (a call straight
        // from the test) only runs when asked for explicitly.
        return WaitFor([&] {
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   return Editor() == nullptr;
               }) &&
               !list->IsRenaming();
    }
};

TEST_F(ListBoxExRenameTest, EditorCoversTheEntryWithItsTextSelected)
{
    QLineEdit* editor = Editor();
    EXPECT_EQ(editor->geometry(), list->visualItemRect(list->item(1)));
    EXPECT_EQ(editor->text(), QStringLiteral("Entry 1"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Entry 1"));
    EXPECT_TRUE(list->IsRenaming());
}

TEST_F(ListBoxExRenameTest, EnterCommitsAtMostFifteenCharacters)
{
    Type(Editor(), QStringLiteral("abcdefghijklmnop")); // 16 replace the selected text
    EXPECT_EQ(Editor()->text(), QStringLiteral("abcdefghijklmno"));
    Key(Editor(), Qt::Key_Return);

    EXPECT_TRUE(EditorClosed());
    EXPECT_EQ(Posted(*notify), (std::vector<Message>{{13313, 0, 0}}));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(list->ItemData(1), 0) << "a renamed entry loses its icon";
    EXPECT_EQ(CListBoxEx::GetLastEditText(), QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(selectionSignals, 0);
    EXPECT_TRUE(window->keys.empty()) << "Enter does not reach the window";
    EXPECT_TRUE(Posted(*window).empty());
}

TEST_F(ListBoxExRenameTest, EscapeKeepsTheOldTextAndPostsNothing)
{
    Type(Editor(), QStringLiteral("zz"));
    Key(Editor(), Qt::Key_Escape);

    EXPECT_TRUE(EditorClosed());
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Entry 1"));
    EXPECT_EQ(list->ItemData(1), 131);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_EQ(selectionSignals, 0);
    EXPECT_TRUE(Posted(*notify).empty());
    EXPECT_TRUE(window->keys.empty()) << "Escape does not reach the window (it would close it)";
}

TEST_F(ListBoxExRenameTest, ALongerNameSurvivesAnUnchangedCommit)
{
    Key(Editor(), Qt::Key_Escape);
    ASSERT_TRUE(EditorClosed());
    const QString longName = QStringLiteral("A name of twenty chr");
    list->item(2)->setText(longName);
    list->setCurrentRow(2);
    list->StartRename();
    ASSERT_NE(Editor(), nullptr);
    Key(Editor(), Qt::Key_End);
    Type(Editor(), QStringLiteral("x")); // no room: the name is already over the cap
    Key(Editor(), Qt::Key_Enter);
    EXPECT_TRUE(EditorClosed());
    EXPECT_EQ(list->item(2)->text(), longName);
    EXPECT_EQ(CListBoxEx::GetLastEditText(), longName);
}

TEST_F(ListBoxExRenameTest, ClickInTheListCommits)
{
    Type(Editor(), QStringLiteral("new"));
    Click(list->viewport(), EntryPoint(3), Qt::LeftButton);

    EXPECT_TRUE(EditorClosed());
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("new"));
    EXPECT_EQ(Posted(*notify), (std::vector<Message>{{13313, 0, 0}}));
    EXPECT_EQ(Posted(*window), (std::vector<Message>{{13314, 3, 0}}));
    EXPECT_EQ(list->currentRow(), 3) << "then the click selects as usual";
}

TEST_F(ListBoxExRenameTest, OneEditorInTheProgramAndCommitsGoToTheOwnList)
{
    Sink otherNotify;
    auto* other = new CListBoxEx(window.get());
    other->AddItem(0, QStringLiteral("Other"));
    other->setCurrentRow(0);
    other->SetNotifyWindow(&otherNotify); // the last notify window set in the program
    other->StartRename();
    EXPECT_FALSE(other->IsRenaming()) << "a rename is already open";

    Key(Editor(), Qt::Key_Return);
    ASSERT_TRUE(EditorClosed());
    EXPECT_EQ(Posted(*notify), (std::vector<Message>{{13313, 0, 0}}));
    EXPECT_TRUE(otherNotify.received.empty());

    // A list destroyed with its editor open does not block the others.
    list->setCurrentRow(0);
    list->StartRename();
    ASSERT_TRUE(list->IsRenaming());
    delete list;
    list = nullptr;
    other->StartRename();
    EXPECT_TRUE(other->IsRenaming());
    delete other;
}

TEST_F(ListBoxExRenameTest, RefillingTheListDropsTheRename)
{
    Type(Editor(), QStringLiteral("zz"));
    list->clear();
    list->AddItem(0, QStringLiteral("Entry 0"));
    list->AddItem(0, QStringLiteral("Entry 1"));
    EXPECT_TRUE(EditorClosed());
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Entry 1"));
    EXPECT_TRUE(Posted(*notify).empty());
}

TEST_F(ListBoxExRenameTest, NothingSelectedOpensNoEditor)
{
    Key(Editor(), Qt::Key_Escape);
    ASSERT_TRUE(EditorClosed());
    list->clearSelection();
    list->StartRename();
    EXPECT_FALSE(list->IsRenaming());
    EXPECT_EQ(Editor(), nullptr);
}

} // namespace
