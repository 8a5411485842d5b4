#pragma once

#include "dialogs/editmenu.h"
#include "platform/busaddresses.h"
#include "platform/windowmessage.h"
#include "platform/windowtimer.h"
#include "public/profilestore.h"
#include "skin/skinwindow.h"

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <utility>

namespace q5 {

class CBitmapBtn;
class CListBoxEx;

namespace platform {
class FileDialogs;
}

// Posted by the profile menu to its owner once a profile has been made
// current (chosen, created or imported): wParam its list index, lParam 0.
// The owner loads the current profile the management file names.
inline constexpr std::uint32_t WM_PROFILE_SELECTED = platform::bus::kProfileSelected;

// The drop-down under the main window's profile button: the stored profiles
// by name, "New", "Import" and "Programs…" buttons, and on a right click the edit menu to
// rename, delete or save a copy of a profile.
//
// A click on a profile makes it current and tells the owner; the menu itself
// stays until its owner deletes it.
class CProfileMenu : public CSkinWindow
{
    Q_OBJECT

public:
    // Control of the list, as the owner-side notifications name it.
    static constexpr int kListId = 4113;
    static constexpr platform::WindowTimers::TimerId kFocusTimer = 1;
    static constexpr int kFocusDelayMs = 200;
    // The context menu's entries.
    enum ContextCommand
    {
        kRename = 0,
        kDelete = 1,
        kSaveAs = 2,
    };

    // `names` is the program-wide profile-name list; the menu keeps it and
    // profile_manage.ini in step. `owner` receives WM_PROFILE_SELECTED.
    CProfileMenu(QWidget* owner, QStringList& names, const DataFolders& folders,
                 platform::FileDialogs& fileDialogs);
    ~CProfileMenu() override;

    // Asked before another profile is made current (chosen, created or
    // imported): false keeps the current one, so that the owner can ask about
    // changes it has not applied yet.
    void SetLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }

    // Screen position of the top-left corner; before Create().
    void SetPosition(int x, int y) { m_position = QPoint(x, y); }
    // Builds the window from its skin at the position, fills the list and
    // shows it. It takes the keyboard focus kFocusDelayMs later.
    void Create();

    // Empties the list and shows every name of the profile-name list.
    void RefreshList();

    CListBoxEx* List() const { return m_list; }
    CBitmapBtn* NewButton() const { return m_new; }
    CBitmapBtn* ImportButton() const { return m_import; }
    CBitmapBtn* ProgramsButton() const { return m_programs; }
    CEditMenuDialog* ContextMenu() const { return m_contextMenu; }
    int rightClickedIndex() const { return m_rightClicked; }
    ProfileStore& Store() { return m_store; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CloseContextMenu();
    void OnNewProfile();
    void OnImportProfile();
    void OnPrograms();
    void OnListSelection();
    void MakeCurrent(int index);
    void StartRename();
    void DeleteProfile();
    void SaveProfileCopy();
    // Shows the warning an outcome calls for; true when it was Done.
    bool Report(ProfileStore::Outcome outcome);
    // A rename the list committed and this menu has not yet carried out.
    bool RenamePending() const;
    void CarryOutRename();
    bool MayLeaveCurrent();

    // Window messages.
    void OnListRightClick(platform::WParam index, platform::LParam);
    void OnContextCommand(platform::WParam command, platform::LParam);
    void OnRenameCommitted(platform::WParam, platform::LParam);

    QWidget* m_owner;
    std::function<bool()> m_leaveCheck;
    ProfileStore m_store;
    platform::FileDialogs& m_fileDialogs;
    platform::WindowTimers m_timers;
    QPoint m_position;

    CListBoxEx* m_list = nullptr;
    CBitmapBtn* m_new = nullptr;
    CBitmapBtn* m_import = nullptr;
    CBitmapBtn* m_programs = nullptr;
    QPointer<CEditMenuDialog> m_contextMenu;
    int m_rightClicked = -1;
    // The entry whose rename editor this menu opened, until it is carried out.
    int m_renameIndex = -1;
    // Whether the last press on the list already chose its entry.
    bool m_pressChose = true;
};

} // namespace q5
