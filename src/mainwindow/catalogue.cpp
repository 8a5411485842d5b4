#include "mainwindow/catalogue.h"

#include "dialogs/warningdlg.h"
#include "keycapture/keycapture.h"
#include "macros/macrocompile.h"
#include "macros/macromodel.h"
#include "mainwindow/bmpmenu.h"
#include "mainwindow/functionmenus.h"
#include "platform/services.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "skin/bitmapbtn.h"
#include "skin/skinwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcCatalogue, "q5.catalogue", QtWarningMsg)

namespace q5 {

namespace {

// The string table is read for every label; one parse serves until the file
// or the skin folder changes.
const CIniFile& StringTable()
{
    static std::optional<CIniFile> table;
    const QString path = SkinProgramFolder() + QStringLiteral("skins/string.ini");
    if (!table || table->path() != path)
        table.emplace(path);
    return *table;
}

bool IsSubMenuHeader(const FunctionMenuEntry& entry)
{
    return !entry.subCodes.empty();
}

const FunctionMenuEntry* FindEntry(const FunctionMenu& menu, int code)
{
    const auto it = std::find_if(menu.entries.begin(), menu.entries.end(),
                                 [code](const FunctionMenuEntry& e) { return e.code == code; });
    return it == menu.entries.end() ? nullptr : &*it;
}

} // namespace

QString FunctionText(int code)
{
    return StringTable().GetString(QStringLiteral("STRING_FUNCTION"), QString::number(code), QString());
}

QString ProgramLabel(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString MacroLabel(const QString& macroName)
{
    return QStringLiteral("Macro (") + macroName + QStringLiteral(" )");
}

QString ButtonLabelText(const ButtonAssignment& button)
{
    switch (button.ButtonFunc) {
    case FUNC_RUN_PROGRAM:
        return ProgramLabel(FixedTextToString(button.Path));
    case FUNC_MACRO: {
        const QString name = FixedTextToString(button.MacroName);
        return MacroLabel(name.isEmpty() ? FunctionText(FUNC_MACRO) : name);
    }
    case FUNC_SINGLE_KEY:
        // A usage outside a byte names no key (a file may hold any number).
        if (button.ButtonID < 0 || button.ButtonID > 0xFF)
            return SingleKeyLabel(QString());
        return SingleKeyLabelOfUsage(std::uint8_t(button.ButtonID));
    default:
        return FunctionText(button.ButtonFunc);
    }
}

bool IsLastLeftClick(const SettingsGroup& group, int button)
{
    if (button < 0 || button >= kButtonCount || group.buttons[button].ButtonFunc != FUNC_LEFT_CLICK)
        return false;
    const auto holders =
        std::count_if(std::begin(group.buttons), std::end(group.buttons),
                      [](const ButtonAssignment& b) { return b.ButtonFunc == FUNC_LEFT_CLICK; });
    return holders == 1;
}

QString ProgramDialogFolder()
{
    const QString programs = QStringLiteral("/usr/bin");
    return QFileInfo(programs).isDir() ? programs : QDir::homePath();
}

CFunctionCatalogue::CFunctionCatalogue(QWidget* owner, SettingsRecord& working, DataFolder dataFolder,
                                       platform::FileDialogs& fileDialogs, Hooks hooks)
    : m_owner(owner), m_working(working), m_data(std::move(dataFolder)), m_fileDialogs(fileDialogs),
      m_hooks(std::move(hooks))
{
}

CFunctionCatalogue::~CFunctionCatalogue()
{
    DestroyMenu();
}

bool CFunctionCatalogue::OpenFunctionMenu(int button, QWidget* anchor)
{
    if (button < 0 || button >= kButtonCount)
        return false;
    const int g = CurrentGroupIndex(m_working);
    if (IsLastLeftClick(m_working.groups[g], button)) {
        CWarningDlg::Show(m_owner, Warning::LastLeftClick, CWarningDlg::OneButton);
        return false;
    }

    DestroyMenu();
    m_menuButton = button;
    m_menu = BuildFunctionMenu(m_owner, button, [](int code) { return FunctionText(code); });
    // Below the label, slightly indented, as the menu pictures were drawn for.
    QPoint position(5, 0);
    if (anchor) {
        const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
        position = QPoint(topLeft.x() + 5, topLeft.y() + anchor->height());
    }
    m_menu->SetPosition(position);
    m_menu->Create();
    return true;
}

CBmpMenu* CFunctionCatalogue::Menu() const
{
    return m_menu.data();
}

void CFunctionCatalogue::CloseMenu()
{
    m_menuButton = -1;
    DestroyMenu();
}

void CFunctionCatalogue::DestroyMenu()
{
    delete m_menu.data();
    m_menu.clear();
}

void CFunctionCatalogue::ApplyMenuChoice(platform::WParam positions, platform::LParam choice)
{
    DestroyMenu();
    const int button = m_menuButton;
    // Whatever happens below, the choice ends the menu's part.
    struct EndChoice
    {
        int& menuButton;
        ~EndChoice() { menuButton = -1; }
    } endChoice{m_menuButton};

    if (button < 0 || button >= kButtonCount)
        return;
    const int top = ChoiceTopId(choice);
    const int sub = ChoiceSubId(choice);
    qCDebug(lcCatalogue, "button %d: menu entry %x, sub-entry %x chose function %x, sub-function %x",
            button + 1, unsigned(positions >> 16), unsigned(positions & 0xFFFF), unsigned(top),
            unsigned(sub));
    const int g = CurrentGroupIndex(m_working);

    // Choices arrive as messages; only what this button's menu offers is
    // taken, so a stray message cannot store a code no menu has.
    const FunctionMenuEntry* entry = FindEntry(FunctionMenuOf(button), top);
    if (!entry) {
        qCWarning(lcCatalogue) << "button" << button + 1 << "offers no function" << top << "; choice ignored";
        return;
    }

    ButtonAssignment& assignment = m_working.groups[g].buttons[button];
    if (IsSubMenuHeader(*entry)) {
        const bool offered =
            std::find(entry->subCodes.begin(), entry->subCodes.end(), sub) != entry->subCodes.end();
        if (!offered || sub == kGreyedMenuId) {
            qCWarning(lcCatalogue) << "function" << top << "has no choosable entry" << sub
                                   << "; choice ignored";
            return;
        }
        assignment.ButtonFunc = std::uint8_t(sub);
        SetLabel(button, FunctionText(sub));
        return;
    }
    switch (top) {
    case FUNC_RUN_PROGRAM:
        AssignProgram(g, button);
        return;
    case FUNC_MACRO:
        StartMacroWait(button);
        return;
    case FUNC_SINGLE_KEY:
        AssignSingleKey(g, button);
        return;
    default:
        assignment.ButtonFunc = std::uint8_t(top);
        SetLabel(button, FunctionText(top));
        return;
    }
}

void CFunctionCatalogue::AssignProgram(int group, int button)
{
    const QString path = ChooseProgramFile();
    if (path.isEmpty())
        return;
    // A cut path would name some other file, or none.
    if (path.size() >= kPathUnits) {
        qCWarning(lcCatalogue) << "program path longer than" << kPathUnits - 1
                               << "characters; not assigned:" << path;
        return;
    }
    ButtonAssignment& assignment = m_working.groups[group].buttons[button];
    assignment.ButtonFunc = FUNC_RUN_PROGRAM;
    StoreFixedText(assignment.Path, path);
    SetLabelOfGroup(group, button, ProgramLabel(path));
}

void CFunctionCatalogue::AssignSingleKey(int group, int button)
{
    if (!m_hooks.captureSingleKey)
        return;
    const std::optional<CapturedKey> key = m_hooks.captureSingleKey();
    if (!key) {
        qCDebug(lcCatalogue) << "no key accepted for button" << button + 1 << "; it stays as it was";
        return;
    }
    ButtonAssignment& assignment = m_working.groups[group].buttons[button];
    assignment.ButtonFunc = FUNC_SINGLE_KEY;
    assignment.ButtonID = key->hidUsage;
    SetLabelOfGroup(group, button, SingleKeyLabel(key->name));
}

void CFunctionCatalogue::StartMacroWait(int button)
{
    if (m_hooks.showMacroList)
        m_hooks.showMacroList();
    m_macroWaitButton = button;
}

QString CFunctionCatalogue::ChooseProgramFile()
{
    // Any file may be a program here (a binary, a script), so nothing is
    // filtered out.
    return m_fileDialogs.OpenFile(QStringLiteral("Choose the program to start"), ProgramDialogFolder(),
                                  QStringLiteral("All files (*)"));
}

void CFunctionCatalogue::AssignMacroFromList(int listPosition)
{
    const int button = m_macroWaitButton;
    if (button < 0 || button >= kButtonCount)
        return;
    MacroNameList names;
    LoadMacroNames(names, m_data);
    const QString name = names.value(listPosition);
    if (name.isEmpty()) {
        // The list on screen and the list file disagree: it changed beneath us.
        qCWarning(lcCatalogue) << "no macro at list position" << listPosition << "; button" << button + 1
                               << "stays as it was";
        return;
    }
    const int g = CurrentGroupIndex(m_working);
    ButtonAssignment& assignment = m_working.groups[g].buttons[button];
    bool pauseCut = false;
    const int bytes = CompileMacroIntoButton(assignment, m_data, name, &pauseCut);
    if (bytes < 0) {
        // Without its file the button would carry the name but no events.
        qCWarning(lcCatalogue) << "macro" << name << "at list position" << listPosition
                               << "has no file; button" << button + 1 << "stays as it was";
        CWarningDlg::Show(m_owner, Warning::MacroFileGone, CWarningDlg::OneButton, name);
        return;
    }
    assignment.ButtonFunc = FUNC_MACRO;
    assignment.KeyNumber = std::uint8_t(bytes & 0xFF);
    StoreFixedText(assignment.MacroName, name);
    SetLabel(button, MacroLabel(name));
    qCDebug(lcCatalogue) << "button" << button + 1 << "gets the macro" << name;
    if (pauseCut) {
        qCInfo(lcCatalogue) << "macro" << name << "has pauses longer than the button's events can hold";
        CWarningDlg::Show(m_owner, Warning::PauseCut, CWarningDlg::OneButton);
    }
}

void CFunctionCatalogue::RefreshButtonLabels()
{
    const SettingsGroup& group = m_working.groups[CurrentGroupIndex(m_working)];
    for (int j = 0; j < kButtonCount; ++j)
        SetLabel(j, ButtonLabelText(group.buttons[j]));
}

void CFunctionCatalogue::SetLabel(int button, const QString& text)
{
    CBitmapBtn* label = m_labels[std::size_t(button)];
    if (!label)
        return;
    // The tooltip repeats the label, whose field may be too narrow for it.
    label->SetCaption(text, 2, 1);
    label->SetTooltipText(text, true);
}

void CFunctionCatalogue::SetLabelOfGroup(int group, int button, const QString& text)
{
    if (group == CurrentGroupIndex(m_working))
        SetLabel(button, text);
}

} // namespace q5
