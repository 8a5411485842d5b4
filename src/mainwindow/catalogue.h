#pragma once

#include "panel/panelmessages.h"
#include "platform/windowmessage.h"
#include "public/datafolder.h"
#include "public/settingsrecord.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)

// The catalogue of button functions: which function each image menu offers,
// how a choice becomes a stored assignment, and the text a button's label
// shows for what it holds.

namespace q5 {

class CBitmapBtn;
class CBmpMenu;

namespace platform {
class FileDialogs;
}

// The text of a function code from the skin's string table (STRING_FUNCTION),
// empty for a code without one.
QString FunctionText(int code);

// The label of a program assignment: the file name with its extension. Paths
// written on Windows ("C:\Games\launch.exe") name their file as well.
QString ProgramLabel(const QString& path);
// "Macro (name )".
QString MacroLabel(const QString& macroName);
// What a button's label shows for its stored assignment.
QString ButtonLabelText(const ButtonAssignment& button);

// Whether `button` is the only button of the group with FUNC_LEFT_CLICK, so
// that its menu may not open.
bool IsLastLeftClick(const SettingsGroup& group, int button);

// Where the program dialog starts: /usr/bin, where programs live, or the home
// folder on a system without it.
QString ProgramDialogFolder();

// The catalogue's operations on the working record and the ten button
// labels of the main window. It owns the open image menu and the two waiting
// states: the button whose menu is open and the button waiting for a macro
// from the settings panel's list.
class CFunctionCatalogue
{
public:
    // A key the single-key dialog accepted.
    struct CapturedKey
    {
        std::uint8_t hidUsage;
        QString name; // as the dialog showed it
    };

    // What the catalogue asks of the window that owns it.
    struct Hooks
    {
        // The settings panel's macro list is brought up so a macro can be
        // picked; not set while there is no panel.
        std::function<void()> showMacroList;
        // Runs the single-key dialog with the key hook; the key accepted, or
        // none when the dialog was cancelled or no usable key was captured.
        std::function<std::optional<CapturedKey>()> captureSingleKey;
    };

    // `owner` receives the image menus' choices (WM_BMPMENU_CHOICE) and owns
    // the warnings.
    CFunctionCatalogue(QWidget* owner, SettingsRecord& working, DataFolder dataFolder,
                       platform::FileDialogs& fileDialogs, Hooks hooks = {});
    ~CFunctionCatalogue();
    CFunctionCatalogue(const CFunctionCatalogue&) = delete;
    CFunctionCatalogue& operator=(const CFunctionCatalogue&) = delete;

    void SetLabels(const std::array<CBitmapBtn*, kButtonCount>& labels) { m_labels = labels; }
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // A label was clicked: refuses (warning 4) to take the left click off its
    // last button, otherwise opens the button's menu below `anchor`. False
    // when no menu opened.
    bool OpenFunctionMenu(int button, QWidget* anchor);
    // The open menu goes without a choice.
    void CloseMenu();
    CBmpMenu* Menu() const;
    int menuButton() const { return m_menuButton; }

    // The reaction to WM_BMPMENU_CHOICE. Ignored when no menu button is
    // recorded, and for a choice the button's menu does not offer.
    void ApplyMenuChoice(platform::WParam positions, platform::LParam choice);

    // The program to start, or empty when the dialog was cancelled.
    QString ChooseProgramFile();

    // The reaction to WM_MACRO_PICKED while a button waits for a macro. The
    // wait goes on, so a further pick re-assigns the same button.
    void AssignMacroFromList(int listPosition);
    int macroWaitButton() const { return m_macroWaitButton; }
    void EndMacroWait() { m_macroWaitButton = -1; }

    // The ten labels from the current group.
    void RefreshButtonLabels();

private:
    void DestroyMenu();
    void SetLabel(int button, const QString& text);
    // Labels show the current group; an assignment to a group that stopped
    // being current while a dialog ran does not relabel.
    void SetLabelOfGroup(int group, int button, const QString& text);
    void AssignProgram(int group, int button);
    void AssignSingleKey(int group, int button);
    void StartMacroWait(int button);

    QWidget* m_owner;
    SettingsRecord& m_working;
    DataFolder m_data;
    platform::FileDialogs& m_fileDialogs;
    Hooks m_hooks;
    std::array<CBitmapBtn*, kButtonCount> m_labels{};
    QPointer<CBmpMenu> m_menu;
    int m_menuButton = -1;
    int m_macroWaitButton = -1;
};

} // namespace q5
