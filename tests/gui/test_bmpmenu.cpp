// The image menus of the button functions, offscreen with the generated skin:
// which menu each button gets, the choice words, sub-menus on hover, the
// greyed entry, placement at the screen edges and the hover look.
#include "gui/guitest.h"
#include "mainwindow/bmpmenu.h"
#include "mainwindow/functionmenus.h"
#include "mainwindow/subbmpmenu.h"
#include "platform/platformtest.h"
#include "skin/bitmapbtn.h"
#include "skin/skinwindow.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// QtGui's entry for input as the window system delivers it; the test
// library's mouse functions use it too.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

using namespace q5;
using platform::LParam;
using platform::WindowMessageEvent;
using platform::WParam;
using test::ReceivedMessage;
using test::WaitFor;

namespace {

QString Text(int code)
{
    return QStringLiteral("F%1").arg(code);
}

// Somewhere no window of the tests covers.
const QPoint kNowhere(760, 580);

// The main window's stand-in: records the window messages it gets and may
// react to them as the main window does.
using Owner = test::MessageRecorderOn<QWidget>;

// Sees the messages a menu gets from its sub-menu.
class MessageSpy : public QObject
{
public:
    std::vector<ReceivedMessage> seen;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == WindowMessageEvent::EventType()) {
            const auto* m = static_cast<const WindowMessageEvent*>(e);
            seen.push_back({m->message(), m->wParam(), m->lParam()});
        }
        return false;
    }
};

// Everything posted before now, and whatever that posts in turn a few hops
// on, has been handled.
void Drain()
{
    int hops = 0;
    QObject relay;
    std::function<void()> hop = [&] {
        if (++hops < 4)
            QMetaObject::invokeMethod(&relay, hop, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&relay, hop, Qt::QueuedConnection);
    EXPECT_TRUE(WaitFor([&] { return hops >= 4; }));
}

class MenuTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        m_owner.setGeometry(10, 10, 150, 80);
        m_owner.show();
        m_owner.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &m_owner; }));
        QCursor::setPos(kNowhere);
    }

    void TearDown() override
    {
        delete m_menu;
        QCursor::setPos(kNowhere);
        Drain();
    }

    static bool Exposed(QWidget* window)
    {
        return window->windowHandle() && window->windowHandle()->isExposed();
    }

    CBmpMenu* Open(int button, QPoint at = QPoint(200, 100), QRect screen = QRect(0, 0, 800, 600))
    {
        delete m_menu;
        m_menu = BuildFunctionMenu(&m_owner, button, Text);
        m_menu->SetScreenArea(screen);
        m_menu->SetPosition(at);
        m_menu->Create();
        // The pointer finds only windows that are on the screen.
        EXPECT_TRUE(WaitFor([&] { return Exposed(m_menu); }));
        m_owner.received.clear();
        return m_menu;
    }

    // Entries found where the pictures put them: 16 per menu entry, 17 per
    // sub-menu entry.
    static CBitmapBtn* Entry(QWidget* menu, int position, int height = CBmpMenu::kItemHeight)
    {
        return qobject_cast<CBitmapBtn*>(menu->childAt(menu->width() / 2, position * height + height / 2));
    }
    static CBitmapBtn* SubEntry(QWidget* subMenu, int position)
    {
        return Entry(subMenu, position, CBmpMenu::kSubItemHeight);
    }
    CSubBmpMenu* SubMenu() const { return m_menu ? m_menu->findChild<CSubBmpMenu*>() : nullptr; }

    // Moves the pointer the way the window system does, so enter and leave
    // come with it, and lets the menus react.
    void PointAt(QPoint screen)
    {
        QCursor::setPos(screen);
        Drain();
        if (CSubBmpMenu* subMenu = SubMenu()) {
            EXPECT_TRUE(WaitFor([&] { return Exposed(subMenu); }));
        }
    }
    void PointAt(QWidget* widget, QPoint local = QPoint(30, 8)) { PointAt(widget->mapToGlobal(local)); }

    // A left click through the window system, as a user's click comes.
    static void Click(QWidget* widget)
    {
        static int timestamp = 0;
        // Far enough apart never to make a double click.
        timestamp += 10000;
        QWindow* window = widget->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint screen = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
        const QPointF local = window->mapFromGlobal(screen);
        qt_handleMouseEvent(window, local, screen, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, timestamp);
        qt_handleMouseEvent(window, local, screen, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, timestamp + 1);
        Drain();
    }

    // A press and release with no move before, as a touch screen makes them.
    static void Tap(QWidget* widget)
    {
        const QPoint local(widget->width() / 2, widget->height() / 2);
        const QPoint screen = widget->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, screen, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, screen, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        Drain();
    }

    Owner m_owner;
    QPointer<CBmpMenu> m_menu;
};

// ---------------------------------------------------------------------------
// What each button offers

TEST_F(MenuTest, EachButtonGetsItsMenu)
{
    struct Sub
    {
        int position;
        std::vector<int> codes;
        const char* pictures;
    };
    const std::vector<int> mainCodes = {1, 7, 18, 26, 32, 36, 48, 37, 38, 39};
    const std::vector<Sub> mainSubs = {
        {0, {2, 3, 4, 5, 6}, "menu2_normal.jpg"},
        {1, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, "menu2_normal.jpg"},
        {2, {19, 20, 21, 22, 23, 24, 25}, "menu2_normal.jpg"},
        {3, {27, 28, 29, 30, 31}, "menu2_normal.jpg"},
        {4, {33, 34, 35}, "menu3_normal.jpg"},
    };
    struct Row
    {
        int button;
        std::vector<int> codes;
        std::vector<Sub> subs;
        const char* pictures;
        QSize size;
    };
    std::vector<Row> rows;
    for (int button = 0; button < 8; ++button)
        rows.push_back({button, mainCodes, mainSubs, "menu1", QSize(168, 161)});
    rows.push_back({8, {40, 42, 43, 44, 45}, {}, "menu4", QSize(168, 81)});
    rows.push_back({9, {41, 42, 43, 44, 45}, {}, "menu4", QSize(168, 81)});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        CBmpMenu* menu = Open(row.button);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->geometry(), QRect(QPoint(200, 100), row.size));
        const QString folder = QStringLiteral(Q5_BIN_DIR "/skins/") + QLatin1String(row.pictures);
        EXPECT_EQ(menu->Pictures().paths[0], folder + QStringLiteral("_normal.jpg"));
        EXPECT_EQ(menu->Pictures().paths[1], folder + QStringLiteral("_over.jpg"));
        EXPECT_EQ(menu->Pictures().paths[2], folder + QStringLiteral("_down.jpg"));
        EXPECT_EQ(menu->Pictures().paths[3], folder + QStringLiteral("_normal.jpg"));

        ASSERT_EQ(menu->Items().size(), row.codes.size());
        for (int p = 0; p < int(row.codes.size()); ++p) {
            const BmpMenuInfo& item = menu->Items()[std::size_t(p)];
            EXPECT_EQ(item.id, row.codes[std::size_t(p)]) << p;
            CBitmapBtn* button = Entry(menu, p);
            ASSERT_NE(button, nullptr) << p;
            EXPECT_EQ(button->geometry(), QRect(0, p * 16, 168, 16));
            EXPECT_EQ(button->GetCaption(), Text(item.id));
            EXPECT_TRUE(button->isEnabled());
            const auto sub =
                std::find_if(row.subs.begin(), row.subs.end(), [&](const Sub& s) { return s.position == p; });
            EXPECT_EQ(item.hasSubMenu, sub != row.subs.end()) << p;
        }

        // Every sub-menu, opened by pointing at its entry.
        for (const Sub& sub : row.subs) {
            SCOPED_TRACE(sub.position);
            PointAt(Entry(menu, sub.position));
            CSubBmpMenu* subMenu = SubMenu();
            ASSERT_NE(subMenu, nullptr);
            EXPECT_TRUE(subMenu->isVisible());
            EXPECT_EQ(subMenu->ParentPosition(), sub.position);
            EXPECT_TRUE(subMenu->Pictures().paths[0].endsWith(QLatin1String(sub.pictures)));
            const int n = int(sub.codes.size());
            EXPECT_EQ(subMenu->size(), QSize(168, n * 17 + 1));
            for (int s = 0; s < n; ++s) {
                CBitmapBtn* button = SubEntry(subMenu, s);
                ASSERT_NE(button, nullptr) << s;
                EXPECT_EQ(button->geometry(), QRect(0, s * 17, 168, 17));
                EXPECT_EQ(menu->Items()[std::size_t(sub.position)].subItems[std::size_t(s)].id,
                          sub.codes[std::size_t(s)]);
                EXPECT_EQ(button->GetCaption(), Text(sub.codes[std::size_t(s)]));
                EXPECT_EQ(button->TooltipText(), Text(sub.codes[std::size_t(s)]));
            }
        }

        // The short menus never open anything.
        if (row.subs.empty()) {
            for (int p = 0; p < int(row.codes.size()); ++p) {
                PointAt(Entry(menu, p));
                EXPECT_EQ(SubMenu(), nullptr) << p;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Choices

TEST_F(MenuTest, ChoicesPostTheirWordToTheOwner)
{
    struct Row
    {
        int button;
        int entry;
        int sub; // -1: the entry itself
        WParam wParam;
        LParam lParam;
    };
    const Row rows[] = {
        {0, 0, 3, 3, (1 << 16) | 5},
        {0, 6, -1, 6 << 16, 48 << 16},
        {3, 1, 9, (1 << 16) | 9, (7 << 16) | 17},
        {7, 2, 6, (2 << 16) | 6, (18 << 16) | 25},
        {1, 3, 0, 3 << 16, (26 << 16) | 27},
        {2, 4, 2, (4 << 16) | 2, (32 << 16) | 35},
        {5, 5, -1, 5 << 16, 36 << 16},
        {4, 7, -1, 7 << 16, 37 << 16},
        {6, 9, -1, 9 << 16, 39 << 16},
        {8, 0, -1, 0, 40 << 16},
        {8, 2, -1, 2 << 16, 43 << 16},
        {9, 0, -1, 0, 41 << 16},
        {9, 4, -1, 4 << 16, 45 << 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.button << " " << row.entry << " " << row.sub);
        CBmpMenu* menu = Open(row.button);
        MessageSpy spy;
        menu->installEventFilter(&spy);
        CBitmapBtn* entry = Entry(menu, row.entry);
        ASSERT_NE(entry, nullptr);
        PointAt(entry);
        if (row.sub < 0) {
            Click(entry);
        } else {
            ASSERT_NE(SubMenu(), nullptr);
            Click(SubEntry(SubMenu(), row.sub));
            // The sub-menu tells its menu first.
            std::vector<ReceivedMessage> clicks;
            for (const ReceivedMessage& m : spy.seen)
                if (m.message == WM_SUBMENU_CLICK)
                    clicks.push_back(m);
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0].wParam, row.wParam);
            EXPECT_EQ(clicks[0].lParam, row.lParam & 0xFFFF);
        }
        const auto choices = m_owner.Of(WM_BMPMENU_CHOICE);
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].wParam, row.wParam);
        EXPECT_EQ(choices[0].lParam, row.lParam);
        EXPECT_EQ(ChoiceTopId(choices[0].lParam), int(row.lParam >> 16));
        EXPECT_EQ(ChoiceSubId(choices[0].lParam), int(row.lParam & 0xFFFF));
        // Only the owner closes the menu.
        EXPECT_TRUE(menu->isVisible());
    }
}

TEST_F(MenuTest, AnEntryWithASubMenuChoosesNothing)
{
    CBmpMenu* menu = Open(0);
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        // Pointed at and clicked, as with a mouse: the group stays open as it
        // was.
        PointAt(Entry(menu, p));
        QPointer<CSubBmpMenu> hovered = SubMenu();
        ASSERT_FALSE(hovered.isNull());
        Click(Entry(menu, p));
        EXPECT_EQ(SubMenu(), hovered.data());

        // Tapped without a hover before, as with a touch screen: the click
        // shows the group.
        PointAt(Entry(menu, 7));
        ASSERT_EQ(SubMenu(), nullptr);
        Tap(Entry(menu, p));
        ASSERT_NE(SubMenu(), nullptr);
        EXPECT_EQ(SubMenu()->ParentPosition(), p);
        PointAt(Entry(menu, 7));
    }
    EXPECT_TRUE(m_owner.Of(WM_BMPMENU_CHOICE).empty());
}

TEST_F(MenuTest, Entry19IsShownGreyedAndCannotBeChosen)
{
    CBmpMenu* menu = Open(2);
    PointAt(Entry(menu, 2));
    CSubBmpMenu* subMenu = SubMenu();
    ASSERT_NE(subMenu, nullptr);
    CBitmapBtn* greyed = SubEntry(subMenu, 0);
    CBitmapBtn* next = SubEntry(subMenu, 1);
    ASSERT_NE(greyed, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(greyed->isVisible());
    EXPECT_FALSE(greyed->isEnabled());
    EXPECT_EQ(greyed->GetCaption(), Text(19));

    // The caption is there, but in grey: nothing near white, unlike the
    // caption of the next entry.
    const auto brightPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                count += std::min({qRed(c), qGreen(c), qBlue(c)}) >= 0xC0;
            }
        return count;
    };
    const QImage greyedLook = greyed->grab().toImage();
    const QImage bare = subMenu->Pictures().normal.copy(greyed->geometry()).toImage();
    EXPECT_NE(greyedLook.convertToFormat(QImage::Format_RGB32), bare.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(brightPixels(greyedLook), 0);
    EXPECT_GT(brightPixels(next->grab().toImage()), 0);

    PointAt(greyed);
    Click(greyed);
    EXPECT_TRUE(m_owner.Of(WM_BMPMENU_CHOICE).empty());
    // The click path works for its neighbour.
    PointAt(next);
    Click(next);
    const auto choices = m_owner.Of(WM_BMPMENU_CHOICE);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].lParam, (18 << 16) | 20);
}

TEST_F(MenuTest, TheOwnerMayDeleteTheMenuWhenTheChoiceArrives)
{
    m_owner.onMessage = [&](const ReceivedMessage& m) {
        if (m.message == WM_BMPMENU_CHOICE)
            delete m_menu;
    };
    for (const bool fromSubMenu : {false, true}) {
        SCOPED_TRACE(fromSubMenu);
        CBmpMenu* menu = Open(0);
        PointAt(Entry(menu, fromSubMenu ? 1 : 8));
        QPointer<CSubBmpMenu> subMenu = SubMenu();
        ASSERT_EQ(subMenu.isNull(), !fromSubMenu);
        Click(fromSubMenu ? SubEntry(subMenu, 2) : Entry(menu, 8));
        EXPECT_TRUE(m_menu.isNull());
        EXPECT_TRUE(subMenu.isNull());
        ASSERT_EQ(m_owner.Of(WM_BMPMENU_CHOICE).size(), 1u);
        EXPECT_EQ(m_owner.Of(WM_BMPMENU_CHOICE)[0].lParam, fromSubMenu ? (7 << 16) | 10 : 38 << 16);
    }
}

// ---------------------------------------------------------------------------
// Sub-menus under the pointer

TEST_F(MenuTest, SubMenusFollowThePointer)
{
    CBmpMenu* menu = Open(0);
    PointAt(Entry(menu, 0), QPoint(20, 4));
    QPointer<CSubBmpMenu> first = SubMenu();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(menu->Items()[0].subMenuOpen);

    // Moving about inside the entry keeps its sub-menu as it is.
    PointAt(Entry(menu, 0), QPoint(120, 12));
    EXPECT_EQ(SubMenu(), first.data());

    // The next entry with a sub-menu replaces it.
    PointAt(Entry(menu, 1));
    EXPECT_TRUE(first.isNull());
    QPointer<CSubBmpMenu> second = SubMenu();
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->ParentPosition(), 1);
    EXPECT_FALSE(menu->Items()[0].subMenuOpen);
    EXPECT_TRUE(menu->Items()[1].subMenuOpen);

    // Into the sub-menu and back to its entry: it stays.
    PointAt(SubEntry(second, 4));
    EXPECT_EQ(SubMenu(), second.data());
    PointAt(Entry(menu, 1));
    EXPECT_EQ(SubMenu(), second.data());
    PointAt(SubEntry(second, 9));
    EXPECT_EQ(SubMenu(), second.data());

    // Out of the sub-menu to nowhere closes it.
    PointAt(kNowhere);
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(menu->Items()[1].subMenuOpen);

    // Out of the entry to nowhere (not through the sub-menu) closes it too.
    PointAt(Entry(menu, 3));
    ASSERT_NE(SubMenu(), nullptr);
    PointAt(menu->mapToGlobal(QPoint(-30, 3 * 16 + 8)));
    EXPECT_EQ(SubMenu(), nullptr);

    // From a sub-menu straight to an entry without one.
    PointAt(Entry(menu, 4));
    ASSERT_NE(SubMenu(), nullptr);
    PointAt(SubEntry(SubMenu(), 1));
    PointAt(Entry(menu, 7));
    EXPECT_EQ(SubMenu(), nullptr);
    for (const BmpMenuInfo& item : menu->Items())
        EXPECT_FALSE(item.subMenuOpen);
}

TEST_F(MenuTest, DeletingTheMenuTakesItsSubMenu)
{
    CBmpMenu* menu = Open(0);
    PointAt(Entry(menu, 1));
    QPointer<CSubBmpMenu> subMenu = SubMenu();
    ASSERT_FALSE(subMenu.isNull());
    delete menu;
    EXPECT_TRUE(subMenu.isNull());
    // Moves and leaves still queued for the gone windows go nowhere.
    PointAt(kNowhere);
}

// ---------------------------------------------------------------------------
// Placement

TEST(SubMenuPlacement, OpensBesideTheEntryAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 700);
    const QSize ten(168, 171);
    struct Row
    {
        const char* name;
        QRect menu;
        int entry;
        QSize subMenu;
        int entries;
        QRect screen;
        QPoint expected;
    };
    const Row rows[] = {
        {"room everywhere", QRect(200, 100, 168, 161), 2, ten, 10, screen, QPoint(368, 132)},
        {"right edge: to the left", QRect(800, 100, 168, 161), 2, ten, 10, screen, QPoint(632, 132)},
        {"exactly fits at the right", QRect(664, 100, 168, 161), 0, ten, 10, screen, QPoint(832, 100)},
        {"bottom edge: up by nine entries", QRect(200, 530, 168, 161), 5, ten, 10, screen,
         QPoint(368, 610 - 144)},
        // The last entry's top would still be on the screen, the sub-menu
        // itself would not.
        {"bottom edge, half on", QRect(200, 520, 168, 161), 1, ten, 10, screen, QPoint(368, 536 - 144)},
        {"exactly fits at the bottom", QRect(200, 400, 168, 161), 7, ten, 10, screen, QPoint(368, 512)},
        {"both edges", QRect(830, 530, 168, 161), 9, QSize(168, 52), 3, screen, QPoint(662, 674 - 32)},
        {"moved up and still too low", QRect(200, 680, 168, 161), 0, ten, 10, screen, QPoint(368, 700 - 171)},
        {"second screen to the right", QRect(1800, 100, 168, 161), 0, ten, 10, QRect(1000, 0, 1000, 700),
         QPoint(1632, 100)},
        {"screen too small", QRect(0, 0, 168, 161), 0, QSize(168, 171), 10, QRect(0, 0, 300, 150),
         QPoint(0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            PlaceSubMenu(row.menu, row.menu.y() + row.entry * 16, row.subMenu, row.entries, 16, row.screen),
            row.expected);
    }
}

TEST(MenuPlacement, OpensWhereAskedOrIsMovedOntoTheScreen)
{
    const QRect screen(0, 0, 1000, 700);
    const QSize menu(168, 161);
    const struct
    {
        const char* name;
        QPoint wanted;
        QSize size;
        QRect screen;
        QPoint expected;
    } rows[] = {
        {"room everywhere", QPoint(200, 100), menu, screen, QPoint(200, 100)},
        {"exactly fits at the bottom", QPoint(200, 539), menu, screen, QPoint(200, 539)},
        {"bottom edge: moved up", QPoint(200, 600), menu, screen, QPoint(200, 539)},
        {"right edge: moved left", QPoint(900, 100), menu, screen, QPoint(832, 100)},
        {"both edges", QPoint(950, 690), menu, screen, QPoint(832, 539)},
        {"second screen below", QPoint(200, 1350), menu, QRect(0, 700, 1000, 700), QPoint(200, 1239)},
        {"screen too small", QPoint(50, 50), menu, QRect(0, 0, 100, 100), QPoint(0, 0)},
        {"no screen known", QPoint(200, 900), menu, QRect(), QPoint(200, 900)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlaceMenu(row.wanted, row.size, row.screen), row.expected);
    }
}

TEST_F(MenuTest, SubMenusOpenInsideTheScreenArea)
{
    const QRect screen(0, 0, 800, 600);
    // Right edge: the sub-menu of the first entry opens on the left.
    CBmpMenu* menu = Open(0, QPoint(800 - 168 - 20, 100), screen);
    PointAt(Entry(menu, 0));
    ASSERT_NE(SubMenu(), nullptr);
    EXPECT_EQ(SubMenu()->geometry(), QRect(800 - 168 - 20 - 168, 100, 168, 5 * 17 + 1));

    // Bottom edge: the ten entries of the second one move up by 9 x 16.
    menu = Open(0, QPoint(200, 600 - 161), screen);
    PointAt(Entry(menu, 1));
    ASSERT_NE(SubMenu(), nullptr);
    EXPECT_EQ(SubMenu()->geometry(), QRect(368, 600 - 161 + 16 - 9 * 16, 168, 171));
    // It still opens where the pointer can reach it.
    PointAt(SubEntry(SubMenu(), 9));
    ASSERT_NE(SubMenu(), nullptr);
    EXPECT_EQ(SubMenu()->ParentPosition(), 1);

    // With room, beside the entry.
    menu = Open(0, QPoint(200, 50), screen);
    PointAt(Entry(menu, 4));
    ASSERT_NE(SubMenu(), nullptr);
    EXPECT_EQ(SubMenu()->geometry(), QRect(368, 50 + 4 * 16, 168, 3 * 17 + 1));
}

// ---------------------------------------------------------------------------
// Looks

TEST_F(MenuTest, TheEntryUnderThePointerShowsTheOverLook)
{
    CBmpMenu* menu = Open(0);
    const QImage normal = menu->Pictures().normal.toImage();
    const QImage over = menu->Pictures().over.toImage();
    // Right of the caption, on an entry without a sub-menu arrow.
    const QPoint probe(160, 6 * 16 + 8);
    ASSERT_NE(normal.pixel(probe), over.pixel(probe));
    const auto shown = [&] { return menu->grab().toImage().pixel(probe); };

    EXPECT_EQ(shown(), normal.pixel(probe));
    PointAt(Entry(menu, 6));
    EXPECT_EQ(shown(), over.pixel(probe));
    // The entry above keeps its normal look.
    EXPECT_EQ(menu->grab().toImage().pixel(160, 5 * 16 + 8), normal.pixel(160, 5 * 16 + 8));
    PointAt(Entry(menu, 7));
    EXPECT_EQ(shown(), normal.pixel(probe));
    EXPECT_EQ(menu->grab().toImage().pixel(160, 7 * 16 + 8), over.pixel(160, 7 * 16 + 8));
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(MenuTest, AMenuWithoutPicturesIsStillUsable)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    SetSkinProgramFolder(empty.path());
    test::LogCapture log;
    CBmpMenu* menu = Open(0);
    SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));

    EXPECT_GT(log.Count("q5.menu", QStringLiteral("menu1_normal.jpg")), 0);
    EXPECT_EQ(menu->size(), QSize(168, 10 * 16 + 1));
    PointAt(Entry(menu, 1));
    ASSERT_NE(SubMenu(), nullptr);
    EXPECT_EQ(SubMenu()->size(), QSize(168, 10 * 17 + 1));
    Click(SubEntry(SubMenu(), 0));
    ASSERT_EQ(m_owner.Of(WM_BMPMENU_CHOICE).size(), 1u);
    EXPECT_EQ(m_owner.Of(WM_BMPMENU_CHOICE)[0].lParam, (7 << 16) | 8);
}

TEST_F(MenuTest, EntriesBeyondTheLimitsAreRefused)
{
    test::LogCapture log;
    m_menu = new CBmpMenu(&m_owner);
    for (int id = 1; id <= CBmpMenu::kMaxItems; ++id)
        EXPECT_TRUE(m_menu->AddItem(Text(id), id));
    EXPECT_FALSE(m_menu->AddItem(Text(99), 99));
    EXPECT_FALSE(m_menu->AddSubItem(CBmpMenu::kMaxItems, Text(98), 98));
    EXPECT_FALSE(m_menu->AddSubItem(-1, Text(98), 98));
    for (int id = 1; id <= CSubBmpMenu::kMaxItems; ++id)
        EXPECT_TRUE(m_menu->AddSubItem(0, Text(id), id));
    EXPECT_FALSE(m_menu->AddSubItem(0, Text(97), 97));
    EXPECT_EQ(m_menu->Items().size(), std::size_t(CBmpMenu::kMaxItems));
    EXPECT_EQ(m_menu->Items()[0].subItems.size(), std::size_t(CSubBmpMenu::kMaxItems));
    EXPECT_EQ(log.Count("q5.menu", QStringLiteral("ignored")), 4);

    m_menu->SetImages(MenuPicturePath(1, u"normal"), MenuPicturePath(1, u"over"), MenuPicturePath(1, u"down"),
                      MenuPicturePath(1, u"normal"));
    m_menu->Create();
    EXPECT_FALSE(m_menu->AddItem(Text(5), 5));
    // A picture shorter than the entries: the ones below it are logged.
    EXPECT_GT(log.Count("q5.menu", QStringLiteral("has no room for entry")), 0);
}

} // namespace
