/*
 * Drives a slider with synthetic mouse and focus events and checks what it stores, posts and
 * draws. Posts go to the parent window as window messages; a recording parent collects them, and
 * Take delivers and empties that record so that each check sees just what came since the last one.
 * Two full-window pictures, one for the empty and one for the filled look, let the tests find the
 * fill edge by pixel colour. Positions map to values through the range's span, while the drawn
 * width follows value over maximum, so the two are tested separately.
 */
#include "skin/dmarker.h"

#include "platform/windowmessage.h"
#include "skin/skinpalette.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace q5 {
namespace {

constexpr int kId = 10006;
const QRect kRect(40, 10, 100, 12); // owner coordinates: left 40, width 100
const QRgb kEmpty = qRgb(0x20, 0x20, 0x20);
const QRgb kFilled = qRgb(0xB7, 0x22, 0x86);
const QRgb kOutside = qRgb(255, 0, 0);

// Records the slider's posts the way a window's message map would see them.
class Owner : public QWidget
{
public:
    struct Post
    {
        platform::WParam value;
        platform::LParam id;
    };

    std::vector<Post> Take()
    {
        // Posted messages wait in the queue until something delivers them. This sends those for
        // this window at once, without running an event loop.
        QCoreApplication::sendPostedEvents(this);
        std::vector<Post> out;
        // Swapping with an empty vector also clears the record, so a second call in a row returns
        // nothing.
        out.swap(m_posts);
        return out;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == platform::WindowMessageEvent::EventType()) {
            const auto* m = static_cast<platform::WindowMessageEvent*>(e);
            // Other window messages are swallowed without being recorded, so they cannot disturb
            // the expected lists.
            if (m->message() == WM_MARKER_CHANGED)
                m_posts.push_back({m->wParam(), m->lParam()});
            return true;
        }
        return QWidget::event(e);
    }

private:
    std::vector<Post> m_posts;
};

// A full-window picture: `inside` at the slider's rectangle, red elsewhere,
// so a wrong cut shows up as red.
QPixmap WindowPicture(QRgb inside)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(kOutside);
    // The temporary painter is destroyed at the end of this statement, so painting is finished
    // before the image is converted.
    QPainter(&image).fillRect(kRect, QColor::fromRgb(inside));
    return QPixmap::fromImage(image);
}

class DMarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner.resize(200, 40);
        // Create makes the owner its parent, and Qt deletes children with their parent, so the
        // tests never delete the slider.
        marker = new CDMarker;
        ASSERT_TRUE(marker->Create(kRect, &owner, kId));
        // QRect's right() and bottom() name the last pixel inside, 139 and 21 here. The added 1
        // turns them into the exclusive edges 140 and 22.
        marker->SetBitmaps(kRect.left(), kRect.top(), kRect.right() + 1, kRect.bottom() + 1,
                           WindowPicture(kEmpty), WindowPicture(kFilled));
        owner.show();
    }

    // x in slider coordinates: the owner's x minus the slider's left edge.
    void Mouse(QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton,
               Qt::MouseButtons held = Qt::LeftButton)
    {
        const QPointF local(x, 5);
        // The event goes straight to the slider, so x may lie outside it, as it can in a real drag
        // with the button held.
        QMouseEvent event(type, local, marker->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(marker, &event);
    }
    void Press(int x) { Mouse(QEvent::MouseButtonPress, x); }
    void Move(int x) { Mouse(QEvent::MouseMove, x, Qt::NoButton); }
    // Qt leaves the button being released out of the held buttons, so none is passed here.
    void Release(int x) { Mouse(QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton); }

    // Members are built in this order and destroyed in reverse, so the application exists for the
    // owner's whole life. Moving it below the owner would create a widget without an application.
    test::GuiApplicationFirst m_app; // before any widget
    Owner owner;
    CDMarker* marker = nullptr;
};

TEST_F(DMarkerTest, CreateSetsGeometryAndDefaults)
{
    EXPECT_EQ(marker->parentWidget(), &owner);
    EXPECT_EQ(marker->geometry(), kRect);
    EXPECT_EQ(marker->GetMinimum(), 0);
    EXPECT_EQ(marker->GetMaximum(), 10);
    EXPECT_EQ(marker->GetValue(), 0);
    EXPECT_EQ(marker->GetId(), kId);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_FALSE(CDMarker().Create(kRect, nullptr, kId));
}

struct Step
{
    char kind; // p press, m move, r release, R right press/move/release, h move with no button, f focus lost
    int x;
};

// `posts` lists the expected messages in order and `value` what the slider holds at the end. A
// press posts nothing, a move posts when the value changes, and a release reports even an
// unchanged value. With range 1 to 10, x = 55 gives 495 / 100 + 1 = 5 and x = 56 gives 504 / 100 +
// 1 = 6. The last pixel is special: 99 would give 9 by that formula, yet 10 is expected. After
// focus loss moves are ignored, but the release at 80 still reports 8.
struct GestureCase
{
    const char* name;
    int minimum, maximum, start;
    std::vector<Step> steps;
    std::vector<int> posts;
    int value;
};

// Range 1 ... 10 on 100 pixels: x maps to x * 9 / 100 + 1.
const GestureCase kGestures[] = {
    // Letting go keeps what the drag showed (a release formula with the
    // maximum instead of the span would jump to 6 here).
    {"ReleaseKeepsDraggedValue", 1, 10, 6, {{'p', 20}, {'m', 50}, {'r', 50}}, {5, 5}, 5},
    {"ClickReportsWithoutMove", 1, 10, 6, {{'p', 30}, {'r', 30}}, {3}, 3},
    {"ClickOnCurrentValueStillReports", 1, 10, 5, {{'p', 50}, {'r', 50}}, {5}, 5},
    {"RightEdgeGivesMaximum", 1, 10, 6, {{'p', 10}, {'m', 100}, {'r', 100}}, {10, 10}, 10},
    {"BeyondRightEdgeClamps", 1, 10, 6, {{'p', 90}, {'m', 250}, {'r', 250}}, {10, 10}, 10},
    {"LeftOfBarGivesMinimum", 1, 10, 6, {{'p', 5}, {'m', -30}, {'r', -30}}, {1, 1}, 1},
    {"MovesWithinOneValuePostOnce",
     1,
     10,
     6,
     {{'p', 50}, {'m', 50}, {'m', 52}, {'m', 55}, {'m', 56}, {'r', 56}},
     {5, 6, 6},
     6},
    {"LiftRangeStopsAtFive", 1, 5, 3, {{'p', 10}, {'m', 400}, {'r', 400}}, {5, 5}, 5},
    {"ZeroBasedRange", 0, 10, 0, {{'p', 0}, {'m', 50}, {'r', 98}}, {5, 9}, 9},
    // The bar's last pixel is its end: a click there reaches the maximum.
    {"TheLastPixelReachesTheMaximum", 1, 10, 6, {{'p', 99}, {'r', 99}}, {10}, 10},
    {"TheLastPixelOfAZeroBasedRange", 0, 5, 0, {{'p', 99}, {'r', 99}}, {5}, 5},
    {"RightButtonDoesNothing", 1, 10, 6, {{'R', 50}}, {}, 6},
    {"MoveWithoutPressDoesNothing", 1, 10, 6, {{'h', 50}, {'m', 80}}, {}, 6},
    {"FocusLossEndsTheDrag", 1, 10, 6, {{'p', 20}, {'m', 50}, {'f', 0}, {'m', 80}, {'r', 80}}, {5, 8}, 8},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GestureCase. Without it, failures would print the parameter as raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DMarkerGestureTest : public DMarkerTest, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P(DMarkerGestureTest, PostsAndValue)
{
    const GestureCase& c = GetParam();
    marker->SetRange(c.minimum, c.maximum);
    marker->SetValue(c.start);
    ASSERT_EQ(marker->GetValue(), c.start);
    // Throws away anything posted during setup, so the list below starts with the first step.
    owner.Take();

    for (const Step& s : c.steps) {
        switch (s.kind) {
        case 'p':
            Press(s.x);
            break;
        case 'm':
            Move(s.x);
            break;
        case 'r':
            Release(s.x);
            break;
        case 'h':
            // Unlike 'm', this move reports no held button, as when the mouse merely passes over
            // the slider.
            Mouse(QEvent::MouseMove, s.x, Qt::NoButton, Qt::NoButton);
            break;
        case 'R':
            Mouse(QEvent::MouseButtonPress, s.x, Qt::RightButton, Qt::RightButton);
            Mouse(QEvent::MouseMove, s.x + 20, Qt::NoButton, Qt::RightButton);
            Mouse(QEvent::MouseButtonRelease, s.x + 20, Qt::RightButton, Qt::NoButton);
            break;
        case 'f': {
            QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(marker, &focusOut);
            EXPECT_FALSE(marker->IsDragging());
            break;
        }
        }
    }

    std::vector<int> values;
    for (const Owner::Post& p : owner.Take()) {
        values.push_back(static_cast<int>(p.value));
        EXPECT_EQ(p.id, kId);
    }
    EXPECT_EQ(values, c.posts);
    EXPECT_EQ(marker->GetValue(), c.value);
    EXPECT_FALSE(marker->IsDragging());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Gestures, DMarkerGestureTest, ::testing::ValuesIn(kGestures),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DMarkerTest, SetValueOutsideRangeBecomesMinimumAndPostsNothing)
{
    struct Row
    {
        int minimum, maximum, value, stored;
    };
    // A value outside the range is not clamped to the nearer end: 7 in 1 to 5 is stored as 1, not
    // 5.
    const Row rows[] = {{1, 5, 0, 1}, {1, 5, 7, 1},   {1, 5, 5, 5},
                        {1, 5, 3, 3}, {1, 10, 11, 1}, {1, 10, 10, 10}};
    for (const Row& r : rows) {
        marker->SetRange(r.minimum, r.maximum);
        marker->SetValue(r.value);
        EXPECT_EQ(marker->GetValue(), r.stored) << r.minimum << "..." << r.maximum << " set " << r.value;
    }
    EXPECT_TRUE(owner.Take().empty());
}

TEST_F(DMarkerTest, DrawsFilledPartUpToValue)
{
    struct Row
    {
        int minimum, maximum, value, fill;
    };
    // The fill is value * 100 / maximum, without subtracting the minimum: 3 of 5 fills 60 pixels,
    // and the lowest value of 1 to 10 still shows 10.
    const Row rows[] = {{1, 10, 10, 100}, {1, 10, 1, 10}, {1, 10, 5, 50}, {1, 5, 3, 60}, {0, 10, 0, 0}};
    for (const Row& r : rows) {
        marker->SetRange(r.minimum, r.maximum);
        marker->SetValue(r.value);
        EXPECT_EQ(marker->FillWidth(), r.fill);
        const QImage shot = marker->grab().toImage();
        ASSERT_EQ(shot.size(), kRect.size());
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb expected = x < r.fill ? kFilled : kEmpty;
            // The first and last rows are enough to catch a picture cut at the wrong height, since
            // everything outside the slider's rectangle is red.
            for (int y : {0, shot.height() - 1})
                ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF)
                    << "value " << r.value << " of " << r.maximum << " at x " << x << " y " << y;
        }
    }
}

TEST_F(DMarkerTest, DragRepaintsWithTheNewValue)
{
    marker->SetRange(1, 10);
    marker->SetValue(1);
    // The grab happens before the release, so it shows what the drag itself draws. Value 1 fills
    // 10 pixels, while the move to 100 gives 10 and fills all 100, so pixel 99 tells them apart.
    Press(0);
    Move(100);
    const QImage shot = marker->grab().toImage();
    EXPECT_EQ(shot.pixel(99, 6) & 0xFFFFFF, kFilled & 0xFFFFFF);
    Release(100);
}

TEST(DMarkerFallback, WithoutPicturesDrawsFlatColoursAndSurvivesDegenerateInput)
{
    // This test has no fixture to create the application, so it must do so before the first
    // widget.
    test::EnsureGuiApplication();
    Owner owner;
    owner.resize(200, 40);
    auto* marker = new CDMarker;
    ASSERT_TRUE(marker->Create(kRect, &owner, 7));
    marker->SetBitmaps(0, 0, 200, 40, QPixmap(), QPixmap()); // missing pictures
    marker->SetRange(1, 10);
    marker->SetValue(5);
    const QImage shot = marker->grab().toImage();
    // Value 5 of 10 fills 50 of the 100 pixels, so x = 10 lies in the filled part and x = 90 in
    // the empty one.
    EXPECT_EQ(shot.pixel(10, 5), RgbFromColorRef(SkinPalette::kAccent));
    EXPECT_EQ(shot.pixel(90, 5), RgbFromColorRef(SkinPalette::kBlack));

    // A zero-width slider and a zero maximum must neither divide by zero nor
    // report a value outside the range.
    marker->setGeometry(40, 10, 0, 12);
    marker->SetRange(0, 0);
    marker->SetValue(0);
    EXPECT_EQ(marker->FillWidth(), 0);
    EXPECT_EQ(marker->ValueAt(50), 0);
    // Nothing is compared here; painting just has to get through a zero width and a zero maximum.
    marker->grab();
    marker->SetRange(3, 1); // inverted
    // With the ends the wrong way round, a position far to the right still gives the minimum. The
    // width is still zero at this point.
    EXPECT_EQ(marker->ValueAt(1000), 3);
}

} // namespace
} // namespace q5
