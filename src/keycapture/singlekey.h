#pragma once

#include "platform/scriptedrun.h"
#include "platform/windowmessage.h"
#include "skin/skinwindow.h"
#include "skin/windowdrag.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace q5 {

class CBitmapBtn;

// Posted by the window that owns the key capture to the running dialog:
// wParam the key number whose name to show (low 8 bits), lParam 0.
inline constexpr std::uint32_t WM_SINGLEKEY_SHOW = 9538;

// The small modal window that waits for one key. It reads no keyboard state
// of its own for the key: the owner of the key hook translates the hook's
// reports and tells it, by WM_SINGLEKEY_SHOW, which key to show. Enter or OK
// accepts, Cancel abandons; Escape is captured like any other key.
class CSingleKey : public CSkinWindow
{
    Q_OBJECT

public:
    enum Result
    {
        Ok = 1,
        Cancel = 2
    };

    // The title under which key-capture owners find the dialog while it runs.
    static QString Title() { return QStringLiteral("CSingleKeyDlg"); }

    // No owner, as designed: the dialog belongs to no window and opens at the
    // screen's top-left corner. Without a key hook no key can reach it: it
    // says so, and only Cancel ends it.
    explicit CSingleKey(bool keysCanBeCaptured = true);

    // Runs a dialog modally and returns Ok or Cancel (closing it any other way
    // counts as Cancel). While a ScriptedSingleKey lives, the dialog is shown
    // without a modal loop and the script answers instead.
    static int Run(bool keysCanBeCaptured = true);

    // The running dialog (shown, titled Title()), or null.
    static QWidget* Find();

    // What the key display shows; empty until a key is reported.
    QString KeyName() const;
    // The line above the key display: what the user is asked to do, or that
    // no keys can be captured.
    QString PromptText() const;
    bool keysCanBeCaptured() const { return m_keysCanBeCaptured; }

public slots:
    void accept() override { done(Ok); }
    void reject() override { done(Cancel); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnShowKey(platform::WParam keyNumber, platform::LParam);
    bool HandleKey(QEvent* event);

    CBitmapBtn* m_ok = nullptr;
    CBitmapBtn* m_cancel = nullptr;
    CBitmapBtn* m_keyName = nullptr;
    CBitmapBtn* m_prompt = nullptr;
    bool m_keysCanBeCaptured = true;

    WindowDrag m_drag{this};
};

// For tests of windows that capture a key: CSingleKey::Run answers with
// the script (Ok or Cancel) instead of a modal loop.
using ScriptedSingleKey = platform::ScriptedRun<CSingleKey>;

} // namespace q5
