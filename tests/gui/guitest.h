#pragma once

// What the tests of the program's windows share: a fixture for windows built
// from the generated skin set, a watch on the windows that get shown and the
// main window's part in a key capture.

#include "dialogs/warningdlg.h"
#include "keycapture/keycapture.h"
#include "platform/platformtest.h"
#include "public/warning.h"
#include "skin/skinwindow.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace q5 {

// Failures name the message by its number, as the string table does.
inline void PrintTo(Warning warning, std::ostream* os)
{
    *os << "warning " << MessageNumber(warning);
}

inline void PrintTo(const ScriptedWarnings::Request& request, std::ostream* os)
{
    *os << "{warning " << MessageNumber(request.message) << ", kind " << request.kind << ", \""
        << request.argument.toStdString() << "\"}";
}

} // namespace q5

namespace q5::test {

// Makes the application and points the skin folder at the skin set that the
// build writes into the program folder.
inline void UseBuiltSkins()
{
    EnsureGuiApplication();
    SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
}

// Windows built from the generated skin set, set up once per suite.
class BuiltSkinTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { UseBuiltSkins(); }
};

// The same set up before each test and cleared after it, so that a test may
// point the skin folder elsewhere without touching the next one.
class ScopedBuiltSkinTest : public testing::Test
{
protected:
    void SetUp() override { UseBuiltSkins(); }
    void TearDown() override { SetSkinProgramFolder(QString()); }
};

// What ExecAndAct returns when the action left the dialog open.
inline constexpr int kLeftOpen = -1;

// Runs `dialog` modally, applies `act` to it once its loop runs, and returns
// exec()'s result; a dialog the action did not end is ended with kLeftOpen,
// so the test goes on.
template <class Dialog>
int ExecAndAct(Dialog& dialog, const std::type_identity_t<std::function<void(Dialog&)>>& act)
{
    bool acted = false;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog) << "the dialog runs modally";
        acted = true;
        act(dialog);
        if (dialog.isVisible())
            dialog.done(kLeftOpen);
    });
    const int result = dialog.exec();
    EXPECT_TRUE(acted);
    return result;
}

// Counts the windows of type `Window` that were shown, whoever showed them.
template <class Window> class WindowShowWatch : public QObject
{
public:
    WindowShowWatch() { qApp->installEventFilter(this); }
    ~WindowShowWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<Window*>(watched))
            ++shown;
        return false;
    }
};

// Stands in for the main window in a key capture: records every window
// message it gets and hands the hook's key reports among them to its capture.
class KeyCaptureOwner : public MessageRecorder
{
public:
    KeyCaptureOwner()
    {
        onMessage = [this](const ReceivedMessage& m) {
            if (m.message != WM_KEYHOOK_REPORT)
                return;
            capture.HandleKeyReport(m.wParam, m.lParam);
            ++reportsHandled;
        };
    }

    KeyCapture capture;
    int reportsHandled = 0;
};

} // namespace q5::test
