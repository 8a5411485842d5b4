#include "dialogs/editmenu.h"

#include "platform/windowmessage.h"
#include "skin/bitmapbtn.h"

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");

constexpr int kCaptionAlignLeft = 1;

QString TextSection(int mode)
{
    return QStringLiteral("STRING_MENUEDIT_DIALOG_%1").arg(mode);
}

} // namespace

// A Qt::Popup closes itself on a press outside its rectangle, wherever on the
// screen it lands, which is what a context menu does; the owner only sees the
// menu disappear.
CEditMenuDialog::CEditMenuDialog(QWidget* owner)
    : CSkinWindow(QStringLiteral("skin_editMenu"), owner, Qt::Popup), m_owner(owner)
{
    setObjectName(QStringLiteral("CEditMenuDialog"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());
}

void CEditMenuDialog::Create()
{
    if (!m_entries[0])
        Build();
    const QString texts = TextSection(m_mode);
    for (int k = 0; k < kEntries; ++k) {
        const QString text = String(texts, k + 1);
        // Left-aligned, as menu entries read.
        m_entries[std::size_t(k)]->SetCaption(text, 0, kCaptionAlignLeft);
        m_entries[std::size_t(k)]->SetTooltipText(text, true);
    }
    move(m_position);
    show();
}

void CEditMenuDialog::Build()
{
    // Rectangular: the menu has no mask.
    LoadSkin(QStringLiteral("Screen"), false);
    for (int k = 0; k < kEntries; ++k) {
        CBitmapBtn* entry = AddButton(kPositions, k + 1);
        connect(entry, &CBitmapBtn::clicked, this, [this, k] { Choose(k); });
        m_entries[std::size_t(k)] = entry;
    }
    FinishSkin();
}

CBitmapBtn* CEditMenuDialog::Entry(int k) const
{
    if (k < 0 || k >= kEntries)
        return nullptr;
    return m_entries[std::size_t(k)];
}

void CEditMenuDialog::Choose(int k)
{
    if (m_owner)
        platform::PostWindowMessage(m_owner, WM_EDITMENU_CHOICE, platform::WParam(k),
                                    platform::LParam(m_mode));
    done(Accepted);
}

} // namespace q5
