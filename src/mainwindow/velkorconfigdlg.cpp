#include "mainwindow/velkorconfigdlg.h"

#include "desktop/guiservices.h"
#include "desktop/modalwindows.h"
#include "devicelink/applyflow.h"
#include "dialogs/warningdlg.h"
#include "keycapture/singlekey.h"
#include "mainwindow/bmpmenu.h"
#include "mainwindow/programicon.h"
#include "platform/busaddresses.h"
#include "platform/messagemap.h"
#include "platform/services.h"
#include "platform/windowbus.h"
#include "public/fixedtext.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "resources/resourcepaths.h"
#include "skin/bitmapbtn.h"
#include "skin/skinpalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <cstring>
#include <utility>

Q_LOGGING_CATEGORY(lcMainWindow, "q5.mainwindow", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");
const QString kLabelPositions = QStringLiteral("MOUSEBUTTONPOS");
const QString kStrings = QStringLiteral("STRING_MAIN");
const QString kMappingFilter = QStringLiteral("Mapping File (*.map)");

bool IsGroupButton(int key)
{
    return key >= CVELKORConfigDlg::kGroup1 && key <= CVELKORConfigDlg::kGroup5;
}

} // namespace

CVELKORConfigDlg::CVELKORConfigDlg(MainWindowServices services, QWidget* parent)
    : CSkinWindow(QStringLiteral("skin_main"), parent, Qt::Window), m_services(std::move(services)),
      m_folders(m_services.folders ? *m_services.folders : InitDataFolders(platform::ProgramFolder())),
      m_timers([this](platform::WindowTimers::TimerId id) { OnTimer(id); }, this)
{
    qCDebug(lcMainWindow) << "creating the main window";
    setObjectName(QStringLiteral("CVELKORConfigDlg"));

    if (m_services.fileDialogs) {
        m_fileDialogs = m_services.fileDialogs;
    } else {
        auto dialogs = std::make_unique<platform::QtFileDialogs>(this);
        dialogs->setPalette(StandardDialogPalette());
        m_fileDialogs = dialogs.get();
        m_ownFileDialogs = std::move(dialogs);
    }
    if (m_services.pointerSettings) {
        m_pointerSettings = m_services.pointerSettings;
    } else {
        m_ownPointerSettings = std::make_unique<NullPointerSettingsWriter>();
        m_pointerSettings = m_ownPointerSettings.get();
    }
    if (!m_services.openWithDesktop)
        m_services.openWithDesktop = platform::OpenWithDesktop;
    if (!m_services.startDetached)
        m_services.startDetached = platform::StartDetached;

    m_apply = std::make_unique<ApplyFlow>(m_working, m_baseline, m_profileSwitched, *m_pointerSettings,
                                          m_folders.data, [this] { return ProfileName(); });
    CFunctionCatalogue::Hooks hooks;
    hooks.captureSingleKey = [this] { return CaptureSingleKey(); };
    hooks.showMacroList = [this] { ShowPanelMacroPage(); };
    m_catalogue =
        std::make_unique<CFunctionCatalogue>(this, m_working, m_folders.data, *m_fileDialogs, hooks);

    // The skins were drawn for one fixed size and place, centred on the screen.
    // The first frame shows only Main; the other looks are decoded after it
    // (WarmUp), or by the first button that shows one before then.
    LoadSkin(QStringLiteral("Screen"), true, SkinSetup::Looks::Deferred);
    m_damagedSkinFile = FindSkinDamage();
    if (!m_damagedSkinFile.isEmpty())
        qCCritical(lcMainWindow) << "the main window's skin is damaged:" << m_damagedSkinFile;
    move(0, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    PreparePanelButtonLooks();
    CreateControls();
    m_catalogue->SetLabels(m_labels);
    FinishSkin();
    // The panel is made after the first frame (WarmUp), or when first asked
    // for: it is hidden until the user slides it out.
    // Only the window's own picture shows; the keys stay with the window
    // rather than with whichever button was clicked last.
    setFocusPolicy(Qt::StrongFocus);
}

CVELKORConfigDlg::~CVELKORConfigDlg()
{
    OnDestroy();
    // The menu's owner is this window; it goes first, while the window is whole.
    m_catalogue.reset();
    // The panel works on this window's record and writer; it goes before them.
    delete m_panel.data();
}

QString CVELKORConfigDlg::FindSkinDamage() const
{
    if (Pictures().main.isNull()) {
        const QString picture = Skin().Value(QStringLiteral("Screen"), QStringLiteral("Main"));
        return picture.isEmpty() ? Skin().SkinFile().path() : Skin().SkinFolder() + picture;
    }
    const auto missing = [this](const QString& section, int number) {
        const ButtonInfo::Rect r = Position(section, number).rect;
        return r.width() <= 0 || r.height() <= 0;
    };
    for (int key = 1; key <= kControlCount; ++key)
        if (missing(kPositions, key))
            return Skin().SkinFile().path();
    for (int n = 0; n < kButtonCount; ++n)
        if (missing(kLabelPositions, n))
            return Skin().SkinFile().path();
    return {};
}

void CVELKORConfigDlg::PreparePanelButtonLooks()
{
    const ButtonInfo::Rect r = Position(kPositions, kPanel).rect;
    // Only the piece is kept; the full picture goes once every piece of it is cut.
    const auto cut = [r](const SkinLook& picture) -> SkinLook {
        if (picture.isNull())
            return {};
        return SkinLook::Deferred([r, picture] {
            QPixmap piece;
            CopyBitmapRect(piece, picture.Picture(), r.left, r.top, r.right, r.bottom);
            return piece;
        });
    };
    const SkinPictures& pictures = Pictures();
    m_panelLooksIn = {cut(pictures.main), cut(pictures.over), cut(pictures.down)};
    const auto panelOut = [&](const char* key) {
        return cut(Skin().DeferPicture(QStringLiteral("Screen"), QString::fromLatin1(key)));
    };
    m_panelLooksOut = {panelOut("Main_a"), panelOut("Over_a"), panelOut("Down_a")};
}

CLeftDlg* CVELKORConfigDlg::Panel()
{
    if (!m_panel && !m_destroyed)
        CreatePanel();
    return m_panel;
}

void CVELKORConfigDlg::paintEvent(QPaintEvent* event)
{
    CSkinWindow::paintEvent(event);
    // Queued, so the frame reaches the screen before the work starts.
    if (!m_warmUpStarted) {
        m_warmUpStarted = true;
        QTimer::singleShot(0, this, [this] { WarmUp(0); });
    }
}

void CVELKORConfigDlg::WarmUp(int step)
{
    // One piece of work per turn of the event loop, so a click or a hover
    // that comes meanwhile is not kept waiting for all of it.
    switch (step) {
    case 0:
        UseProgramIcon();
        break;
    case 1:
        for (CBitmapBtn* button : m_controls)
            if (button)
                button->CutPendingLooks();
        for (CBitmapBtn* button : m_labels)
            button->CutPendingLooks();
        break;
    case 2:
        for (const SkinLook& look : m_panelLooksIn)
            look.Picture();
        for (const SkinLook& look : m_panelLooksOut)
            look.Picture();
        break;
    case 3:
        Panel();
        break;
    default:
        return;
    }
    QTimer::singleShot(0, this, [this, step] { WarmUp(step + 1); });
}

void CVELKORConfigDlg::CreatePanel()
{
    PanelServices services;
    services.working = &m_working;
    services.data = m_folders.data;
    services.pointerSettings = m_pointerSettings;
    services.fileDialogs = m_fileDialogs;
    services.openWithDesktop = m_services.openWithDesktop;
    services.programFolder = m_folders.programFolder;
    // Loaded after the panel is made; asked for when the editor opens.
    services.keyHook = [this] { return m_hook.get(); };
    m_panel = new CLeftDlg(std::move(services), this);
    m_panel->hide();
    m_panel->OnInitDialog();
}

void CVELKORConfigDlg::SlidePanel()
{
    if (!Panel())
        return;
    // Out, it tucks a few columns further under the window than it ends up
    // docked; in, it starts from where it is docked.
    const int width = m_panel->FullSize().width();
    if (m_panelShown) {
        m_panel->SetSlideOrigin(x() - width + 7, y());
        m_panel->SlideOut();
    } else {
        m_panel->SetSlideOrigin(x() - width + 11, y());
        m_panel->SlideIn();
    }
}

void CVELKORConfigDlg::ShowPanelMacroPage()
{
    if (!Panel())
        return;
    m_panel->ShowMacroPage();
    // A slide already under way keeps going; a second one would start over.
    if (!m_panelShown && !m_panel->IsSliding())
        SlidePanel();
}

void CVELKORConfigDlg::CreateControls()
{
    const auto add = [this](int key) {
        CBitmapBtn* button = AddButton(kPositions, key);
        button->setFocusPolicy(Qt::NoFocus);
        m_controls[std::size_t(key)] = button;
        connect(button, &CBitmapBtn::clicked, this, [this, key] { OnCommand(key); });
        return button;
    };
    const auto centred = [this](CBitmapBtn* button, int key) {
        const QString text = String(kStrings, key);
        button->SetCaption(text, 0, 0);
        button->SetTooltipText(text, true);
    };
    const auto boldLeft = [this](CBitmapBtn* button, int key) {
        const QString text = String(kStrings, key);
        button->SetBold(true);
        button->SetCaption(text, 0, 1);
        button->SetTooltipText(text, true);
    };

    // In the order of the skin's design: 1..9, the groups, the panel button,
    // the labels, then the captions.
    for (int key = kClose; key <= kProfile; ++key) {
        CBitmapBtn* button = add(key);
        switch (key) {
        case kOk:
        case kCancel:
        case kApply:
        case kLoadMapping:
        case kSaveMapping:
            centred(button, key);
            break;
        case kReset:
            button->SetTextRect(QRect(0, 0, button->width(), button->height() - 4));
            centred(button, key);
            break;
        case kProfile:
            button->SetTextRect(QRect(4, 0, button->width() - 20 - 4, button->height()));
            break;
        default:
            break;
        }
    }
    for (int key = kGroup1; key <= kGroup5; ++key)
        centred(add(key), key);
    add(kPanel);

    for (int n = 0; n < kButtonCount; ++n) {
        const ButtonInfo info = Position(kLabelPositions, n);
        CBitmapBtn* label = AddButton(kLabelPositions, n);
        label->setFocusPolicy(Qt::NoFocus);
        label->SetTextRect(QRect(5, 0, label->width() - 25 - 5, label->height()));
        label->SetTooltipText(info.text, true);
        m_labels[std::size_t(n)] = label;
        connect(label, &CBitmapBtn::clicked, this, [this, n] { OnLabelClicked(n); });
    }

    boldLeft(add(kTitleCaption), kTitleCaption);
    add(kMinimise);
    for (int key = kProfileCaption; key <= kMappingCaption; ++key)
        boldLeft(add(key), key);

    SetPanelButtonLooks(false);
}

void CVELKORConfigDlg::SetPanelButtonLooks(bool panelOut)
{
    CBitmapBtn* button = m_controls[kPanel];
    const std::array<SkinLook, 3>& looks = panelOut ? m_panelLooksOut : m_panelLooksIn;
    if (!button || looks[0].isNull())
        return;
    // The looks are pieces already, of the button's size.
    button->SetBitmaps(QRect(QPoint(0, 0), button->size()), looks[0], looks[1], looks[2], looks[0]);
    button->update();
}

bool CVELKORConfigDlg::OnInitDialog()
{
    qCDebug(lcMainWindow) << "setting up the main window";
    resources::Init();

    PrepareDataFolder(m_folders);
    // Only a running device host knows whether a mouse is connected; with
    // none running the stored state is stale, and Apply says the host did
    // not answer.
    const int plugged = IsMousePlugged(m_folders.data);
    const bool hostRunning = platform::WindowBus::Find(platform::bus::DeviceHostTitle());
    if (!MouseConnected(plugged) && !hostRunning)
        qCInfo(lcMainWindow)
            << "the stored plug state says unplugged, but no device host runs; starting anyway";
    if (!MouseConnected(plugged) && hostRunning) {
        qCInfo(lcMainWindow) << "no mouse connected; the program ends";
        UseProgramIcon();
        CWarningDlg::Show(this, Warning::NoMouse, CWarningDlg::OneButton);
        return false;
    }

    GetProfileList(m_profileList, m_folders.data);
    const QString name = ListedCurrentProfile(m_folders.data, m_profileList);
    CBitmapBtn* profile = m_controls[kProfile];
    profile->SetCaption(name, 2, 1);
    profile->SetTooltipText(name, true);

    qCDebug(lcMainWindow) << "loading the current profile" << name << "of the profiles" << m_profileList;
    GetAllSetting(m_loaded, m_working, m_baseline, name, m_folders.data);
    ShowCurrentGroup();
    RefreshMappingTooltip();

    m_timers.SetTimer(kPlacePanelTimer, 1);

    setWindowTitle(Title());
    m_endpoint = std::make_unique<platform::BusEndpoint>(Title(), this);
    if (!m_endpoint->isPublished())
        qCWarning(lcMainWindow) << "the title" << Title() << "could not be published; other programs"
                                << "cannot reach this window";

    // Installed only while a key is captured: installing starts a listener
    // with a display connection of its own, which the first frame would wait
    // for, and which would then sit idle until the first capture.
    LoadKBHookDll();
    m_initialised = true;
    return true;
}

void CVELKORConfigDlg::OnDestroy()
{
    if (!m_initialised || m_destroyed)
        return;
    m_destroyed = true;
    qCDebug(lcMainWindow) << "closing the main window: removing the key hook";
    if (m_hook) {
        m_hook->RemoveHook();
        m_hook.reset();
    }
    CloseProfileMenu();
    m_catalogue->CloseMenu();
    m_endpoint.reset();
    m_modalEnder.reset();
    // Closed, the program has nothing left to lose to a profile switch.
    if (std::exchange(m_trayWaits, false)) {
        m_timers.KillTimer(kUnsavedWatchTimer);
        platform::WindowBus::Post(TrayTitle(), platform::bus::kUnsavedState, 0, 0);
    }

    if (m_startTrayOnExit && !platform::WindowBus::Find(TrayTitle())) {
        const QString tray = m_folders.programFolder + TrayProgram();
        qCDebug(lcMainWindow) << "starting the tray program" << tray;
        m_services.startDetached(tray, {});
    }
}

bool CVELKORConfigDlg::LoadKBHookDll()
{
    const QString path = m_services.hookLibraryPath
                             ? *m_services.hookLibraryPath
                             : m_folders.programFolder + QStringLiteral(Q5_HOOK_LIBRARY_NAME);
    if (path.isEmpty())
        return false;
    m_hook = std::make_unique<HookLibrary>(path);
    if (m_hook->isLoaded())
        qCDebug(lcMainWindow) << "key hook library" << path << "loaded";
    else
        qCWarning(lcMainWindow).noquote()
            << "the key-hook library" << path
            << "could not be loaded; no key can be captured:" << m_hook->errorString();
    return m_hook->isLoaded();
}

QString CVELKORConfigDlg::ProfileName() const
{
    return m_controls[kProfile] ? m_controls[kProfile]->GetCaption() : QString();
}

CBitmapBtn* CVELKORConfigDlg::Control(int key) const
{
    return key >= 1 && key <= kControlCount ? m_controls[std::size_t(key)] : nullptr;
}

CBitmapBtn* CVELKORConfigDlg::Label(int button) const
{
    return button >= 0 && button < kButtonCount ? m_labels[std::size_t(button)] : nullptr;
}

void CVELKORConfigDlg::ControlProfile(int index)
{
    qCDebug(lcMainWindow) << "making group index" << index << "current";
    index &= 0xFF;
    if (index >= kGroupCount)
        return;
    for (int g = 0; g < kGroupCount; ++g)
        m_controls[std::size_t(kGroup1 + g)]->SetPressed(g == index);
    m_working.Profile = std::uint32_t(index);
}

void CVELKORConfigDlg::ShowCurrentGroup()
{
    ControlProfile(CurrentGroupIndex(m_working));
    m_catalogue->RefreshButtonLabels();
    // The panel shows the current group's settings; after a switch, a load or
    // a reset it would otherwise edit one group while showing another. A
    // panel not made yet reads the record when it is made.
    if (m_panel)
        m_panel->RefreshPanel();
    update();
}

void CVELKORConfigDlg::RefreshMappingTooltip()
{
    for (int g = 0; g < kGroupCount; ++g)
        m_controls[std::size_t(kGroup1 + g)]->SetTooltipText(
            FixedTextToString(m_working.groups[g].MappingName), true);
    qCDebug(lcMainWindow) << "group buttons show their mapping names as tooltips";
}

void CVELKORConfigDlg::SetLeftWindowPos()
{
    if (!m_panel)
        return;
    if (m_panelShown) {
        const QSize size = m_panel->FullSize();
        m_panel->setGeometry(x() - size.width() + 7, y(), size.width(), size.height());
        m_panel->show();
        m_panel->update();
    } else {
        m_panel->hide();
    }
    qCDebug(lcMainWindow) << "settings panel placed beside the main window";
}

void CVELKORConfigDlg::OnTimer(platform::WindowTimers::TimerId id)
{
    if (id == kUnsavedWatchTimer) {
        // Whatever made the changes go (apply, OK, a reset, undoing them by
        // hand), the held switch may go once they are.
        if (m_apply->HasUnsavedChanges())
            return;
        m_timers.KillTimer(kUnsavedWatchTimer);
        m_trayWaits = false;
        platform::WindowBus::Post(TrayTitle(), platform::bus::kUnsavedState, 0, 0);
        return;
    }
    if (id != kPlacePanelTimer)
        return;
    m_timers.KillTimer(kPlacePanelTimer);
    qCDebug(lcMainWindow) << "placing the settings panel for the first time";
    SetLeftWindowPos();
}

void CVELKORConfigDlg::CommandPrologue()
{
    m_catalogue->CloseMenu();
    m_catalogue->EndMacroWait();
    CloseProfileMenu();
}

void CVELKORConfigDlg::OpenProfileMenu()
{
    CBitmapBtn* button = m_controls[kProfile];
    auto* menu = new CProfileMenu(this, m_profileList, m_folders, *m_fileDialogs);
    menu->SetLeaveCheck([this] { return m_apply->ConfirmProfileLeave(this); });
    const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    menu->SetPosition(at.x(), at.y());
    menu->Create();
    m_profileMenu = menu;
    // The menu takes the keys a moment later; until then they stay here.
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void CVELKORConfigDlg::CloseProfileMenu()
{
    // Later, not now: the menu may be the one asking, inside its own handler.
    if (m_profileMenu) {
        m_profileMenu->hide();
        m_profileMenu->deleteLater();
    }
    m_profileMenu.clear();
}

void CVELKORConfigDlg::OnCommand(int key)
{
    // The profile button opens the menu and, pressed again, closes it.
    const bool profileMenuWasOpen = !m_profileMenu.isNull();
    CommandPrologue();
    if (IsGroupButton(key)) {
        OnGroup(key - kGroup1);
        return;
    }
    switch (key) {
    case kClose:
        OnCloseCommand();
        break;
    case kHelp:
        OnHelp();
        break;
    case kOk:
        // A save that failed keeps the window open with the changes in it.
        if (!m_apply->ApplySettings(this) || m_apply->lastSaveWritten())
            CloseAsCancel();
        break;
    case kCancel:
        CloseAsCancel();
        break;
    case kApply:
        m_apply->ApplySettings(this);
        break;
    case kLoadMapping:
        OnLoadMapping();
        break;
    case kSaveMapping:
        OnSaveMapping();
        break;
    case kReset:
        OnReset();
        break;
    case kPanel:
        SlidePanel();
        break;
    case kMinimise:
        showMinimized();
        break;
    case kProfile:
        if (!profileMenuWasOpen)
            OpenProfileMenu();
        break;
    default:
        // The captions do nothing.
        break;
    }
}

void CVELKORConfigDlg::OnLabelClicked(int button)
{
    CommandPrologue();
    m_catalogue->OpenFunctionMenu(button, m_labels[std::size_t(button)]);
}

void CVELKORConfigDlg::CloseAsCancel()
{
    done(QDialog::Rejected);
}

void CVELKORConfigDlg::OnCloseCommand()
{
    if (m_apply->ConfirmCloseAndSave(this))
        CloseAsCancel();
}

void CVELKORConfigDlg::OnHelp()
{
    const QString page = m_folders.programFolder + QStringLiteral("help/index.html");
    if (m_services.openWithDesktop(page))
        return;
    qCWarning(lcMainWindow) << "the help page" << page << "did not open";
    CWarningDlg::Show(this, Warning::HelpNotOpened, CWarningDlg::OneButton, QDir::toNativeSeparators(page));
}

void CVELKORConfigDlg::OnLoadMapping()
{
    const QString path = m_fileDialogs->OpenFile(QStringLiteral("Import mapping"),
                                                 m_folders.data.profilesDir(), kMappingFilter);
    if (path.isEmpty())
        return;
    const int g = CurrentGroupIndex(m_working);
    SettingsGroup& group = m_working.groups[g];
    if (!QFileInfo(path).isFile() || !ImportMapping(group, g, path)) {
        qCWarning(lcMainWindow) << path << "is not a mapping file; nothing was imported";
        CWarningDlg::Show(this, Warning::NotAMapping, CWarningDlg::OneButton);
        return;
    }
    StoreFixedText(group.MappingName, QFileInfo(path).completeBaseName());
    // A mapping file may lack keys or hold values no group may have; they
    // would reach the labels, the panel and the saved profile as they are.
    CheckSettings(m_working, m_working);
    ShowCurrentGroup();
    RefreshMappingTooltip();
}

void CVELKORConfigDlg::OnSaveMapping()
{
    const QString path = m_fileDialogs->SaveFile(QStringLiteral("Export mapping"),
                                                 m_folders.data.profilesDir(), kMappingFilter);
    if (path.isEmpty())
        return;
    const int g = CurrentGroupIndex(m_working);
    if (ExportMapping(m_working.groups[g], g, path))
        return;
    qCWarning(lcMainWindow) << "the mapping could not be written to" << path;
    CWarningDlg::Show(this, Warning::MappingNotExported, CWarningDlg::OneButton,
                      QDir::toNativeSeparators(path));
}

void CVELKORConfigDlg::OnReset()
{
    if (CWarningDlg::Show(this, Warning::ResetGroup, CWarningDlg::TwoButtons) != CWarningDlg::Ok)
        return;
    ResetGroup(m_working, CurrentGroupIndex(m_working));
    update();
    m_apply->ApplySettings(this);
    ShowCurrentGroup();
}

void CVELKORConfigDlg::OnGroup(int group)
{
    if (CurrentGroupIndex(m_working) != group)
        m_apply->ConfirmGroupSwitch(this);
    m_working.Profile = std::uint32_t(group);
    ShowCurrentGroup();
}

std::optional<CFunctionCatalogue::CapturedKey> CVELKORConfigDlg::CaptureSingleKey()
{
    m_keyCapture.Reset();
    if (m_hook) {
        m_hook->InstallHook(this);
        m_hook->EnableHook(true);
    }
    const int result = CSingleKey::Run(hasKeyHook());
    std::optional<std::uint8_t> usage;
    if (result == CSingleKey::Ok)
        usage = m_keyCapture.HidUsageOfCapture();
    if (m_hook) {
        m_hook->RemoveHook();
        m_hook->EnableHook(false);
    }
    if (result == CSingleKey::Ok && m_keyCapture.hasCapture() && !usage) {
        qCInfo(lcMainWindow) << "the key" << m_keyCapture.capturedName()
                             << "has no code a mouse button can send; the button stays as it was";
        CWarningDlg::Show(this, Warning::KeyNotAssignable, CWarningDlg::OneButton);
    }
    if (!usage)
        return std::nullopt;
    return CFunctionCatalogue::CapturedKey{*usage, m_keyCapture.capturedName()};
}

bool CVELKORConfigDlg::event(QEvent* event)
{
    static const platform::MessageMap<CVELKORConfigDlg> map{
        {WM_KEYHOOK_REPORT, &CVELKORConfigDlg::OnKeyHookReport},
        {WM_CLOSE_AS_CANCEL, &CVELKORConfigDlg::OnCloseRequest},
        {WM_SWITCH_GROUP, &CVELKORConfigDlg::OnSwitchGroup},
        {WM_PANEL_SLID, &CVELKORConfigDlg::OnPanelSlid},
        {WM_BMPMENU_CHOICE, &CVELKORConfigDlg::OnMenuChoice},
        {WM_MACRO_PICKED, &CVELKORConfigDlg::OnMacroPicked},
        {WM_PROFILE_SELECTED, &CVELKORConfigDlg::OnProfileChosen},
        {platform::bus::kQueryUnsaved, &CVELKORConfigDlg::OnUnsavedQuery},
        {platform::bus::kShowWindow, &CVELKORConfigDlg::OnShowRequest},
        {WM_MACRO_BUTTONS_CHANGED, &CVELKORConfigDlg::OnMacroButtonsChanged},
    };
    if (map.Dispatch(this, event))
        return true;
    return CSkinWindow::event(event);
}

void CVELKORConfigDlg::OnKeyHookReport(platform::WParam vk, platform::LParam flags)
{
    m_keyCapture.HandleKeyReport(vk, flags);
}

void CVELKORConfigDlg::OnCloseRequest(platform::WParam, platform::LParam)
{
    RequestEnd(EndRequester::OtherProgram);
}

void CVELKORConfigDlg::RequestEnd(EndRequester from)
{
    qCInfo(lcMainWindow) << (from == EndRequester::System ? "asked by the system to end;" : "asked to close;")
                         << "nothing is saved";
    if (from == EndRequester::System)
        m_startTrayOnExit = false;
    if (!m_modalEnder)
        m_modalEnder = std::make_unique<platform::ModalWindowsEnder>(this);
    CloseAsCancel();
}

void CVELKORConfigDlg::OnSwitchGroup(platform::WParam group, platform::LParam)
{
    if (!SwitchToGroupNumber(m_working, group)) {
        qCDebug(lcMainWindow) << "group switch to" << group << "ignored";
        return;
    }
    ShowCurrentGroup();
}

void CVELKORConfigDlg::OnPanelSlid(platform::WParam, platform::LParam state)
{
    if (state == kPanelSlidIn) {
        m_panelShown = true;
        setFocus();
        SetPanelButtonLooks(true);
    } else if (state == kPanelSlidOut) {
        SetPanelButtonLooks(false);
        m_panelShown = false;
    }
    SetLeftWindowPos();
}

void CVELKORConfigDlg::OnMenuChoice(platform::WParam positions, platform::LParam choice)
{
    qCDebug(lcMainWindow, "menu choice: menu positions %llx, function codes %llx",
            static_cast<unsigned long long>(positions), static_cast<unsigned long long>(choice));
    m_catalogue->ApplyMenuChoice(positions, choice);
}

void CVELKORConfigDlg::OnMacroPicked(platform::WParam position, platform::LParam)
{
    m_catalogue->AssignMacroFromList(int(position & 0xFFFF));
}

void CVELKORConfigDlg::OnProfileChosen(platform::WParam, platform::LParam)
{
    // The profile menu keeps the program's list; one listed in the file by
    // another program counts too.
    QStringList listed = m_profileList;
    GetProfileList(listed, m_folders.data);
    const QString name = ListedCurrentProfile(m_folders.data, listed);
    qCDebug(lcMainWindow) << "loading the chosen profile" << name;
    GetAllSetting(m_loaded, m_working, m_baseline, name, m_folders.data);
    ShowCurrentGroup();
    // The groups of the new profile have their own mapping names.
    RefreshMappingTooltip();
    CBitmapBtn* profile = m_controls[kProfile];
    profile->SetCaption(name, 2, 1);
    profile->SetTooltipText(name, true);
    CloseProfileMenu();
    m_profileSwitched = true;
}

void CVELKORConfigDlg::OnMacroButtonsChanged(platform::WParam, platform::LParam)
{
    // A renamed macro shows its new name on its labels.
    m_catalogue->RefreshButtonLabels();
}

void CVELKORConfigDlg::OnShowRequest(platform::WParam, platform::LParam)
{
    qCInfo(lcMainWindow) << "asked to come back to the front";
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // A box the window waits on must not end up behind it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void CVELKORConfigDlg::OnUnsavedQuery(platform::WParam answerTo, platform::LParam)
{
    // The tray program wants to switch profiles for the program in front, or
    // q5ctl for its user; loading another profile now would throw the user's
    // edits away.
    const bool unsaved = m_apply->HasUnsavedChanges();
    if (answerTo == platform::bus::kAnswerToCtl) {
        platform::WindowBus::Post(platform::bus::CtlTitle(), platform::bus::kUnsavedState, unsaved ? 1 : 0,
                                  0);
        return;
    }
    platform::WindowBus::Post(TrayTitle(), platform::bus::kUnsavedState, unsaved ? 1 : 0, 0);
    if (unsaved && !std::exchange(m_trayWaits, true))
        m_timers.SetTimer(kUnsavedWatchTimer, kUnsavedWatchMs);
}

void CVELKORConfigDlg::keyPressEvent(QKeyEvent* event)
{
    // A dialog would end on Escape and throw the user's changes away; the
    // window ends only through its buttons.
    if (!SwallowEndKeys(event))
        CSkinWindow::keyPressEvent(event);
}

void CVELKORConfigDlg::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager (Alt+F4, the taskbar): the same as the
    // close button, so unsaved changes are asked about.
    event->ignore();
    if (isVisible())
        OnCommand(kClose);
}

void CVELKORConfigDlg::moveEvent(QMoveEvent* event)
{
    CSkinWindow::moveEvent(event);
    SetLeftWindowPos();
}

void CVELKORConfigDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CSkinWindow::mousePressEvent(event);
        return;
    }
    m_catalogue->CloseMenu();
    CloseProfileMenu();
    m_drag.Press(event);
}

void CVELKORConfigDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.Move(event))
        CSkinWindow::mouseMoveEvent(event);
}

void CVELKORConfigDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Release(event);
    CSkinWindow::mouseReleaseEvent(event);
}

} // namespace q5
