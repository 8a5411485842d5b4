#include "profiles/profilemenu.h"

#include "dialogs/editmenu.h"
#include "dialogs/warningdlg.h"
#include "dialogs/warningof.h"
#include "platform/messagemap.h"
#include "platform/services.h"
#include "profiles/programsdlg.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcProfileMenu, "q5.profiles.menu", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");
const QString kStrings = QStringLiteral("STRING_PROFILE_MENU");
const QString kProfileFilter = QStringLiteral("Profile File (*.ini)");

constexpr int kNewKey = 1;
constexpr int kImportKey = 2;
constexpr int kListKey = 3;
// Third of the buttons, fourth of the positions: the list came before it.
constexpr int kProgramsKey = 4;
constexpr int kProgramsCaption = 3;

} // namespace

CProfileMenu::CProfileMenu(QWidget* owner, QStringList& names, const DataFolders& folders,
                           platform::FileDialogs& fileDialogs)
    // A window of its own that stays above its owner and goes with it.
    : CSkinWindow(QStringLiteral("skin_profile_menu"), owner, Qt::Tool), m_owner(owner),
      m_store(names, folders), m_fileDialogs(fileDialogs),
      m_timers([this](platform::WindowTimers::TimerId id) {
          if (id != kFocusTimer)
              return;
          m_timers.KillTimer(kFocusTimer);
          // A rename opened meanwhile keeps its editor's focus.
          if (m_list && m_list->IsRenaming())
              return;
          activateWindow();
          setFocus(Qt::OtherFocusReason);
      })
{
    setObjectName(QStringLiteral("CProfileMenu"));
    // Never shown (no caption), but it lets scripts and tests find the window.
    setWindowTitle(objectName());
    setFocusPolicy(Qt::StrongFocus);
}

CProfileMenu::~CProfileMenu()
{
    CloseContextMenu();
}

void CProfileMenu::Create()
{
    if (m_list)
        return;
    // The menu keeps its rectangular shape: no mask.
    LoadSkin(QStringLiteral("Screen"), false);
    move(m_position);

    const auto button = [this](int key) {
        CBitmapBtn* b = AddButton(kPositions, key);
        b->setFocusPolicy(Qt::NoFocus);
        b->SetCaption(String(kStrings, key), 0, 1);
        return b;
    };
    m_new = button(kNewKey);
    m_import = button(kImportKey);
    connect(m_new, &CBitmapBtn::clicked, this, [this] { OnNewProfile(); });
    m_programs = AddButton(kPositions, kProgramsKey);
    m_programs->setFocusPolicy(Qt::NoFocus);
    m_programs->SetCaption(String(kStrings, kProgramsCaption), 0, 1);
    connect(m_import, &CBitmapBtn::clicked, this, [this] { OnImportProfile(); });
    connect(m_programs, &CBitmapBtn::clicked, this, [this] { OnPrograms(); });

    m_list = new CListBoxEx(this);
    m_list->setObjectName(QStringLiteral("profileList"));
    m_list->setGeometry(Position(kPositions, kListKey).rect.toQRect());
    m_list->SetReportRightClick(true);
    // A click chooses the entry even when it was selected already (a right
    // click selects without choosing): the click counts when its press
    // changed nothing.
    connect(m_list, &QListWidget::itemPressed, this, [this] { m_pressChose = false; });
    connect(m_list, &CListBoxEx::userSelectionChanged, this, [this] {
        m_pressChose = true;
        OnListSelection();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this] {
        if (!std::exchange(m_pressChose, true))
            OnListSelection();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnListSelection(); });
    FinishSkin();

    m_list->SetColors(SkinPalette::kBlack, SkinPalette::kSelection);
    m_list->SetTextColors(SkinPalette::kWhite, SkinPalette::kWhite);
    m_list->SetNotifyWindow(this);
    RefreshList();
    m_list->show();

    show();
    m_timers.SetTimer(kFocusTimer, kFocusDelayMs);
}

void CProfileMenu::RefreshList()
{
    if (!m_list)
        return;
    m_list->clear();
    for (const QString& name : m_store.names()) {
        qCDebug(lcProfileMenu).noquote() << "listed profile" << name;
        m_list->AddItem(0, name);
    }
}

void CProfileMenu::CloseContextMenu()
{
    delete m_contextMenu.data();
    m_contextMenu.clear();
}

bool CProfileMenu::Report(ProfileStore::Outcome outcome)
{
    if (const std::optional<Warning> warning = WarningOf(outcome)) {
        CWarningDlg::Show(this, *warning, CWarningDlg::OneButton);
        return false;
    }
    return outcome == ProfileStore::Outcome::Done;
}

void CProfileMenu::OnNewProfile()
{
    CloseContextMenu();
    // The owner may close the menu while the dialog runs.
    QPointer<CProfileMenu> self(this);
    if (!MayLeaveCurrent() || !self)
        return;
    const QString path =
        m_fileDialogs.SaveFile(QStringLiteral("New profile"), m_store.data().profilesDir(), kProfileFilter);
    if (path.isEmpty() || !self)
        return;
    const ProfileStore::Outcome outcome = m_store.CreateFromFactory(path);
    RefreshList();
    if (!Report(outcome) || !self)
        return;
    platform::PostWindowMessage(m_owner, WM_PROFILE_SELECTED, 0, 0);
}

void CProfileMenu::OnImportProfile()
{
    CloseContextMenu();
    // The owner may close the menu while the dialog runs.
    QPointer<CProfileMenu> self(this);
    if (!MayLeaveCurrent() || !self)
        return;
    const QString path = m_fileDialogs.OpenFile(QStringLiteral("Import profile"),
                                                m_store.data().profilesDir(), kProfileFilter);
    if (path.isEmpty() || !self)
        return;
    const ProfileStore::Outcome outcome = m_store.Import(path);
    RefreshList();
    if (!Report(outcome) || !self)
        return;
    platform::PostWindowMessage(m_owner, WM_PROFILE_SELECTED, platform::WParam(m_list->count() - 1), 0);
}

void CProfileMenu::OnPrograms()
{
    CloseContextMenu();
    // The profile selected in the list; without a selection, the current one.
    const int row = m_list->currentRow();
    const QString profile =
        row >= 0 && row < m_store.names().size() ? m_store.names()[row] : m_store.CurrentProfile();
    if (!IsSafeFileName(profile)) {
        CWarningDlg::Show(this, Warning::NotAFileName, CWarningDlg::OneButton);
        return;
    }
    CProgramsDlg dialog(profile, m_store.data(), m_fileDialogs, this);
    dialog.move(mapToGlobal(QPoint(0, 0)));
    dialog.exec();
}

bool CProfileMenu::RenamePending() const
{
    return m_renameIndex >= 0 && m_list && !m_list->IsRenaming();
}

void CProfileMenu::CarryOutRename()
{
    const int index = std::exchange(m_renameIndex, -1);
    const QListWidgetItem* entry = m_list->item(index);
    if (!entry || index >= m_store.names().size())
        return;
    // The entry holds the committed text; after Escape it still holds the
    // old name, and there is nothing to do.
    const QString newName = entry->text();
    const ProfileStore::Outcome outcome = m_store.Rename(index, newName);
    if (outcome == ProfileStore::Outcome::Done)
        return; // the list already shows the new name
    // The old name comes back on screen before the user is told why.
    RefreshList();
    m_list->setCurrentRow(index);
    Report(outcome);
}

void CProfileMenu::OnListSelection()
{
    qCInfo(lcProfileMenu) << "list selection: row" << (m_list ? m_list->currentRow() : -1);
    CloseContextMenu();
    int index = m_list->currentRow();
    // A click that ends a rename selects too; the rename is carried out first,
    // so the profile made current is the one that exists afterwards.
    if (RenamePending()) {
        CarryOutRename();
        if (m_list->currentRow() != index)
            m_list->setCurrentRow(index);
        index = m_list->currentRow();
    }
    if (index < 0 || index >= m_store.names().size())
        return;
    MakeCurrent(index);
}

bool CProfileMenu::MayLeaveCurrent()
{
    qCInfo(lcProfileMenu) << "another profile is asked for; the owner may keep the current one";
    return !m_leaveCheck || m_leaveCheck();
}

void CProfileMenu::MakeCurrent(int index)
{
    const QString name = m_store.names()[index];
    // The owner may close the menu while it asks.
    QPointer<CProfileMenu> self(this);
    if (!MayLeaveCurrent() || !self) {
        if (self)
            m_list->setCurrentRow(m_store.names().indexOf(m_store.CurrentProfile()));
        return;
    }
    if (!m_store.SetCurrentProfile(name)) {
        Report(ProfileStore::Outcome::NotWritten);
        return;
    }
    platform::PostWindowMessage(m_owner, WM_PROFILE_SELECTED, platform::WParam(index), 0);
}

bool CProfileMenu::event(QEvent* event)
{
    static const platform::MessageMap<CProfileMenu> map{
        {WM_LISTBOX_RBUTTONUP, &CProfileMenu::OnListRightClick},
        {WM_EDITMENU_CHOICE, &CProfileMenu::OnContextCommand},
        {WM_LISTBOX_RENAMED, &CProfileMenu::OnRenameCommitted},
    };
    if (map.Dispatch(this, event))
        return true;
    return CSkinWindow::event(event);
}

void CProfileMenu::keyPressEvent(QKeyEvent* event)
{
    // No default or cancel button: Enter and Escape do nothing rather than
    // end the window.
    if (!SwallowEndKeys(event))
        CSkinWindow::keyPressEvent(event);
}

void CProfileMenu::OnListRightClick(platform::WParam index, platform::LParam)
{
    m_rightClicked = int(index);
    // A second right click while the menu shows only closes it. A menu that
    // a click elsewhere already hid (a pop-up takes that click for itself) is
    // merely hidden: it goes, and this click opens a new one.
    const bool wasOpen = m_contextMenu && m_contextMenu->isVisible();
    CloseContextMenu();
    if (wasOpen)
        return;
    const QPoint at = QCursor::pos();
    auto* menu = new CEditMenuDialog(this);
    menu->SetPosition(at.x(), at.y());
    menu->Create();
    m_contextMenu = menu;
}

void CProfileMenu::OnContextCommand(platform::WParam command, platform::LParam)
{
    QPointer<CProfileMenu> self(this);
    switch (command) {
    case kRename:
        if (m_rightClicked >= 0 && m_rightClicked < m_store.names().size() &&
            m_store.names()[m_rightClicked] == m_store.CurrentProfile()) {
            CWarningDlg::Show(this, Warning::ProfileInUse, CWarningDlg::OneButton);
            break;
        }
        StartRename();
        break;
    case kDelete:
        DeleteProfile();
        break;
    case kSaveAs:
        SaveProfileCopy();
        break;
    default:
        break;
    }
    // Also after a refusal: a hidden menu left recorded would make the next
    // right click only delete it.
    if (self)
        CloseContextMenu();
}

void CProfileMenu::StartRename()
{
    if (m_rightClicked < 0 || m_rightClicked >= m_list->count())
        return;
    qCDebug(lcProfileMenu) << "renaming the profile in row" << m_rightClicked;
    m_list->setCurrentRow(m_rightClicked);
    m_renameIndex = m_rightClicked;
    // The editor takes the keyboard, which needs this window active.
    activateWindow();
    m_list->StartRename();
}

void CProfileMenu::DeleteProfile()
{
    QPointer<CProfileMenu> self(this);
    if (CWarningDlg::Show(this, Warning::ConfirmDeleteProfile, CWarningDlg::TwoButtons) != CWarningDlg::Ok ||
        !self)
        return;
    qCDebug(lcProfileMenu) << "deleting the profile in row" << m_rightClicked;
    const ProfileStore::Outcome outcome = m_store.Delete(m_rightClicked);
    RefreshList();
    Report(outcome);
}

void CProfileMenu::SaveProfileCopy()
{
    qCDebug(lcProfileMenu) << "saving a copy of the profile in row" << m_rightClicked;
    QPointer<CProfileMenu> self(this);
    const QString path = m_fileDialogs.SaveFile(QStringLiteral("Save a copy of the profile"),
                                                m_store.data().profilesDir(), kProfileFilter);
    if (path.isEmpty() || !self)
        return;
    const ProfileStore::Outcome outcome = m_store.SaveCopy(m_rightClicked, path);
    RefreshList();
    Report(outcome);
}

void CProfileMenu::OnRenameCommitted(platform::WParam, platform::LParam)
{
    if (RenamePending())
        CarryOutRename();
}

} // namespace q5
