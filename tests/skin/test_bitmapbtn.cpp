// The skinned button, the skin fonts and the set-up every skinned window
// shares, offscreen.
#include "platform/platformtest.h"
#include "skin/bitmapbtn.h"
#include "skin/skinfonts.h"
#include "skin/skinwindow.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace q5;
using platform::LParam;
using platform::WindowMessageEvent;
using platform::WParam;
using test::WaitFor;

namespace {

// The parent window: records the window messages it gets and whether the
// watched button was held down at that moment.
class Recorder : public QWidget
{
public:
    struct Message
    {
        std::uint32_t message;
        WParam wParam;
        LParam lParam;
        bool buttonWasDown;
    };
    std::vector<Message> messages;
    // Not owned, and null until a button is made. event() reads it on each message, so it has to
    // follow when the button is replaced.
    CBitmapBtn* watched = nullptr;

    // Returns copies in order of arrival, so a result stays valid when more messages come in.
    std::vector<Message> Of(std::uint32_t number) const
    {
        std::vector<Message> found;
        for (const Message& m : messages)
            if (m.message == number)
                found.push_back(m);
        return found;
    }

    // Everything posted before now has arrived.
    void Drain()
    {
        // Queues one more message behind those already posted and waits until it arrives; Qt
        // delivers events posted to one receiver in order. The count is taken beforehand, so an
        // earlier Drain's sentinel does not end this wait too soon.
        constexpr std::uint32_t kSentinel = 0x7FFF;
        const std::size_t before = Of(kSentinel).size();
        platform::PostWindowMessage(this, kSentinel);
        EXPECT_TRUE(WaitFor([&] { return Of(kSentinel).size() > before; }));
    }

protected:
    // Window messages end here and do not reach QWidget. The button's state is read at the moment
    // of delivery, which lets a test tell a message sent before the button handled a click from
    // one sent after.
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessageEvent::EventType())
            return QWidget::event(e);
        const auto* m = static_cast<const WindowMessageEvent*>(e);
        messages.push_back({m->message(), m->wParam(), m->lParam(), watched && watched->isDown()});
        return true;
    }
};

// The default size is that of the parent window in ButtonTest, so a button's rectangle inside the
// parent also lies inside the picture it is cut from.
QPixmap Solid(QRgb colour, QSize size = QSize(200, 120))
{
    QPixmap pixmap(size);
    pixmap.fill(QColor::fromRgb(colour));
    return pixmap;
}

// One colour for each state, so a single pixel tells which look was painted.
constexpr QRgb kNormal = qRgb(200, 0, 0);
constexpr QRgb kOver = qRgb(0, 200, 0);
constexpr QRgb kDown = qRgb(0, 0, 200);
constexpr QRgb kDisabled = qRgb(90, 90, 90);

class ButtonTest : public testing::Test
{
protected:
    // The application has to exist before the first fixture is constructed, because the fixture
    // contains a QWidget.
    static void SetUpTestSuite() { test::EnsureGuiApplication(); }

    void SetUp() override
    {
        m_parent.setGeometry(300, 200, 200, 120);
        m_parent.show();
        m_parent.activateWindow();
        // Activation arrives through the event loop, so a test that began at once would run
        // against a window that may not be active yet.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &m_parent; }));
    }

    // Replaces the previous button, so a pointer from an earlier call is dangling afterwards. The
    // same rectangle serves as the geometry and as the area cut from the pictures. Messages
    // recorded so far are dropped, so a test counts from the new button on.
    CBitmapBtn* MakeButton(QRect rect = QRect(10, 20, 60, 24))
    {
        delete m_button;
        m_button = new CBitmapBtn(rect, &m_parent);
        m_button->setObjectName(QStringLiteral("button"));
        m_button->SetBitmaps(rect, Solid(kNormal), Solid(kOver), Solid(kDown), Solid(kDisabled));
        m_parent.watched = m_button;
        m_parent.messages.clear();
        return m_button;
    }

    // Sends the event straight to the button before returning, with no search for the widget under
    // the pointer; the position may therefore lie outside the button, as on a drag. The argument
    // button is the one that caused the event, and buttons are those down after it, so a release
    // passes Qt::NoButton for the latter.
    void Mouse(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(local), QPointF(m_button->mapToGlobal(local)), button, buttons,
                          modifiers);
        QApplication::sendEvent(m_button, &event);
    }
    void Move(QPoint local, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseMove, local, Qt::NoButton, buttons, modifiers);
    }
    void Click(QPoint local = QPoint(5, 5))
    {
        Mouse(QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
    }

    // grab() paints into a pixmap on the spot, so the result shows the current state without
    // waiting for a paint event.
    QImage Rendered() const { return m_button->grab().toImage(); }

    Recorder m_parent;
    // Owned by m_parent through Qt's parent link, which deletes the button along with the window.
    CBitmapBtn* m_button = nullptr;
};

// ---------------------------------------------------------------------------
// Looks

TEST_F(ButtonTest, StateImageFollowsModeAndState)
{
    struct Row
    {
        const char* name;
        bool toggle;
        bool pressed;
        bool held;
        bool hover;
        bool disabled;
        QRgb shown;
    };
    // The rows fix an order of precedence. In normal mode, disabled outranks hover, and pressed or
    // held outranks hover. In toggle mode hover and held have no effect, and pressed wins even
    // over disabled: toggle, pressed and disabled together show kDown, not kDisabled.
    const Row rows[] = {
        {"normal", false, false, false, false, false, kNormal},
        {"hover", false, false, false, true, false, kOver},
        {"pressed", false, true, false, false, false, kDown},
        {"pressed outranks hover", false, true, false, true, false, kDown},
        {"held down by the mouse", false, false, true, false, false, kDown},
        {"held outranks hover", false, false, true, true, false, kDown},
        {"disabled", false, false, false, false, true, kDisabled},
        {"disabled under the pointer", false, false, false, true, true, kDisabled},
        {"toggle", true, false, false, false, false, kNormal},
        {"toggle never shows hover", true, false, false, true, false, kNormal},
        {"toggle pressed", true, true, false, false, false, kDown},
        {"toggle pressed under the pointer", true, true, false, true, false, kDown},
        {"toggle never shows held", true, false, true, false, false, kNormal},
        {"toggle disabled", true, false, false, false, true, kDisabled},
        {"toggle pressed and disabled", true, true, false, false, true, kDown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBitmapBtn* button = MakeButton();
        button->SetToggleMode(row.toggle);
        button->SetPressed(row.pressed);
        if (row.hover) {
            Move(QPoint(5, 5));
            ASSERT_TRUE(button->IsHover());
        }
        if (row.held)
            button->setDown(true);
        // Disabling comes last because Qt gives a disabled button no mouse events, so the hover
        // could not be set up afterwards.
        if (row.disabled)
            button->setEnabled(false);
        const QImage image = Rendered();
        EXPECT_EQ(image.pixel(0, 0), row.shown);
        // The far corner of the 60 by 24 button; together with (0, 0) it shows that the look
        // covers the button from end to end.
        EXPECT_EQ(image.pixel(59, 23), row.shown);
    }
}

// Looks handed over before they are decoded: each is decoded once, by the
// first button that shows it, and cut like a loaded one.
TEST_F(ButtonTest, DeferredLooksAreDecodedOnFirstUseAndShowAtOnce)
{
    int decoded = 0;
    // The counter goes up when the picture is asked for and not when the look is made, so it tells
    // exactly when decoding happens. It is held by reference, which ties these looks to this test
    // body.
    const auto deferred = [&decoded](QRgb colour) {
        return SkinLook::Deferred([&decoded, colour] {
            ++decoded;
            return Solid(colour);
        });
    };
    // Both looks are kept by name and handed to both buttons, because sharing the decoded picture
    // depends on sharing the look. Building them anew for the second button would raise the count.
    const SkinLook over = deferred(kOver);
    const SkinLook down = deferred(kDown);
    CBitmapBtn* button = MakeButton();
    // A local child of m_parent: it is destroyed first and takes itself off the parent's list, so
    // it is not deleted twice.
    CBitmapBtn other(QRect(100, 20, 60, 24), &m_parent);
    for (CBitmapBtn* b : {button, &other})
        b->SetBitmaps(b->geometry(), Solid(kNormal), over, down, Solid(kDisabled));
    EXPECT_EQ(Rendered().pixel(0, 0), kNormal);
    EXPECT_EQ(decoded, 0) << "the normal look needs no other picture";
    EXPECT_TRUE(button->HasPendingLooks());

    Move(QPoint(5, 5));
    ASSERT_TRUE(button->IsHover());
    EXPECT_EQ(Rendered().pixel(0, 0), kOver) << "the first hover shows its look at once";
    EXPECT_EQ(decoded, 1);
    button->setDown(true);
    EXPECT_EQ(Rendered().pixel(59, 23), kDown);
    EXPECT_EQ(decoded, 2);

    // The second button cuts from the pictures the first one decoded.
    other.CutPendingLooks();
    EXPECT_FALSE(other.HasPendingLooks());
    EXPECT_EQ(decoded, 2);
    EXPECT_EQ(other.Image(CBitmapBtn::State::Over).toImage().pixel(0, 0), kOver);
}

TEST_F(ButtonTest, ADeferredLookThatFailsKeepsTheImageBefore)
{
    CBitmapBtn* button = MakeButton();
    const SkinLook broken = SkinLook::Deferred([] { return QPixmap(); });
    // MakeButton has already given the button a green Over look. The decoder returns a null
    // pixmap, and the green look is what has to remain.
    button->SetBitmaps(button->geometry(), SkinLook(), broken, SkinLook(), SkinLook());
    EXPECT_TRUE(button->HasPendingLooks());
    Move(QPoint(5, 5));
    ASSERT_TRUE(button->IsHover());
    EXPECT_EQ(Rendered().pixel(0, 0), kOver) << "the look it had";
    EXPECT_FALSE(button->HasPendingLooks()) << "a failed picture is not tried on every paint";
}

// Where the caption's ink is: the bounding box of the light pixels.
QRect Ink(const QImage& image)
{
    // The box starts inside out, with left and top beyond the image and right and bottom at -1, so
    // the first light pixel sets all four. If right is still -1 at the end there was no ink, and
    // the result is a null rectangle.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The threshold leaves out the black ground and the faintest blended pixels at the
            // edges of letters, which would widen the box.
            if (qRed(image.pixel(x, y)) > 100) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Measures captions by painting them on a button whose looks are all black, so that light pixels
// can come from the text alone.
class CaptionTest : public ButtonTest
{
protected:
    static constexpr int kW = 100;
    static constexpr int kH = 40;

    // Builds a new button for each measurement and deletes the one before, so no setting carries
    // over from call to call. Without textRect the caption is placed in relation to the whole
    // button.
    QRect InkOf(const QString& caption, int indent, int alignment, std::optional<QRect> textRect = {})
    {
        // The button made here is kept in m_captioned; clearing m_button means that the helpers
        // which use it, such as Rendered, are not for these tests.
        m_button = nullptr;
        delete m_captioned;
        m_captioned = new CBitmapBtn(QRect(0, 0, kW, kH), &m_parent);
        const QPixmap black = Solid(qRgb(0, 0, 0));
        m_captioned->SetBitmaps(QRect(0, 0, kW, kH), black, black, black, black);
        if (textRect)
            m_captioned->SetTextRect(*textRect);
        m_captioned->SetCaption(caption, indent, alignment);
        return Ink(m_captioned->grab().toImage());
    }

    CBitmapBtn* m_captioned = nullptr;
};

TEST_F(CaptionTest, PlacementByAlignment)
{
    const QString text = QStringLiteral("HHHH");
    const QRect atIndent0 = InkOf(text, 0, 3);
    const QRect atIndent2 = InkOf(text, 2, 1);
    const QRect centred = InkOf(text, 0, 0);
    ASSERT_FALSE(atIndent0.isNull());
    ASSERT_FALSE(atIndent2.isNull());
    ASSERT_FALSE(centred.isNull());

    // Alignment 3 starts at the indent itself, alignment 1 five units further.
    EXPECT_LE(atIndent0.left(), 2);
    // Indent 2 and the five extra units give 7; the upper bound of 9 leaves room for the blank
    // strip at the left of the first letter.
    EXPECT_GE(atIndent2.left(), 7);
    EXPECT_LE(atIndent2.left(), 9);
    EXPECT_NEAR((centred.left() + centred.right()) / 2.0, kW / 2.0, 2.0);

    // Alignment 3 sits on the middle; the laid-out alignments are centred in
    // the band from half a line above the middle to the bottom, lower down.
    const int th = QFontMetrics(SkinFont(kFaceRegular, 14)).height();
    // With a line height of 14 the band starts at 20 - 7 = 13. Alignment 3 puts the line there,
    // while centring it between 13 and 40 moves it down by (40 - 13 - 14) / 2 = 6.5.
    const int bandTop = kH / 2 - th / 2;
    const double shift = (kH - bandTop - th) / 2.0;
    EXPECT_NEAR(centred.top() - atIndent0.top(), shift, 1.0);
    // No tolerance: alignments 0 and 1 share the vertical placement and differ only sideways, and
    // the letters are the same.
    EXPECT_NEAR(atIndent2.top(), centred.top(), 0.0);
    EXPECT_GT((centred.top() + centred.bottom()) / 2.0, kH / 2.0 + 3);
}

TEST_F(CaptionTest, TextRectAlignments)
{
    const QString text = QStringLiteral("HH");
    // Covers the columns 30 to 69, which gives the bounds below and a middle near 50. The two
    // spare pixels at each edge allow for the blank strip beside a letter.
    const QRect area(30, 0, 40, kH);
    const QRect left = InkOf(text, 0, 1, area);
    const QRect right = InkOf(text, 0, 2, area);
    const QRect centred = InkOf(text, 0, 0, area);
    EXPECT_GE(left.left(), 30);
    EXPECT_LE(left.left(), 32);
    EXPECT_LE(right.right(), 69);
    EXPECT_GE(right.right(), 67);
    EXPECT_NEAR((centred.left() + centred.right()) / 2.0, 50.0, 2.0);
    // With a text rectangle the caption sits on the middle of the height, at 20, and not in the
    // lower band used without one.
    EXPECT_NEAR((centred.top() + centred.bottom()) / 2.0, kH / 2.0, 2.0);
}

TEST_F(CaptionTest, LongCaptionsEndInAnEllipsisInsideTheButton)
{
    // Sixty wide letters cannot fit into 100 pixels. The bounds of 5 and 95 ask for a margin of
    // five on each side, so text merely clipped at the button's edge would fail.
    const QRect ink = InkOf(QString(60, u'W'), 0, 0);
    EXPECT_GE(ink.left(), 5);
    EXPECT_LE(ink.right(), kW - 5);
}

TEST_F(ButtonTest, FillBackgroundInvertsTheCaptionColourAndNeedsACaption)
{
    // Large bold letters, so their stems have pixels of the pure colour.
    CBitmapBtn* button = MakeButton(QRect(10, 20, 120, 40));
    button->SetFontSize(30);
    button->SetBold(true);
    button->SetFillBackground(true);
    button->SetFillColor(0x00FF00); // green
    QImage image = Rendered();
    EXPECT_EQ(image.pixel(0, 0), kNormal) << "no caption: the fill does nothing";

    button->SetCaption(QStringLiteral("HHH"), 0, 0);
    image = Rendered();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    // Inverting the fill 0, 255, 0 channel by channel gives 255, 0, 255. The match is exact, so
    // pixels blended at the letters' edges do not count.
    bool magenta = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            magenta = magenta || image.pixel(x, y) == qRgb(255, 0, 255);
    EXPECT_TRUE(magenta) << "caption in the inverted fill colour";
}

TEST_F(ButtonTest, HoverSwitchesTheCaptionColour)
{
    CBitmapBtn* button = MakeButton(QRect(10, 20, 120, 40));
    button->SetFontSize(30);
    button->SetBold(true);
    button->SetCaption(QStringLiteral("HHH"), 0, 0);
    button->SetTextColors(SkinPalette::kWhite, SkinPalette::kAccent);
    // Paints afresh on each call, so the same lambda serves before and after the pointer moves.
    // One pixel of exactly this colour is enough.
    const auto shows = [&](QRgb colour) {
        const QImage image = Rendered();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(shows(qRgb(255, 255, 255)));
    EXPECT_FALSE(shows(qRgb(0xB7, 0x22, 0x86)));
    Move(QPoint(5, 5));
    EXPECT_TRUE(shows(qRgb(0xB7, 0x22, 0x86)));
    // The absence of the first colour matters as well: a caption drawn in both colours would pass
    // the check above.
    EXPECT_FALSE(shows(qRgb(255, 255, 255)));
}

// ---------------------------------------------------------------------------
// Pointer and clicks

TEST_F(ButtonTest, MovesArePostedToTheParentInScreenCoordinates)
{
    MakeButton();
    const QPoint local(5, 6);
    const QPoint screen = m_button->mapToGlobal(local);
    // Guards the premise: if two of the coordinate systems coincided, a position given in the
    // wrong one would pass unnoticed. With the parent placed at (300, 200) and the button at (10,
    // 20), the local point (5, 6) is (15, 26) in the parent and (315, 226) on the screen.
    ASSERT_NE(screen, local);
    ASSERT_NE(screen, m_button->mapToParent(local));

    Move(local, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(m_button->IsHover());
    // The move is posted and not sent, so nothing has been recorded until the event loop has run.
    m_parent.Drain();
    const auto moves = m_parent.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(PointFromLParam(moves[0].lParam), screen);
    EXPECT_EQ(moves[0].wParam, MK_SHIFT);
}

TEST_F(ButtonTest, ADragFromElsewhereNeitherHoversNorPosts)
{
    MakeButton();
    // The left button is down although the button under test saw no press, which is how a drag
    // begun on another widget looks to it.
    Move(QPoint(5, 5), Qt::LeftButton);
    EXPECT_FALSE(m_button->IsHover());
    // Needed even though nothing is expected: without it the list could be empty just because a
    // posted message had not been delivered yet.
    m_parent.Drain();
    EXPECT_TRUE(m_parent.Of(WM_MOUSEMOVE).empty());
}

TEST_F(ButtonTest, DraggingOffAHoveredButtonEndsTheHoverAndStillPosts)
{
    MakeButton();
    Move(QPoint(5, 5));
    Mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // Three pixels left of the button. Qt keeps sending moves to the widget that took the press,
    // so such positions occur in real use.
    Move(QPoint(-3, 5), Qt::LeftButton);
    EXPECT_FALSE(m_button->IsHover());
    m_parent.Drain();
    const auto moves = m_parent.Of(WM_MOUSEMOVE);
    // The first hover and the drag; the press between them adds no move message.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].wParam, MK_LBUTTON);
    EXPECT_EQ(PointFromLParam(moves[1].lParam), m_button->mapToGlobal(QPoint(-3, 5)));
}

TEST_F(ButtonTest, LeavingOrLosingFocusEndsTheHover)
{
    MakeButton();
    Move(QPoint(5, 5));
    ASSERT_TRUE(m_button->IsHover());
    // The pointer does not really move in this test, so the events that would end the hover are
    // made by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_button, &leave);
    EXPECT_FALSE(m_button->IsHover());
    EXPECT_EQ(Rendered().pixel(0, 0), kNormal);

    // Hovers again, so that the focus loss is tested by itself and not after a hover that had
    // already ended.
    Move(QPoint(5, 5));
    ASSERT_TRUE(m_button->IsHover());
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(m_button, &focusOut);
    EXPECT_FALSE(m_button->IsHover());
}

TEST_F(ButtonTest, DoubleClickIsSentToTheParentBeforeTheButtonHandlesIt)
{
    MakeButton();
    Mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // Sent, so it is there without running the event loop.
    const auto doubleClicks = m_parent.Of(WM_BUTTON_DBLCLK);
    ASSERT_EQ(doubleClicks.size(), 1u);
    EXPECT_EQ(doubleClicks[0].wParam, 0u);
    EXPECT_EQ(doubleClicks[0].lParam, 0);
    EXPECT_FALSE(doubleClicks[0].buttonWasDown);
    // The button's own handling took the double click as a press.
    EXPECT_TRUE(m_button->isDown());
}

TEST_F(ButtonTest, ClicksInNormalAndToggleMode)
{
    MakeButton();
    std::vector<bool> clicks;
    // Records the state as the click handler sees it. The list therefore gives the number of
    // clicks and also shows that in toggle mode the state has flipped before clicked is emitted.
    QObject::connect(m_button, &QAbstractButton::clicked, [&] { clicks.push_back(m_button->IsPressed()); });
    Click();
    EXPECT_EQ(clicks, std::vector<bool>{false});
    EXPECT_FALSE(m_button->IsPressed());

    m_button->SetToggleMode(true);
    Click();
    EXPECT_TRUE(m_button->IsPressed());
    EXPECT_EQ(Rendered().pixel(0, 0), kDown);
    // The release flips the state wherever it happens.
    Mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Rendered().pixel(0, 0), kDown) << "never shown held down";
    // x = 200 is far outside the button, which is 60 wide. A plain Qt button emits no click for
    // such a release; in toggle mode this one still flips, and the third entry below shows that it
    // emits clicked too.
    Mouse(QEvent::MouseButtonRelease, QPoint(200, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(clicks, (std::vector<bool>{false, true, false}));
}

TEST_F(ButtonTest, SetPressedRepaintsOnlyOnAChange)
{
    MakeButton();
    int paints = 0;
    // Counts paint events on their way to the button and returns false so that they are still
    // delivered. As a local object it is destroyed before the button, and Qt then drops the
    // filter.
    struct Counter : QObject
    {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    ASSERT_TRUE(WaitFor([&] { return m_button->isVisible(); }));
    // Delivers what is still queued from making the button, so that an earlier repaint is not
    // counted as an effect of SetPressed.
    QCoreApplication::sendPostedEvents();
    m_button->installEventFilter(&counter);

    m_button->SetPressed(true);
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
    // Taken as it is and not assumed to be 1, since one change may lead to more than one paint
    // event.
    const int afterChange = paints;
    m_button->SetPressed(true);
    // Gives an unwanted repaint the chance to happen; comparing right after the call would pass
    // even if one had been scheduled.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, afterChange);
}

TEST_F(ButtonTest, TooltipTextAndActivation)
{
    CBitmapBtn* button = MakeButton();
    const QString text = QStringLiteral("Apply now");
    button->SetTooltipText(text, true);
    EXPECT_EQ(button->toolTip(), text);

    button->SetTooltipText(nullptr, false);
    EXPECT_EQ(button->toolTip(), text) << "no text: not even the activation changes";
    EXPECT_TRUE(button->TooltipActive());

    // An inactive tooltip is an empty one as far as Qt is concerned, so nothing pops up, while
    // TooltipText() keeps the text.
    button->SetTooltipText(text, false);
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_EQ(button->TooltipText(), text);
}

// ---------------------------------------------------------------------------
// Fonts

TEST(SkinFonts, DesignedFacesResolveToTheSubstituteAtTheirCellHeight)
{
    test::EnsureGuiApplication();
    const QFont regular = SkinFont(kFaceRegular, 14);
    const QFont bold = SkinFont(kFaceBold, 15);
    // QFontInfo tells which font was really found, whereas QFont would just repeat the family that
    // was asked for.
    EXPECT_EQ(QFontInfo(regular).family(), QStringLiteral("Open Sans"));
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Open Sans"));
    EXPECT_FALSE(QFontInfo(regular).bold());
    EXPECT_TRUE(QFontInfo(bold).bold());
    // Heights are whole character cells, as the skins give them.
    EXPECT_NEAR(QFontMetrics(regular).height(), 14, 1);
    EXPECT_NEAR(QFontMetrics(bold).height(), 15, 1);
    // The sign chooses the meaning: -12 is taken as the pixel size itself, while a positive height
    // is that of the whole line, which the checks above compare with QFontMetrics.
    EXPECT_EQ(SkinFont(kFaceRegular, -12).pixelSize(), 12);
}

// ---------------------------------------------------------------------------
// Skinned windows

// A skin folder made for the test: pictures whose every pixel tells where
// it came from, so a cut at the wrong place shows.
class SkinWindowTest : public testing::Test
{
protected:
    // Both sides stay below 256, because SavePicture stores each pixel's coordinates in its red
    // and green channels.
    static constexpr int kW = 80;
    static constexpr int kH = 60;

    static void SetUpTestSuite() { test::EnsureGuiApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("skins")));
        // The blue value marks the picture: 0 for main, 100 for over, 200 for down and 50 for
        // disabled. BMP and PNG keep pixels exactly, so the tests can compare colours without a
        // tolerance.
        SavePicture("main.bmp", 0);
        SavePicture("over.png", 100);
        SavePicture("down.png", 200);
        SavePicture("disabled.bmp", 50);
        QImage mask(kW, kH, QImage::Format_RGB32);
        mask.fill(Qt::white);
        {
            // The block ends the painter before the image is saved and copied. Black marks the
            // inside of the window and white the outside.
            QPainter painter(&mask);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QRect(2, 2, kW - 4, kH - 4));
        }
        ASSERT_TRUE(mask.save(Skins(u"mask.bmp"), "BMP"));
        m_mask = mask;
        // A mask without a black pixel, which describes a window with no inside at all.
        QImage blank(kW, kH, QImage::Format_RGB32);
        blank.fill(Qt::white);
        ASSERT_TRUE(blank.save(Skins(u"blank.bmp"), "BMP"));

        // Screen is complete. Screen_1 names a main picture that does not exist and the blank
        // mask, and Screen_2 has neither Disabled nor Mask. The button entry holds x, y, width and
        // height after its name: 10, 20, 30, 15.
        Write(u"skin_test.ini",
              "[Screen]\r\nMain=main.bmp\r\nOver=over.png\r\nDown=down.png\r\n"
              "Disabled=disabled.bmp\r\nMask=mask.bmp\r\n"
              "[Screen_1]\r\nMain=absent.bmp\r\nOver=over.png\r\nDown=down.png\r\nMask=blank.bmp\r\n"
              "[Screen_2]\r\nMain=main.bmp\r\nOver=over.png\r\nDown=down.png\r\n"
              "[BUTTONPOS]\r\n1=Ok,10,20,30,15,Okay,TRUE\r\n");
        Write(u"string.ini", "[STRING_TEST]\r\n1=Hello\r\n");
        SetSkinProgramFolder(m_dir.path());
    }

    // The folder is a setting outside the fixture, so it has to be cleared; a later test would
    // otherwise look for skins in a temporary folder that is gone.
    void TearDown() override { SetSkinProgramFolder(QString()); }

    QString Skins(QStringView name) const
    {
        return m_dir.path() + QStringLiteral("/skins/") + name.toString();
    }

    void SavePicture(const char* name, int blue)
    {
        QImage image(kW, kH, QImage::Format_RGB32);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                image.setPixel(x, y, qRgb(x, y, blue));
        ASSERT_TRUE(image.save(Skins(QString::fromUtf8(name))));
    }

    void Write(QStringView name, const char* text)
    {
        // Opened without text mode, so the line ends reach the file as the strings spell them.
        QFile file(Skins(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static QRgb At(const QPixmap& pixmap, int x, int y) { return pixmap.toImage().pixel(x, y); }

    QTemporaryDir m_dir;
    QImage m_mask;
};

TEST_F(SkinWindowTest, BuildsTheWindowFromItsSkin)
{
    CSkinWindow window(QStringLiteral("skin_test"));
    window.LoadSkin();
    EXPECT_EQ(window.size(), QSize(kW, kH));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

    CBitmapBtn* button = window.AddButton(QStringLiteral("BUTTONPOS"), 1);
    EXPECT_EQ(window.findChild<CBitmapBtn*>(QStringLiteral("BUTTONPOS_1")), button);
    EXPECT_EQ(button->geometry(), QRect(10, 20, 30, 15));
    // The entry also carries the text "Okay", which must not turn into a caption by itself.
    EXPECT_TRUE(button->GetCaption().isEmpty());
    const struct
    {
        CBitmapBtn::State state;
        int blue;
    } looks[] = {{CBitmapBtn::State::Normal, 0},
                 {CBitmapBtn::State::Over, 100},
                 {CBitmapBtn::State::Down, 200},
                 {CBitmapBtn::State::Disabled, 50}};
    for (const auto& look : looks) {
        SCOPED_TRACE(int(look.state));
        const QPixmap& image = button->Image(look.state);
        ASSERT_EQ(image.size(), QSize(30, 15));
        // The cut starts at the button's position: its pixel (0, 0) is (10, 20) of the picture,
        // and its last one, (29, 14), is (39, 34). Red and green confirm the place, and blue the
        // picture.
        EXPECT_EQ(At(image, 0, 0), qRgb(10, 20, look.blue));
        EXPECT_EQ(At(image, 29, 14), qRgb(39, 34, look.blue));
    }

    EXPECT_EQ(window.String(QStringLiteral("STRING_TEST"), 1), QStringLiteral("Hello"));
    EXPECT_EQ(window.String(QStringLiteral("STRING_TEST"), 2), QString());
    // An entry that is absent gives a default ButtonInfo and no error, so a caller sees an empty
    // rectangle and an empty name.
    const ButtonInfo missing = window.Position(QStringLiteral("BUTTONPOS"), 7);
    EXPECT_EQ(missing.rect, ButtonInfo::Rect{});
    EXPECT_TRUE(missing.name.isEmpty());

    // Comes after the last AddButton, because it lets go of the over, down and disabled pictures
    // from which buttons are cut. Main stays, as the window still paints it.
    window.FinishSkin();
    EXPECT_TRUE(window.Pictures().over.isNull());
    EXPECT_TRUE(window.Pictures().down.isNull());
    EXPECT_TRUE(window.Pictures().disabled.isNull());
    EXPECT_FALSE(window.Pictures().main.isNull());
    const QRegion shape = *RegionFromMask(m_mask);
    EXPECT_EQ(window.mask(), shape);
    // The ellipse leaves the corners out and covers the middle, so a mask read with black and
    // white swapped fails both checks.
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(kW / 2, kH / 2)));

    // The window paints its Main picture; the button its normal look.
    window.show();
    const QImage painted = window.grab().toImage();
    // (60, 40) lies clear of the button, which ends at column 39, so it shows the window's own
    // painting; (12, 22) is pixel (2, 2) of the button.
    EXPECT_EQ(painted.pixel(60, 40), qRgb(60, 40, 0));
    EXPECT_EQ(painted.pixel(12, 22), qRgb(12, 22, 0));
}

TEST_F(SkinWindowTest, WithoutADisabledPictureButtonsUseMain)
{
    CSkinWindow window(QStringLiteral("skin_test"));
    window.LoadSkin(QStringLiteral("Screen_2"), false);
    CBitmapBtn* button = window.AddButton(QStringLiteral("BUTTONPOS"), 1);
    // Pixel (3, 4) of the button at (10, 20) is (13, 24) of the picture, and blue 0 marks it as
    // Main; the disabled picture would give 50.
    EXPECT_EQ(At(button->Image(CBitmapBtn::State::Disabled), 3, 4), qRgb(13, 24, 0));
    window.FinishSkin();
    EXPECT_TRUE(window.mask().isEmpty()) << "no shape asked for";
}

TEST_F(SkinWindowTest, MissingPicturesAreLoggedAndTheWindowStillOpens)
{
    test::LogCapture log;
    CSkinWindow window(QStringLiteral("skin_test"));
    window.LoadSkin(QStringLiteral("Screen_1"));
    // At least one entry is asked for, and no exact number, since the test does not depend on how
    // often the loss is reported.
    EXPECT_GT(log.Count("q5.skin", Skins(u"absent.bmp")), 0);
    // The size comes from the pictures that did load.
    EXPECT_EQ(window.size(), QSize(kW, kH));
    CBitmapBtn* button = window.AddButton(QStringLiteral("BUTTONPOS"), 1);
    EXPECT_TRUE(button->Image(CBitmapBtn::State::Normal).isNull());
    EXPECT_FALSE(button->Image(CBitmapBtn::State::Over).isNull());

    // An all-white mask would hide the window for good; it stays rectangular.
    window.FinishSkin();
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_GT(log.Count("q5.skin", QStringLiteral("no inside pixel")), 0);

    window.show();
    EXPECT_TRUE(window.isVisible());
    // A point beside the button: with no main picture the window's ground comes out black.
    EXPECT_EQ(window.grab().toImage().pixel(70, 5), qRgb(0, 0, 0));
}

TEST_F(SkinWindowTest, AMissingSkinFileLogsAndBuildsNothingBroken)
{
    test::LogCapture log;
    CSkinWindow window(QStringLiteral("skin_none"));
    // A size set beforehand makes it visible that LoadSkin leaves the window's size alone when it
    // has no picture to take one from.
    window.resize(50, 40);
    window.LoadSkin();
    EXPECT_GT(log.Count("q5.skin", QStringLiteral("skin_none.ini")), 0);
    EXPECT_EQ(window.size(), QSize(50, 40));
    CBitmapBtn* button = window.AddButton(QStringLiteral("BUTTONPOS"), 1);
    // Without a position the button still exists, with no area, so a caller can go on using the
    // pointer it gets.
    EXPECT_EQ(button->geometry().size(), QSize(0, 0));
    window.FinishSkin();
    window.show();
    EXPECT_TRUE(window.isVisible());
}

} // namespace
