// The edit menu, offscreen, on the generated default skin.
#include "dialogs/editmenu.h"
#include "gui/guitest.h"
#include "platform/platformtest.h"
#include "public/inifile.h"
#include "skin/bitmapbtn.h"
#include "skin/imageprocess.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace q5;

namespace {

using Owner = test::MessageRecorderOn<QWidget>;

QString BuiltSkin(const QString& name)
{
    return QStringLiteral(Q5_BIN_DIR "/skins/") + name;
}

// Expected texts come from the skin's string table itself.
QString MenuText(int mode, int key)
{
    return CIniFile(BuiltSkin(QStringLiteral("string.ini")))
        .GetString(QStringLiteral("STRING_MENUEDIT_DIALOG_%1").arg(mode), QString::number(key), QString());
}

// A press and release of the left button at `global` as the window system
// delivers it to `window`, so that Qt's pop-up handling sees it.
void ClickThroughWindow(QWindow* window, QPoint global)
{
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

class EditMenuTest : public test::ScopedBuiltSkinTest
{
protected:
    void SetUp() override
    {
        test::ScopedBuiltSkinTest::SetUp();
        owner = std::make_unique<Owner>();
        owner->setGeometry(0, 0, 400, 300);
        owner->show();
    }
    void TearDown() override
    {
        owner.reset();
        test::ScopedBuiltSkinTest::TearDown();
    }

    // A menu of `mode` opened at `position`, owned by the owner.
    std::unique_ptr<CEditMenuDialog> Open(int mode, QPoint position)
    {
        auto menu = std::make_unique<CEditMenuDialog>(owner.get());
        menu->SetMode(mode);
        menu->SetPosition(position.x(), position.y());
        menu->Create();
        return menu;
    }

    // Lets posted messages arrive.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<Owner> owner;
};

} // namespace

TEST_F(EditMenuTest, EntriesShowTheTextsOfTheMode)
{
    const CIniFile skin(BuiltSkin(QStringLiteral("skin_editMenu.ini")));
    for (int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        auto menu = Open(mode, QPoint(50, 60));
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->mode(), mode);
        EXPECT_EQ(menu->pos(), QPoint(50, 60));
        EXPECT_EQ(menu->size(), menu->Pictures().size);
        for (int k = 0; k < 3; ++k) {
            const CBitmapBtn* entry = menu->Entry(k);
            ASSERT_NE(entry, nullptr);
            const QString text = MenuText(mode, k + 1);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(entry->GetCaption(), text);
            EXPECT_EQ(entry->TooltipText(), text);
            EXPECT_TRUE(entry->TooltipActive());
            EXPECT_EQ(entry->TextAlign(), 1);
            EXPECT_EQ(entry->geometry(), ParseButtonInfo(skin.GetString(QStringLiteral("BUTTONPOS"),
                                                                        QString::number(k + 1), QString()))
                                             .rect.toQRect());
        }
        EXPECT_EQ(menu->Entry(3), nullptr);
        EXPECT_NE(MenuText(1, 1), MenuText(2, 1)) << "the two modes differ in the default skin";
    }
}

TEST_F(EditMenuTest, AChoicePostsEntryAndModeToTheOwnerAndHidesTheMenu)
{
    struct Case
    {
        int mode;
        int entry;
    };
    for (const Case c : {Case{2, 1}, Case{2, 0}, Case{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " entry " << c.entry);
        owner->received.clear();
        auto menu = Open(c.mode, QPoint(40, 40));
        menu->Entry(c.entry)->click();
        EXPECT_FALSE(menu->isVisible());
        Settle();
        EXPECT_EQ(owner->received,
                  (std::vector<test::ReceivedMessage>{
                      {WM_EDITMENU_CHOICE, platform::WParam(c.entry), platform::LParam(c.mode)}}));
    }
    EXPECT_EQ(WM_EDITMENU_CHOICE, 9536u);
}

TEST_F(EditMenuTest, AClickElsewhereOrEscapeClosesItWithoutAMessage)
{
    auto menu = Open(2, QPoint(100, 100));
    ASSERT_EQ(QApplication::activePopupWidget(), menu.get());

    // Inside the menu but on no entry: it stays.
    const QRect frame = menu->geometry();
    ClickThroughWindow(menu->windowHandle(), frame.bottomRight() - QPoint(1, 1));
    EXPECT_TRUE(menu->isVisible());

    // On the owner's window, away from the menu.
    ClickThroughWindow(owner->windowHandle(), QPoint(10, 10));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Opened again, then Escape.
    menu->Create();
    EXPECT_TRUE(menu->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(menu.get(), &escape);
    EXPECT_FALSE(menu->isVisible());

    Settle();
    EXPECT_TRUE(owner->received.empty());
}

TEST_F(EditMenuTest, ItOpensAtThePointerEvenPastTheScreensEdge)
{
    const QRect screen = owner->screen()->geometry();
    const QPoint corner = screen.bottomRight() - QPoint(5, 5);
    auto menu = Open(1, corner);
    EXPECT_EQ(menu->geometry().topLeft(), corner);
}
