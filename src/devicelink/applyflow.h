#pragma once

#include "devicelink/dlgloading.h"
#include "public/datafolder.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace q5 {

class PointerSettingsWriter;
struct SettingsRecord;

// Saving the working record and handing it to the device host, for the main
// window, which owns everything this works on and outlives it.
//
// Every save ends the same way: the profile file and the desktop's pointer
// settings are written, the loading window asks the device host to take the
// profile over, the baseline becomes the working record and the
// profile-switched flag is cleared. When the host could not be reached the
// save still counts, but the user is told (warning 17) that the mouse has not
// taken it over, and the next apply asks the host again even without new
// changes. When the profile cannot be written nothing is sent, the user is
// told (warning 19) and every change stays unsaved.
class ApplyFlow
{
public:
    // The current profile's name: the text of the main window's profile button.
    using ProfileNameSource = std::function<QString()>;

    ApplyFlow(SettingsRecord& working, SettingsRecord& baseline, bool& profileSwitched,
              PointerSettingsWriter& pointerSettings, DataFolder dataFolder, ProfileNameSource profileName);

    // Saves and signals when the records differ, another profile was chosen
    // since the last save, or the device host has not yet answered for the
    // saved settings; true when it tried. A change of a group's MappingName
    // alone does not count.
    bool ApplySettings(QWidget* owner);

    // Saves and signals unconditionally; `owner` gets the focus back. False
    // when the profile could not be written: nothing was sent.
    bool SaveAndSignal(QWidget* owner);
    // Warning 8 with its three outcomes: Yes saves (false when that failed),
    // No goes on without saving, and a question taken back stays: false.
    bool AskToSaveBeforeLeaving(QWidget* owner);

    // The close command's question: when there are unsaved changes, asks
    // (warning 8) and saves on Yes. True when the window may close: always,
    // unless the confirmed save failed and the changes would be lost.
    bool ConfirmCloseAndSave(QWidget* owner);

    // Before another profile is loaded over the working record: when there
    // are unsaved changes, asks (warning 8); Yes saves them to the current
    // profile first, No lets them go. False when the current profile must
    // stay: the question was taken back or the save failed.
    bool ConfirmProfileLeave(QWidget* owner);

    // The working record differs from the saved one (MappingName aside):
    // loading another profile now would lose the difference.
    bool HasUnsavedChanges() const;

    // Run before another group is made current: when button assignments are
    // unsaved, asks (warning 8) and on Yes saves the whole record (for
    // whichever group is being left). On No the changes stay in the working
    // record but are no longer seen as unsaved by the next apply; a save that
    // failed leaves them unsaved.
    void ConfirmGroupSwitch(QWidget* owner);

    // How the loading window of the last save closed; none before the first
    // and when the last save wrote nothing.
    std::optional<CDlgLoading::Outcome> lastOutcome() const { return m_lastOutcome; }
    // Whether the profile file of the last save was written.
    bool lastSaveWritten() const { return m_lastSaveWritten; }
    // The saved settings have not reached the mouse yet: the last handover
    // ended without the device host's answer.
    bool hostBehind() const { return m_hostBehind; }

private:
    SettingsRecord& m_working;
    SettingsRecord& m_baseline;
    bool& m_profileSwitched;
    PointerSettingsWriter& m_pointerSettings;
    DataFolder m_dataFolder;
    ProfileNameSource m_profileName;
    std::optional<CDlgLoading::Outcome> m_lastOutcome;
    bool m_lastSaveWritten = false;
    bool m_hostBehind = false;
};

} // namespace q5
