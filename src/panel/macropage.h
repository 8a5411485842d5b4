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
class CListBoxEx;

// The settings panel's macro page: the list of the user's macros, New and
// Import. A press on a macro hands it to the main window, which gives it to
// the mouse button waiting for one.
class MacroPage : public QObject
{
    Q_OBJECT

public:
    // "MACRO_BUTTON_INFO" keys.
    static constexpr int kNewButton = 1;
    static constexpr int kImportButton = 2;
    static constexpr int kList = 3;
    static constexpr int kListId = 0x1011;

    // `owner` receives the macro picks.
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

    // The list's reports, as the panel receives them.
    void OnListPress(int index);
    void OnListRightClick(int index);
    void OnListRenamed();
    void OnEditMenuChoice(int entry, int mode);
    void OnMacroListChanged();

private:
    void OnNew();
    void OnImport();

    CSkinWindow& m_panel;
    const PanelServices& m_services;
    QPointer<QWidget> m_owner;
    CBitmapBtn* m_new = nullptr;
    CBitmapBtn* m_import = nullptr;
    CListBoxEx* m_list = nullptr;
    std::vector<QWidget*> m_all;
    MacroNameList m_names;
    int m_rightClicked = -1;
};

} // namespace q5
