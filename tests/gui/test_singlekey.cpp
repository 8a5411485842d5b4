// The single-key dialog offscreen, built from the generated default skin: its
// look, the key name it is told, how it ends, and the main window's capture
// driving it through the hook's report message.
#include "keycapture/singlekey.h"

#include "gui/guitest.h"
#include "keycapture/keycapture.h"
#include "platform/platformtest.h"
#include "skin/bitmapbtn.h"
#include "skin/imageprocess.h"
#include "skin/skinwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace q5;
using platform::LParam;
using platform::PostWindowMessage;
using platform::WindowMessageEvent;
using platform::WParam;

namespace {

CBitmapBtn* Control(QWidget& dialog, int number)
{
    return dialog.findChild<CBitmapBtn*>(QStringLiteral("BUTTONPOS_%1").arg(number));
}

void SendKey(QObject* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

using CaptureOwner = test::KeyCaptureOwner;

// Counts the key names a dialog is told.
class ShowCounter : public QObject
{
public:
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == WindowMessageEvent::EventType() &&
            static_cast<WindowMessageEvent*>(e)->message() == WM_SINGLEKEY_SHOW)
            ++shown;
        return false;
    }
};

class SingleKeyTest : public test::ScopedBuiltSkinTest
{
protected:
    // Nothing here should use the runtime folder; if Qt does, not the real one.
    q5::test::ScopedRuntimeDir m_runtime;

    // Runs the dialog modally; `during` runs inside its loop with the dialog
    // that Find() sees. A dialog `during` leaves open is cancelled, and the
    // test fails.
    int RunWith(const std::function<void(CSingleKey&)>& during, bool keysCanBeCaptured = true)
    {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSingleKey*>(CSingleKey::Find());
            if (!dialog) {
                ADD_FAILURE() << "no running dialog found by its title";
                return;
            }
            during(*dialog);
            if (CSingleKey::Find()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->done(99);
            }
        });
        return CSingleKey::Run(keysCanBeCaptured);
    }
};

TEST_F(SingleKeyTest, IsBuiltFromItsSkinAtTheScreenCorner)
{
    CSingleKey dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CSingleKeyDlg"));
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.pos(), QPoint(0, 0));
    EXPECT_EQ(dialog.size(), QSize(300, 150));
    EXPECT_FALSE(dialog.mask().isEmpty());
    EXPECT_NE(dialog.mask(), QRegion(dialog.rect())) << "the mask should shape the window";

    struct Expected
    {
        int number;
        QRect rect;
        QString caption;
        int alignment;
    };
    const Expected controls[] = {
        {1, QRect(138, 110, 72, 26), QStringLiteral("OK"), 0},
        {2, QRect(216, 110, 72, 26), QStringLiteral("Cancel"), 0},
        {3, QRect(40, 50, 220, 48), QString(), 0},
        {4, QRect(12, 7, 276, 28), QStringLiteral("Press a key, then OK. Enter assigns Enter."), 1},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.number);
        CBitmapBtn* control = Control(dialog, e.number);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), e.rect);
        EXPECT_EQ(control->GetCaption(), e.caption);
        EXPECT_EQ(control->TextAlign(), e.alignment);
        EXPECT_TRUE(control->toolTip().isEmpty());
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(dialog.KeyName().isEmpty());

    // The background is the Main picture.
    const QImage main = LoadImageFile(QStringLiteral(Q5_BIN_DIR "/skins/singlekey_normal.bmp"));
    ASSERT_FALSE(main.isNull());
    const QImage shown = dialog.grab().toImage();
    for (const QPoint p : {QPoint(150, 42), QPoint(20, 120), QPoint(270, 70)})
        EXPECT_EQ(shown.pixel(p), main.pixel(p)) << p.x() << "," << p.y();
}

TEST_F(SingleKeyTest, ShowsTheNameOfTheKeyNumberItIsTold)
{
    CSingleKey dialog;
    dialog.show();
    EXPECT_EQ(CSingleKey::Find(), &dialog);
    CBitmapBtn* display = Control(dialog, 3);
    const QImage empty = display->grab().toImage();

    struct Case
    {
        WParam keyNumber;
        QString name;
    };
    const Case cases[] = {
        {0x14, QStringLiteral("A")},
        {0x174, QStringLiteral("Num Enter")}, // only the low 8 bits count
        {0xF1, QStringLiteral("Right Button")},
        {0x1D, QString()}, // a key number without a name empties the display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyNumber);
        PostWindowMessage(&dialog, WM_SINGLEKEY_SHOW, c.keyNumber, 0);
        ASSERT_TRUE(q5::test::WaitFor([&] { return dialog.KeyName() == c.name; }));
        EXPECT_EQ(display->GetCaption(), c.name);
        EXPECT_EQ(display->TextAlign(), 0);
        const QImage drawn = display->grab().toImage();
        if (c.name.isEmpty()) {
            EXPECT_EQ(drawn, empty);
            continue;
        }
        EXPECT_NE(drawn, empty) << "the name should be drawn";
        // The name (none of these has a descender) sits on the box's middle.
        int top = drawn.height(), bottom = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != empty.pixel(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top);
        EXPECT_NEAR((top + bottom + 1) / 2.0, drawn.height() / 2.0, 2.5) << top << ".." << bottom;
    }

    dialog.hide();
    EXPECT_EQ(CSingleKey::Find(), nullptr) << "an ended dialog is not found";
}

TEST_F(SingleKeyTest, WithoutAKeyHookItSaysNoKeyCanBeCaptured)
{
    CSingleKey dialog(false);
    EXPECT_FALSE(dialog.keysCanBeCaptured());
    EXPECT_EQ(dialog.PromptText(), QStringLiteral("No keys can be captured"));
    EXPECT_FALSE(Control(dialog, 1)->isEnabled()) << "nothing to accept";
    EXPECT_TRUE(Control(dialog, 2)->isEnabled());

    // Escape cancels when no key can be captured.
    EXPECT_EQ(RunWith([](CSingleKey& running) { SendKey(&running, Qt::Key_Escape); }, false),
              CSingleKey::Cancel);
    // Enter cannot accept a key that never came; it ends like Cancel.
    const int result = RunWith(
        [](CSingleKey& running) {
            EXPECT_FALSE(running.keysCanBeCaptured());
            SendKey(&running, Qt::Key_Return);
        },
        false);
    EXPECT_EQ(result, CSingleKey::Cancel);

    CSingleKey usual;
    // The hint says how to confirm, and fits its line.
    EXPECT_EQ(usual.PromptText(), QStringLiteral("Press a key, then OK. Enter assigns Enter."));
    CBitmapBtn* prompt = Control(usual, 4);
    EXPECT_LE(QFontMetrics(prompt->CaptionFont()).horizontalAdvance(prompt->GetCaption()), prompt->width());
    EXPECT_TRUE(Control(usual, 1)->isEnabled());
}

TEST_F(SingleKeyTest, EndsWithOkOrCancel)
{
    struct Case
    {
        const char* how;
        std::function<void(CSingleKey&)> action;
        int result;
    };
    const Case cases[] = {
        {"OK button", [](CSingleKey& d) { Control(d, 1)->click(); }, CSingleKey::Ok},
        {"Cancel button", [](CSingleKey& d) { Control(d, 2)->click(); }, CSingleKey::Cancel},
        {"Enter", [](CSingleKey& d) { SendKey(&d, Qt::Key_Return); }, CSingleKey::Ok},
        {"keypad Enter", [](CSingleKey& d) { SendKey(&d, Qt::Key_Enter, Qt::KeypadModifier); },
         CSingleKey::Ok},
        // Escape is a key one may assign: it ends nothing, and OK takes it.
        {"Escape, then OK",
         [](CSingleKey& d) {
             SendKey(&d, Qt::Key_Escape);
             EXPECT_NE(CSingleKey::Find(), nullptr) << "Escape ended the dialog";
             Control(d, 1)->click();
         },
         CSingleKey::Ok},
        {"Enter at a button", [](CSingleKey& d) { SendKey(Control(d, 2), Qt::Key_Return); }, CSingleKey::Ok},
        {"Escape at a button, then Cancel",
         [](CSingleKey& d) {
             SendKey(Control(d, 1), Qt::Key_Escape);
             EXPECT_NE(CSingleKey::Find(), nullptr) << "Escape ended the dialog";
             Control(d, 2)->click();
         },
         CSingleKey::Cancel},
        {"closed by the window system", [](CSingleKey& d) { d.close(); }, CSingleKey::Cancel},
        {"other keys, then Cancel",
         [](CSingleKey& d) {
             for (int key : {Qt::Key_Space, Qt::Key_A, Qt::Key_Tab, Qt::Key_Left})
                 SendKey(&d, key);
             EXPECT_NE(CSingleKey::Find(), nullptr) << "another key ended the dialog";
             // The clicks on the two display-only controls do nothing either.
             Control(d, 3)->click();
             Control(d, 4)->click();
             EXPECT_NE(CSingleKey::Find(), nullptr);
             Control(d, 2)->click();
         },
         CSingleKey::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(RunWith(c.action), c.result);
        EXPECT_EQ(CSingleKey::Find(), nullptr);
    }
}

TEST_F(SingleKeyTest, EnterHandsAQueuedHookReportToTheCaptureBeforeEnding)
{
    // The hook's report of the Enter press is already queued when Qt's key
    // event ends the dialog; the captured key must be Enter.
    CaptureOwner owner;
    owner.capture.Reset();
    const int result = RunWith([&](CSingleKey& dialog) {
        PostWindowMessage(&owner, WM_KEYHOOK_REPORT, 0x0D, 0);
        SendKey(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(result, CSingleKey::Ok);
    EXPECT_EQ(owner.reportsHandled, 1);
    EXPECT_EQ(owner.capture.capturedName(), QStringLiteral("Enter"));
    EXPECT_EQ(owner.capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x28));
}

TEST_F(SingleKeyTest, TheCaptureFindsTheRunningDialogAndTellsItEachNewKey)
{
    CaptureOwner owner;
    owner.capture.Reset();
    ShowCounter counter;
    ScriptedSingleKey script([&](CSingleKey& dialog) {
        dialog.installEventFilter(&counter);
        // Press A, a repeat of the held key, release A.
        for (LParam flags : {LParam(0), LParam(0), kKeyReportReleased})
            PostWindowMessage(&owner, WM_KEYHOOK_REPORT, 0x41, flags);
        EXPECT_TRUE(q5::test::WaitFor([&] { return owner.reportsHandled == 3 && counter.shown == 2; }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(counter.shown, 2) << "the repeat should not be shown again";
        EXPECT_EQ(dialog.KeyName(), QStringLiteral("A"));
        return int(CSingleKey::Ok);
    });
    EXPECT_EQ(CSingleKey::Run(), CSingleKey::Ok);
    EXPECT_EQ(script.runs(), 1);
    EXPECT_EQ(CSingleKey::Find(), nullptr);
    EXPECT_EQ(owner.capture.HidUsageOfCapture(), std::optional<std::uint8_t>(0x04));

    // After the run no dialog is found: a late report changes nothing.
    PostWindowMessage(&owner, WM_KEYHOOK_REPORT, 0x42, 0);
    ASSERT_TRUE(q5::test::WaitFor([&] { return owner.reportsHandled == 4; }));
    EXPECT_EQ(owner.capture.capturedName(), QStringLiteral("A"));
}

TEST_F(SingleKeyTest, IsDraggedByItsBackground)
{
    CSingleKey dialog;
    dialog.show();
    ASSERT_EQ(dialog.pos(), QPoint(0, 0));
    SendMouse(&dialog, QEvent::MouseButtonPress, QPoint(10, 120), Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseMove, QPoint(40, 130), Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseMove, QPoint(60, 150), Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(60, 150), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(50, 30));
    // Moving without the button held no longer drags.
    SendMouse(&dialog, QEvent::MouseMove, QPoint(200, 200), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), QPoint(50, 30));
}

TEST_F(SingleKeyTest, WorksWithoutItsSkin)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    SetSkinProgramFolder(empty.path());
    q5::test::LogCapture log;
    const int result = RunWith([](CSingleKey& dialog) {
        PostWindowMessage(&dialog, WM_SINGLEKEY_SHOW, 0x14, 0);
        EXPECT_TRUE(q5::test::WaitFor([&] { return dialog.KeyName() == QStringLiteral("A"); }));
        // Escape is a key to capture now; the window system's close cancels.
        dialog.close();
    });
    EXPECT_EQ(result, CSingleKey::Cancel);
    EXPECT_GT(log.Count("q5.skin", QStringLiteral("skin_singleKey.ini")), 0);
}

} // namespace
