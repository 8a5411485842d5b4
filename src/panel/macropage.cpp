#include "panel/macropage.h"

#include "panel/panelmessages.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "skin/skinpalette.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMacroPage, "q5.panel.macros", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("MACRO_BUTTON_INFO");
const QString kStrings = QStringLiteral("STRING_LEFT_MACRO_MENU");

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
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
}

void MacroPage::OnListRenamed()
{
    // Renaming comes with the macro editor; until then the list keeps the
    // names of the files.
    RebuildMacroList();
}

void MacroPage::OnEditMenuChoice(int, int) {}

void MacroPage::OnMacroListChanged()
{
    LoadAndRebuild();
}

void MacroPage::OnNew() {}

void MacroPage::OnImport() {}

} // namespace q5
