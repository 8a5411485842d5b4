#include "profiles/programsdlg.h"

#include "desktop/windowlist.h"
#include "dialogs/warningdlg.h"
#include "dialogs/warningof.h"
#include "platform/services.h"
#include "profiles/runningwindowsdlg.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "skin/skinpalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTONPOS");
const QString kStrings = QStringLiteral("STRING_PROGRAMS");

} // namespace

CProgramsDlg::CProgramsDlg(const QString& profile, const DataFolder& folder,
                           platform::FileDialogs& fileDialogs, QWidget* parent)
    : CSkinWindow(QStringLiteral("skin_programs"), parent), m_profile(profile), m_links(folder),
      m_fileDialogs(fileDialogs)
{
    setObjectName(QStringLiteral("CProgramsDlg"));
    setWindowTitle(objectName());
    LoadSkin();

    const auto button = [this](int key, int indent, int alignment) {
        CBitmapBtn* b = AddButton(kPositions, key);
        b->SetCaption(String(kStrings, key), indent, alignment);
        return b;
    };
    m_add = button(kAdd, 0, 1);
    m_addRunning = button(kAddRunning, 0, 1);
    m_remove = button(kRemove, 0, 1);
    m_close = button(kClose, 0, 0);
    CBitmapBtn* heading = AddButton(kPositions, kHeading);
    heading->SetCaption(String(kStrings, 4).arg(profile), 0, 1);
    // Only a caption: a press on it moves the window like the background.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_add, &CBitmapBtn::clicked, this, &CProgramsDlg::OnAdd);
    connect(m_addRunning, &CBitmapBtn::clicked, this, &CProgramsDlg::OnAddRunning);
    connect(m_remove, &CBitmapBtn::clicked, this, &CProgramsDlg::OnRemove);
    connect(m_close, &CBitmapBtn::clicked, this, &QDialog::accept);

    m_list = new CListBoxEx(this);
    m_list->setObjectName(QStringLiteral("programList"));
    m_list->setGeometry(Position(kPositions, kList).rect.toQRect());
    connect(m_list, &QListWidget::currentRowChanged, this, &CProgramsDlg::UpdateButtons);
    FinishSkin();
    m_list->SetColors(SkinPalette::kBlack, SkinPalette::kSelection);
    m_list->SetTextColors(SkinPalette::kWhite, SkinPalette::kWhite);
    RefreshList();
}

CBitmapBtn* CProgramsDlg::Button(Control key) const
{
    switch (key) {
    case kAdd:
        return m_add;
    case kAddRunning:
        return m_addRunning;
    case kRemove:
        return m_remove;
    case kClose:
        return m_close;
    default:
        return nullptr;
    }
}

void CProgramsDlg::RefreshList()
{
    const int row = m_list->currentRow();
    m_list->clear();
    for (const QString& program : m_links.ProgramsOf(m_profile))
        m_list->AddItem(0, program);
    m_list->setCurrentRow(qMin(row, m_list->count() - 1));
    UpdateButtons();
}

void CProgramsDlg::UpdateButtons()
{
    m_remove->setEnabled(m_list->currentRow() >= 0);
}

bool CProgramsDlg::Report(AppLinks::Outcome outcome)
{
    if (const std::optional<Warning> warning = WarningOf(outcome)) {
        CWarningDlg::Show(this, *warning, CWarningDlg::OneButton);
        return false;
    }
    return outcome == AppLinks::Outcome::Done;
}

void CProgramsDlg::OnAdd()
{
    QPointer<CProgramsDlg> self(this);
    const QString path = m_fileDialogs.OpenFile(QStringLiteral("Add a program"), StartFolder(), QString());
    if (path.isEmpty() || !self)
        return;
    LinkAndSelect(path);
}

void CProgramsDlg::OnAddRunning()
{
    QPointer<CProgramsDlg> self(this);
    const std::unique_ptr<platform::WindowList> windows = platform::MakeWindowList();
    // On the heap: whatever closes this dialog during the nested loop also
    // deletes its children.
    QPointer<CRunningWindowsDlg> picker = new CRunningWindowsDlg(*windows, this);
    const bool chosen = picker->exec() == QDialog::Accepted;
    const QString rule = picker ? picker->ChosenRule() : QString();
    delete picker.data();
    if (chosen && self && !rule.isEmpty())
        LinkAndSelect(rule);
}

void CProgramsDlg::LinkAndSelect(const QString& program)
{
    // A program linked to another profile moves here: the user just chose
    // this one for it.
    const AppLinks::Outcome outcome = m_links.Link(m_profile, program);
    RefreshList();
    if (Report(outcome))
        m_list->setCurrentRow(int(m_links.ProgramsOf(m_profile).indexOf(AppLinks::NormalProgram(program))));
}

void CProgramsDlg::OnRemove()
{
    const QListWidgetItem* entry = m_list->currentItem();
    if (!entry)
        return;
    const AppLinks::Outcome outcome = m_links.Unlink(m_profile, entry->text());
    RefreshList();
    Report(outcome);
}

void CProgramsDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        OnRemove();
        return;
    }
    CSkinWindow::keyPressEvent(event);
}

// No caption bar: the window moves by a drag anywhere on its background.
void CProgramsDlg::mousePressEvent(QMouseEvent* event)
{
    if (!m_drag.Press(event))
        CSkinWindow::mousePressEvent(event);
}

void CProgramsDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.Move(event))
        CSkinWindow::mouseMoveEvent(event);
}

void CProgramsDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Release(event);
    CSkinWindow::mouseReleaseEvent(event);
}

} // namespace q5
