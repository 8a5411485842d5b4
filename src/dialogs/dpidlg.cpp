#include "dialogs/dpidlg.h"

#include "skin/bitmapbtn.h"

#include <QKeyEvent>

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");

// The caption starts at the button's left edge, vertically centred: the
// rows' own look (the level meter) lives on the right.
constexpr int kCaptionAlignAtIndent = 3;

} // namespace

CDPIDlg::CDPIDlg(QWidget* parent) : CSkinWindow(QStringLiteral("skin_DPI"), parent)
{
    setObjectName(QStringLiteral("CDPIDlg"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());

    // No shape and no disabled look: Main, Over and Down only.
    LoadSkin(QStringLiteral("Screen"), false);
    for (int k = 1; k <= int(kCodes.size()); ++k) {
        // A skin without record k gives a button of size 0 x 0, which no
        // click can reach.
        CBitmapBtn* button = AddButton(kPositions, k);
        button->SetCaption(Position(kPositions, k).text, 0, kCaptionAlignAtIndent);
        connect(button, &CBitmapBtn::clicked, this, [this, k] { Choose(k); });
        m_buttons[std::size_t(k - 1)] = button;
    }
    FinishSkin();
}

void CDPIDlg::SetPosition(int x, int y)
{
    m_position = QPoint(x, y);
    move(m_position);
}

CBitmapBtn* CDPIDlg::Button(int k) const
{
    if (k < 1 || k > int(m_buttons.size()))
        return nullptr;
    return m_buttons[std::size_t(k - 1)];
}

void CDPIDlg::Choose(int k)
{
    m_resultCode = kCodes[std::size_t(k - 1)];
    done(Accepted);
}

void CDPIDlg::keyPressEvent(QKeyEvent* event)
{
    // A stage's resolution is chosen with a click; Escape must not throw the
    // pop-up away under the pointer.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CSkinWindow::keyPressEvent(event);
}

} // namespace q5
