#include "devicelink/applyflow.h"

#include "dialogs/warningdlg.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"

#include <QPointer>
#include <QWidget>

namespace q5 {

ApplyFlow::ApplyFlow(SettingsRecord& working, SettingsRecord& baseline, bool& profileSwitched,
                     PointerSettingsWriter& pointerSettings, DataFolder dataFolder,
                     ProfileNameSource profileName)
    : m_working(working), m_baseline(baseline), m_profileSwitched(profileSwitched),
      m_pointerSettings(pointerSettings), m_dataFolder(std::move(dataFolder)),
      m_profileName(std::move(profileName))
{
}

bool ApplyFlow::ApplySettings(QWidget* owner)
{
    const int changes = CompareSettings(m_baseline, m_working);
    if (changes == 0 && !m_profileSwitched)
        return false;
    SaveAndSignal(owner);
    return true;
}

void ApplyFlow::SaveAndSignal(QWidget* owner)
{
    const QPointer<QWidget> focusTarget = owner;
    const QString name = m_profileName ? m_profileName() : QString();
    m_lastSaveWritten = SaveProfile(m_working, name, m_dataFolder, m_pointerSettings);
    if (!m_lastSaveWritten)
        qCWarning(lcDeviceLink) << "the profile" << name
                                << "could not be written; the changes stay marked as unsaved";

    // On the heap, for the same reason as the warning box: closing the owner
    // during the nested loop deletes its children.
    QPointer<CDlgLoading> loading = new CDlgLoading(owner);
    loading->exec();
    m_lastOutcome = loading ? loading->outcome() : CDlgLoading::Outcome::Pending;
    delete loading.data();

    // A file that was not written must not pass for saved: the next apply
    // and the close prompt still see the changes.
    if (m_lastSaveWritten) {
        m_baseline = m_working;
        m_profileSwitched = false;
    }

    // An apply that never reached the mouse must not look like one that did.
    if (m_lastOutcome != CDlgLoading::Outcome::Answered)
        CWarningDlg::Show(owner, CWarningDlg::kNotApplied, CWarningDlg::OneButton);

    if (focusTarget) {
        focusTarget->activateWindow();
        focusTarget->setFocus(Qt::OtherFocusReason);
    }
}

bool ApplyFlow::ConfirmCloseAndSave(QWidget* owner)
{
    if (CompareSettings(m_baseline, m_working) != 0 &&
        CWarningDlg::Show(owner, CWarningDlg::kUnsavedChanges, CWarningDlg::TwoButtons) == CWarningDlg::Ok)
        SaveAndSignal(owner);
    return true;
}

void ApplyFlow::ConfirmGroupSwitch(QWidget* owner)
{
    // Only the button assignments are asked about; from here on the
    // baseline's assignments equal the working ones whatever the answer.
    if (SyncButtonBlocks(m_baseline, m_working) == 0)
        return;
    if (CWarningDlg::Show(owner, CWarningDlg::kUnsavedChanges, CWarningDlg::TwoButtons) != CWarningDlg::Ok)
        return;
    // The whole record, whichever group is being left: the confirmed
    // assignments reach the profile and the mouse. An apply right after this
    // would find nothing left to save.
    SaveAndSignal(owner);
}

} // namespace q5
