#include "devicelink/applyflow.h"

#include "dialogs/warningdlg.h"
#include "dialogs/warningof.h"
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
    // Compared on a copy: the comparison brings the baseline's button
    // assignments in line with the working ones, and they must count as
    // unsaved until a save has really written them.
    SettingsRecord compared = m_baseline;
    const int changes = CompareSettings(compared, m_working);
    // Warning 17 asks the user to press Apply again once the mouse is back;
    // that press must reach the host even though nothing was edited since.
    if (changes == 0 && !m_profileSwitched && !m_hostBehind)
        return false;
    SaveAndSignal(owner);
    return true;
}

bool ApplyFlow::SaveAndSignal(QWidget* owner)
{
    // The owner may go while the loading window's nested loop runs (a close
    // from outside, the end of the program); whatever comes after the loop
    // looks it up through this guard.
    const QPointer<QWidget> guardedOwner = owner;
    const bool hadOwner = owner != nullptr;
    const QString name = m_profileName ? m_profileName() : QString();
    const ProfileSaveResult saved = SaveProfile(m_working, name, m_dataFolder, m_pointerSettings);
    m_lastSaveWritten = saved == ProfileSaveResult::Saved;
    if (const std::optional<Warning> warning = WarningOf(saved)) {
        // The host would take over a file that does not hold these settings:
        // it is not asked, and nothing passes for saved.
        qCWarning(lcDeviceLink).noquote()
            << (saved == ProfileSaveResult::NotWritten
                    ? QStringLiteral("the profile file %1 could not be written")
                          .arg(*m_dataFolder.profilePath(name))
                    : QStringLiteral("the profile name \"%1\" cannot be a file name").arg(name))
            << "; nothing was sent to the device host and the changes stay unsaved";
        m_lastOutcome.reset();
        CWarningDlg::Show(owner, *warning, CWarningDlg::OneButton);
        if (guardedOwner) {
            guardedOwner->activateWindow();
            guardedOwner->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

    // On the heap, for the same reason as the warning box: closing the owner
    // during the nested loop deletes its children.
    QPointer<CDlgLoading> loading = new CDlgLoading(owner);
    loading->exec();
    m_lastOutcome = loading ? loading->outcome() : CDlgLoading::Outcome::Pending;
    delete loading.data();

    m_baseline = m_working;
    m_profileSwitched = false;
    m_hostBehind = m_lastOutcome != CDlgLoading::Outcome::Answered;

    if (hadOwner && !guardedOwner) {
        qCInfo(lcDeviceLink) << "the window that applied the settings closed while the device host was asked";
        return true;
    }
    // An apply that never reached the mouse must not look like one that did.
    if (m_hostBehind)
        CWarningDlg::Show(guardedOwner, Warning::NotApplied, CWarningDlg::OneButton);

    if (guardedOwner) {
        guardedOwner->activateWindow();
        guardedOwner->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

bool ApplyFlow::HasUnsavedChanges() const
{
    SettingsRecord compared = m_baseline;
    return CompareSettings(compared, m_working) != 0;
}

bool ApplyFlow::ConfirmCloseAndSave(QWidget* owner)
{
    SettingsRecord compared = m_baseline;
    if (CompareSettings(compared, m_working) == 0)
        return true;
    return AskToSaveBeforeLeaving(owner);
}

bool ApplyFlow::ConfirmProfileLeave(QWidget* owner)
{
    if (!HasUnsavedChanges())
        return true;
    return AskToSaveBeforeLeaving(owner);
}

bool ApplyFlow::AskToSaveBeforeLeaving(QWidget* owner)
{
    const int answer = CWarningDlg::Ask(owner, Warning::UnsavedChanges, CWarningDlg::TwoButtons);
    // Escape or a closed box takes the question back: the changes stay.
    if (answer == CWarningDlg::Dismissed)
        return false;
    if (answer != CWarningDlg::Ok)
        return true;
    // A save that failed has told the user; going on now would lose what
    // they just asked to keep.
    return SaveAndSignal(owner);
}

void ApplyFlow::ConfirmGroupSwitch(QWidget* owner)
{
    // Only the button assignments are asked about.
    SettingsRecord compared = m_baseline;
    if (SyncButtonBlocks(compared, m_working) == 0)
        return;
    if (CWarningDlg::Show(owner, Warning::UnsavedChanges, CWarningDlg::TwoButtons) != CWarningDlg::Ok) {
        // Declined: the assignments stay in the working record but are no
        // longer asked about.
        SyncButtonBlocks(m_baseline, m_working);
        return;
    }
    // The whole record, whichever group is being left: the confirmed
    // assignments reach the profile and the mouse. An apply right after this
    // would find nothing left to save; after a failed save everything still
    // counts as unsaved.
    SaveAndSignal(owner);
}

} // namespace q5
