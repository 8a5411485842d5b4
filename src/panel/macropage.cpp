#include "panel/macropage.h"

#include "dialogs/editmenu.h"
#include "dialogs/warningdlg.h"
#include "dialogs/warningof.h"
#include "macroeditor/macroedit.h"
#include "macros/macrolist.h"
#include "macros/macrousers.h"
#include "panel/panelmessages.h"
#include "platform/services.h"
#include "public/inifile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "skin/skinpalette.h"

#include <QCursor>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMacroPage, "q5.panel.macros", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("MACRO_BUTTON_INFO");
const QString kStrings = QStringLiteral("STRING_LEFT_MACRO_MENU");
const QString kImportFilter = QStringLiteral("Macros File (*.mco)");

} // namespace

MacroPage::MacroPage(CSkinWindow& panel, const PanelServices& services, QWidget* owner)
    : QObject(&panel), m_panel(panel), m_services(services), m_owner(owner)
{
}

void MacroPage::Build(const SkinPictures& pictures)
{
    const auto add = [&](int key) {
        CBitmapBtn* button = SkinSetup::CreateButton(&m_panel, m_panel.Position(kPositions, key), pictures);
        button->setObjectName(QStringLiteral("MACRO_BUTTON_INFO_%1").arg(key));
        button->setFocusPolicy(Qt::NoFocus);
        const QString text = m_panel.String(kStrings, key);
        button->SetCaption(text, 0, 0);
        button->SetTooltipText(text, true);
        m_all.push_back(button);
        return button;
    };
    m_new = add(kNewButton);
    connect(m_new, &CBitmapBtn::clicked, this, &MacroPage::OnNew);
    m_import = add(kImportButton);
    connect(m_import, &CBitmapBtn::clicked, this, &MacroPage::OnImport);

    m_list = new CListBoxEx(&m_panel);
    m_list->setObjectName(QStringLiteral("MACRO_BUTTON_INFO_%1").arg(kList));
    m_list->setGeometry(m_panel.Position(kPositions, kList).rect.toQRect());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->SetGridMode(CListBoxEx::kGridLines29);
    m_list->SetReportRightClick(true);
    m_all.push_back(m_list);
}

void MacroPage::InitList()
{
    m_list->SetColors(SkinPalette::kBlack, SkinPalette::kSelection);
    m_list->SetTextColors(SkinPalette::kWhite, SkinPalette::kWhite);
    m_list->SetNotifyWindow(&m_panel);
}

CBitmapBtn* MacroPage::Button(int key) const
{
    if (key == kNewButton)
        return m_new;
    if (key == kImportButton)
        return m_import;
    return nullptr;
}

void MacroPage::LoadAndRebuild()
{
    LoadMacroNames(m_names, m_services.data);
    RebuildMacroList();
}

void MacroPage::RebuildMacroList()
{
    m_list->clear();
    for (const QString& name : m_names) {
        m_list->AddItem(0, name);
        qCDebug(lcMacroPage).noquote() << "listed macro" << name;
    }
}

void MacroPage::OnListPress(int index)
{
    // The main window decides whether a button is waiting for a macro.
    if (m_owner)
        platform::PostWindowMessage(m_owner, WM_MACRO_PICKED, platform::WParam(index), 0);
}

void MacroPage::OnListRightClick(int index)
{
    m_rightClicked = index;
    // A second right click while the menu is open only closes it. A menu the
    // user already closed by clicking elsewhere is merely hidden; it goes,
    // and a new one opens.
    const bool wasOpen = m_menu && m_menu->isVisible();
    CloseEditMenu();
    if (wasOpen)
        return;
    m_menu = new CEditMenuDialog(&m_panel);
    m_menu->SetMode(kEditMenuMode);
    const QPoint pointer = QCursor::pos();
    m_menu->SetPosition(pointer.x(), pointer.y());
    m_menu->Create();
}

CEditMenuDialog* MacroPage::EditMenu() const
{
    return m_menu;
}

void MacroPage::CloseEditMenu()
{
    delete m_menu.data();
}

QString MacroPage::RightClickedName() const
{
    return m_rightClicked >= 0 && m_rightClicked < m_names.size() ? m_names[m_rightClicked] : QString();
}

void MacroPage::UpdateButtonsOf(const QString& name, const QString& newName)
{
    const QString held = CurrentProfileName(m_services.data);
    const StoredMacroUsers stored = UpdateStoredMacroUsers(m_services.data, name, newName, held);
    // The profile in use changes in the working record only: it then counts
    // as changed, and Apply saves it and hands it to the mouse.
    const int working =
        m_services.working ? UpdateMacroUsers(*m_services.working, name, newName, m_services.data) : 0;
    qCInfo(lcMacroPage) << "macro" << name << (newName.isEmpty() ? "deleted" : "now") << newName << ":"
                        << working << "buttons of the profile in use and" << stored.buttons
                        << "of other profiles changed";
    if (working > 0 && m_owner)
        platform::PostWindowMessage(m_owner, WM_MACRO_BUTTONS_CHANGED, 0, 0);
    if (!stored.notWritten.isEmpty())
        CWarningDlg::Show(&m_panel, Warning::ProfileNotWritten, CWarningDlg::OneButton);
}

void MacroPage::OnListRenamed()
{
    const QString newName = CListBoxEx::GetLastEditText();
    const QString oldName = RightClickedName();
    const MacroListResult result = RenameMacro(m_names, m_services.data, m_rightClicked, newName);
    if (result == MacroListResult::Done && oldName != newName)
        UpdateButtonsOf(oldName, newName);
    // The list shows the names as they now are: the new one, or the old one
    // again when the rename was refused.
    RebuildMacroList();
    if (const std::optional<Warning> warning = WarningOf(result, Warning::NameListed))
        CWarningDlg::Show(&m_panel, *warning, CWarningDlg::OneButton);
}

void MacroPage::OnEditMenuChoice(int entry, int mode)
{
    if (mode == kEditMenuMode) {
        switch (entry) {
        case kMenuEdit:
            OnEdit();
            break;
        case kMenuRename:
            m_list->StartRename();
            break;
        case kMenuDelete:
            OnDelete();
            break;
        default:
            break;
        }
    }
    CloseEditMenu();
}

void MacroPage::OnEdit()
{
    const QString name = RightClickedName();
    if (name.isEmpty())
        return;
    // A missing or damaged file opens as an empty macro.
    LoadMacroBlock(m_buffer, m_services.data, name);
    int repeatType = 1;
    int repeatTime = 0;
    if (const std::optional<QString> path = m_services.data.macroPath(name)) {
        const CIniFile file(*path);
        repeatType = file.GetInt(QStringLiteral("Setting"), QStringLiteral("RepeatType"), 1);
        repeatTime = file.GetInt(QStringLiteral("Setting"), QStringLiteral("RepeatTime"), 0);
    }
    RunEditor(false, name, repeatType, repeatTime);
}

void MacroPage::OnDelete()
{
    if (m_rightClicked < 0 || m_rightClicked >= m_names.size())
        return;
    const QString name = RightClickedName();
    // Buttons that use the macro would go on sending events nobody can see
    // or edit any more: the user is told how many before it goes.
    const int users =
        (m_services.working ? CountMacroUsers(*m_services.working, name) : 0) +
        CountStoredMacroUsers(m_services.data, name, CurrentProfileName(m_services.data)).buttons;
    const int asked = users > 0
                          ? CWarningDlg::Show(&m_panel, Warning::DeleteUsedMacro, CWarningDlg::TwoButtons,
                                              QString::number(users))
                          : CWarningDlg::Show(&m_panel, Warning::ConfirmDeleteMacro, CWarningDlg::TwoButtons);
    if (asked != CWarningDlg::Ok)
        return;
    const MacroListResult result = DeleteMacro(m_names, m_services.data, m_rightClicked);
    if (users > 0 && (result == MacroListResult::Done || result == MacroListResult::FileLeftBehind))
        UpdateButtonsOf(name, QString());
    RebuildMacroList();
    if (const std::optional<Warning> warning = WarningOf(result, Warning::NameListed))
        CWarningDlg::Show(&m_panel, *warning, CWarningDlg::OneButton);
}

void MacroPage::OnMacroListChanged()
{
    LoadAndRebuild();
}

void MacroPage::OnNew()
{
    ClearMacroBuffer(m_buffer);
    RunEditor(true, QString(), 2, 1);
}

void MacroPage::RunEditor(bool isNew, const QString& name, int repeatType, int repeatTime)
{
    CloseEditMenu();
    HookLibrary* hook = m_services.keyHook ? m_services.keyHook() : nullptr;
    // On the heap and deleted here: whatever closes the panel during the
    // modal run also deletes its children.
    QPointer<CMacroEdit> editor =
        new CMacroEdit(m_buffer, m_names, m_services.data, hook, m_services.fileDialogs, &m_panel);
    editor->SetNewMacro(isNew);
    const QRect panel = m_panel.frameGeometry();
    editor->SetPosition(QPoint(panel.x() + panel.width() + 13, panel.y() + 3));
    editor->SetName(name);
    editor->SetRepeat(repeatType, repeatTime);
    const int result = editor->Run();
    const QStringList written = editor ? editor->writtenNames() : QStringList();
    delete editor.data();
    // Saved under a name, by Save, OK or Close: the buttons that carry that
    // macro take its new events, whatever ended the editor.
    for (const QString& savedName : written)
        UpdateButtonsOf(savedName, savedName);
    // The editor read the list afresh and may have added to it.
    if (result == CMacroEdit::Ok)
        LoadAndRebuild();
}

void MacroPage::OnImport()
{
    if (!m_services.fileDialogs)
        return;
    const QString path = m_services.fileDialogs->OpenFile(m_panel.String(kStrings, kImportButton),
                                                          m_services.data.macrosDir(), kImportFilter);
    if (path.isEmpty())
        return;
    const MacroListResult result = ImportMacro(m_names, m_services.data, path);
    RebuildMacroList();
    if (const std::optional<Warning> warning = WarningOf(result, Warning::MacroNameTaken))
        CWarningDlg::Show(&m_panel, *warning, CWarningDlg::OneButton);
}

} // namespace q5
