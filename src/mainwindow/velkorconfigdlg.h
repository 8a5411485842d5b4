#pragma once

#include "keycapture/keycapture.h"
#include "mainwindow/catalogue.h"
#include "panel/leftdlg.h"
#include "platform/busaddresses.h"
#include "platform/windowmessage.h"
#include "platform/windowtimer.h"
#include "profiles/profilemenu.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"
#include "skin/skinwindow.h"
#include "skin/windowdrag.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace q5 {

class ApplyFlow;
class CBitmapBtn;
class PointerSettingsWriter;

namespace platform {
class BusEndpoint;
class FileDialogs;
class ModalWindowsEnder;
} // namespace platform

// Messages other programs and the program's own windows send the main window.
inline constexpr std::uint32_t WM_CLOSE_AS_CANCEL = platform::bus::kCloseAsCancel;
inline constexpr std::uint32_t WM_SWITCH_GROUP = platform::bus::kSwitchGroup;

// Everything the main window uses from outside, so that tests can put their
// own in. What is left unset is taken from the running program: its folder,
// the user's data folder and the Qt file dialogs. Pointer settings go nowhere
// unless a writer is given; the application object gives the desktop's.
struct MainWindowServices
{
    std::optional<DataFolders> folders;
    platform::FileDialogs* fileDialogs = nullptr;
    PointerSettingsWriter* pointerSettings = nullptr;
    // Opens a file or web page with the desktop's handler.
    std::function<bool(const QString&)> openWithDesktop;
    // Starts a program without waiting for it.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    // The key-hook library; unset: the one beside the program; empty: none.
    std::optional<QString> hookLibraryPath;
};

// The program's one top-level window: the picture of the mouse with a label
// per button, the group and profile buttons, apply and close, mapping import
// and export, reset, help, and the button of the settings panel.
//
// Construction builds the window from its skin. OnInitDialog() prepares the
// data and loads the current profile before the window is first shown;
// OnDestroy() runs when the window goes, after a successful start only.
class CVELKORConfigDlg : public CSkinWindow
{
    Q_OBJECT

public:
    // Position records of the "BUTTONPOS" section.
    enum Control
    {
        kClose = 1,
        kHelp = 2,
        kOk = 3,
        kCancel = 4,
        kApply = 5,
        kLoadMapping = 6,
        kSaveMapping = 7,
        kReset = 8,
        kProfile = 9,
        kGroup1 = 10,
        kGroup5 = 14,
        kPanel = 15,
        kTitleCaption = 16,
        kMinimise = 17,
        kProfileCaption = 18,
        kGroupCaption = 19,
        kMappingCaption = 20,
        kControlCount = 20
    };

    // The title other programs find the window by.
    static QString Title() { return platform::bus::MainWindowTitle(); }
    static QString TrayTitle() { return platform::bus::TrayTitle(); }
    static QString TrayProgram() { return QStringLiteral("trayicon"); }
    static constexpr platform::WindowTimers::TimerId kPlacePanelTimer = 1;
    // While the tray program holds a profile switch for unsaved changes.
    static constexpr platform::WindowTimers::TimerId kUnsavedWatchTimer = 2;
    static constexpr int kUnsavedWatchMs = 500;

    explicit CVELKORConfigDlg(MainWindowServices services = {}, QWidget* parent = nullptr);
    ~CVELKORConfigDlg() override;

    // The start-up steps. False when no mouse is connected: warning 12 has
    // been shown and the window must never be shown; the program ends.
    bool OnInitDialog();
    // The shutdown steps: the key hook goes, the title is withdrawn and the
    // tray program is started when it does not run. Once, and only after a
    // successful OnInitDialog(); the destructor calls it otherwise.
    void OnDestroy();

    // Who asks the program to end from outside.
    enum class EndRequester
    {
        OtherProgram, // message 1245
        System        // SIGTERM or SIGINT
    };
    // Ends the run as Cancel: nothing is saved or asked, and whatever modal
    // window is open (a question, the loading window) ends unanswered, as do
    // those that would open on the way out. When the system asks, the tray
    // program is not started: the session may be ending.
    void RequestEnd(EndRequester from);
    bool endRequested() const { return m_modalEnder != nullptr; }

    // Group `index` 0..4 becomes current and its button shows selected.
    void ControlProfile(int index);
    // Shows the current group: its selected button and its labels.
    void ShowCurrentGroup();
    // Each group button's tooltip names its group's mapping.
    void RefreshMappingTooltip();
    // Docks the settings panel at the window's left edge, or hides it.
    void SetLeftWindowPos();
    // Loads the key-hook library; false when there is none.
    bool LoadKBHookDll();

    // The current profile's name, as the profile button shows it.
    QString ProfileName() const;
    // The skin file (or the picture it names) that could not give the window
    // its background or the position of a control; empty when the skin is
    // whole. Such a window cannot be shown: it would be a black box without
    // controls that cannot even be closed.
    const QString& DamagedSkinFile() const { return m_damagedSkinFile; }

    SettingsRecord& Working() { return m_working; }
    const SettingsRecord& Working() const { return m_working; }
    const SettingsRecord& Baseline() const { return m_baseline; }
    const SettingsRecord& Loaded() const { return m_loaded; }
    bool profileSwitched() const { return m_profileSwitched; }
    // The profile names of the management file, read at start; the profile
    // menu keeps it up to date.
    QStringList& ProfileList() { return m_profileList; }
    const DataFolders& folders() const { return m_folders; }
    CFunctionCatalogue& Catalogue() { return *m_catalogue; }
    KeyCapture& keyCapture() { return m_keyCapture; }
    ApplyFlow& applyFlow() { return *m_apply; }
    bool hasKeyHook() const { return m_hook && m_hook->isLoaded(); }

    // Control `key` of "BUTTONPOS" (1..20), label `button` (0..9).
    CBitmapBtn* Control(int key) const;
    CBitmapBtn* Label(int button) const;
    bool panelShown() const { return m_panelShown; }
    // The settings panel, made now if it was not yet.
    CLeftDlg* Panel();
    // Whether the panel has been made (after the first frame, or on first use).
    bool HasPanel() const { return !m_panel.isNull(); }
    // The open profile menu, or null.
    CProfileMenu* ProfileMenu() const { return m_profileMenu; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // After the first frame: what start-up left for later, step by step.
    void WarmUp(int step);
    void CreateControls();
    QString FindSkinDamage() const;
    void PreparePanelButtonLooks();
    void CreatePanel();
    void SlidePanel();
    // The macro function was chosen: the panel comes out on its macro page.
    void ShowPanelMacroPage();
    void SetPanelButtonLooks(bool panelOut);

    void CommandPrologue();
    void OnCommand(int key);
    void OnLabelClicked(int button);
    void OnCloseCommand();
    void OnHelp();
    void OnLoadMapping();
    void OnSaveMapping();
    void OnReset();
    void OnGroup(int group);
    void OpenProfileMenu();
    void CloseProfileMenu();
    void CloseAsCancel();

    void OnTimer(platform::WindowTimers::TimerId id);
    std::optional<CFunctionCatalogue::CapturedKey> CaptureSingleKey();

    // Window messages.
    void OnKeyHookReport(platform::WParam vk, platform::LParam flags);
    void OnCloseRequest(platform::WParam, platform::LParam);
    void OnSwitchGroup(platform::WParam group, platform::LParam);
    void OnPanelSlid(platform::WParam, platform::LParam state);
    void OnMenuChoice(platform::WParam positions, platform::LParam choice);
    void OnMacroPicked(platform::WParam position, platform::LParam);
    void OnProfileChosen(platform::WParam, platform::LParam);
    void OnUnsavedQuery(platform::WParam, platform::LParam);
    void OnShowRequest(platform::WParam, platform::LParam);
    void OnMacroButtonsChanged(platform::WParam, platform::LParam);

    MainWindowServices m_services;
    DataFolders m_folders;
    std::unique_ptr<platform::FileDialogs> m_ownFileDialogs;
    std::unique_ptr<PointerSettingsWriter> m_ownPointerSettings;
    platform::FileDialogs* m_fileDialogs = nullptr;
    PointerSettingsWriter* m_pointerSettings = nullptr;

    SettingsRecord m_working{};
    SettingsRecord m_loaded{};
    SettingsRecord m_baseline{};
    bool m_profileSwitched = false;
    // The tray program was told of unsaved changes and waits to hear they
    // are gone.
    bool m_trayWaits = false;
    QStringList m_profileList;

    std::unique_ptr<ApplyFlow> m_apply;
    std::unique_ptr<CFunctionCatalogue> m_catalogue;
    KeyCapture m_keyCapture;
    std::unique_ptr<HookLibrary> m_hook;
    std::unique_ptr<platform::BusEndpoint> m_endpoint;
    std::unique_ptr<platform::ModalWindowsEnder> m_modalEnder;
    bool m_startTrayOnExit = true;
    platform::WindowTimers m_timers;

    QString m_damagedSkinFile;
    std::array<CBitmapBtn*, kControlCount + 1> m_controls{}; // by key; [0] unused
    std::array<CBitmapBtn*, kButtonCount> m_labels{};
    // The panel button's looks with the panel in (Main, Over, Down) and out
    // (Main_a, Over_a, Down_a), cut once, when first needed.
    std::array<SkinLook, 3> m_panelLooksIn;
    std::array<SkinLook, 3> m_panelLooksOut;

    // The settings panel lives as long as the window; the profile menu pop-up
    // comes with its own window and stays empty until then.
    QPointer<CLeftDlg> m_panel;
    QPointer<CProfileMenu> m_profileMenu;
    bool m_panelShown = false;
    bool m_warmUpStarted = false;

    bool m_initialised = false;
    bool m_destroyed = false;
    WindowDrag m_drag{this};
};

} // namespace q5
