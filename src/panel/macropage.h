#pragma once

#include "macros/macromodel.h"
#include "panel/panelservices.h"
#include "platform/windowmessage.h"
#include "skin/skinwindow.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace q5 {

class CBitmapBtn;
class CEditMenuDialog;
class CListBoxEx;

// The settings panel's macro page: the list of the user's macros, New and
// Import, and the edit menu of an entry (edit, rename in place, delete). A
// press on a macro hands it to the main window, which gives it to the mouse
// button waiting for one. The page holds the program's macro buffer, which
// the macro editor edits.
class MacroPage : public QObject
{
    Q_OBJECT

public:
    // "MACRO_BUTTON_INFO" keys.
    static constexpr int kNewButton = 1;
    static constexpr int kImportButton = 2;
    static constexpr int kList = 3;
    static constexpr int kListId = 0x1011;
    // The edit menu's mode and entries for the macro list.
    static constexpr int kEditMenuMode = 2;
    static constexpr int kMenuEdit = 0;
    static constexpr int kMenuRename = 1;
    static constexpr int kMenuDelete = 2;

    // `owner` receives the macro picks, and WM_MACRO_BUTTONS_CHANGED when
    // buttons of the working record took on a macro's edit, rename or delete.
    MacroPage(CSkinWindow& panel, const PanelServices& services, QWidget* owner);

    void Build(const SkinPictures& pictures);
    // Sets the list's colours and reports, once the panel is initialised.
    void InitList();
    const std::vector<QWidget*>& Controls() const { return m_all; }

    // Reads the macro names from the data folder and lists them.
    void LoadAndRebuild();
    void RebuildMacroList();
    const MacroNameList& names() const { return m_names; }

    CListBoxEx* List() const { return m_list; }
    CBitmapBtn* Button(int key) const;
    // The open edit menu, or null.
    CEditMenuDialog* EditMenu() const;
    const MacroBuffer& buffer() const { return m_buffer; }

    // The list's reports, as the panel receives them.
    void OnListPress(int index);
    void OnListRightClick(int index);
    void OnListRenamed();
    void OnEditMenuChoice(int entry, int mode);
    void OnMacroListChanged();

private:
    // Carries an edited, renamed (`newName` another name) or deleted
    // (`newName` empty) macro to the buttons that use it, in the working
    // record and in every stored profile.
    void UpdateButtonsOf(const QString& name, const QString& newName);
    void OnNew();
    void OnImport();
    void OnEdit();
    void OnDelete();
    void CloseEditMenu();
    // Opens the macro editor beside the panel; rebuilds the list when it
    // ends with OK.
    void RunEditor(bool isNew, const QString& name, int repeatType, int repeatTime);
    QString RightClickedName() const;

    CSkinWindow& m_panel;
    const PanelServices& m_services;
    QPointer<QWidget> m_owner;
    CBitmapBtn* m_new = nullptr;
    CBitmapBtn* m_import = nullptr;
    CListBoxEx* m_list = nullptr;
    std::vector<QWidget*> m_all;
    MacroNameList m_names;
    MacroBuffer m_buffer{};
    int m_rightClicked = -1;
    QPointer<CEditMenuDialog> m_menu;
};

} // namespace q5
