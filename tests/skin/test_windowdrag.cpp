#include "skin/windowdrag.h"

#include "support/guiapp.h"

#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace q5 {
namespace {

QMouseEvent Mouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held)
{
    return QMouseEvent(type, QPointF(0, 0), QPointF(global), QPointF(global), button, held, Qt::NoModifier);
}

// Offscreen there is no window manager to hand the move to, so the window
// follows the pointer itself: the grabbed point stays under the pointer, and
// nothing moves once the button is up or when another button grabbed it.
TEST(WindowDrag, TheWindowFollowsTheLeftButtonAndNothingElse)
{
    test::EnsureGuiApplication();
    struct Step
    {
        QEvent::Type type;
        QPoint global;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        bool taken;
        QPoint windowAt;
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"left drag, then a move after the release",
         {{QEvent::MouseButtonPress, {130, 140}, Qt::LeftButton, Qt::LeftButton, true, {100, 100}},
          {QEvent::MouseMove, {200, 250}, Qt::NoButton, Qt::LeftButton, true, {170, 210}},
          {QEvent::MouseMove, {90, 95}, Qt::NoButton, Qt::LeftButton, true, {60, 55}},
          {QEvent::MouseButtonRelease, {90, 95}, Qt::LeftButton, Qt::NoButton, false, {60, 55}},
          {QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::LeftButton, false, {60, 55}}}},
        {"the right button drags nothing",
         {{QEvent::MouseButtonPress, {130, 140}, Qt::RightButton, Qt::RightButton, false, {100, 100}},
          {QEvent::MouseMove, {200, 250}, Qt::NoButton, Qt::RightButton, false, {100, 100}}}},
        // The release went to another window (the pointer left during the
        // drag): a move without the button held does not carry the window.
        {"a lost release",
         {{QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton, Qt::LeftButton, true, {100, 100}},
          {QEvent::MouseMove, {400, 400}, Qt::NoButton, Qt::NoButton, false, {100, 100}}}},
        {"a release of another button keeps the drag",
         {{QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton, Qt::LeftButton, true, {100, 100}},
          {QEvent::MouseButtonRelease, {110, 110}, Qt::RightButton, Qt::LeftButton, false, {100, 100}},
          {QEvent::MouseMove, {120, 130}, Qt::NoButton, Qt::LeftButton, true, {110, 120}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.resize(200, 150);
        window.move(100, 100);
        window.show();
        WindowDrag drag(&window);
        for (const Step& step : c.steps) {
            const QMouseEvent event = Mouse(step.type, step.global, step.button, step.held);
            bool taken = false;
            if (step.type == QEvent::MouseButtonPress)
                taken = drag.Press(&event);
            else if (step.type == QEvent::MouseMove)
                taken = drag.Move(&event);
            else
                drag.Release(&event);
            EXPECT_EQ(taken, step.taken) << step.global.x() << "," << step.global.y();
            EXPECT_EQ(window.pos(), step.windowAt) << step.global.x() << "," << step.global.y();
        }
    }
}

} // namespace
} // namespace q5
