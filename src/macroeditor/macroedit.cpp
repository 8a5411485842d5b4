#include "macroeditor/macroedit.h"

#include "desktop/guiservices.h"
#include "dialogs/warningdlg.h"
#include "dialogs/warningof.h"
#include "keycapture/singlekey.h"
#include "platform/messagemap.h"
#include "skin/bitmapbtn.h"
#include "skin/clredit.h"
#include "skin/listboxex.h"
#include "skin/skinfonts.h"

#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>

Q_LOGGING_CATEGORY(lcMacroEdit, "q5.macroedit", QtWarningMsg)

namespace q5 {

namespace {

const QString kPositions = QStringLiteral("BUTTON_POS");
const QString kStrings = QStringLiteral("STRING_MACRO_EDIT");
const QString kSaveAsFilter = QStringLiteral("Macro File (*.mco)");

constexpr int kListId = 0x1012;
constexpr int kNameFieldId = 0x5001;
constexpr int kDelayFieldId = 0x5002;
constexpr int kRepeatFieldId = 0x5003;
constexpr int kCaptionGlyphStrip = 11;
constexpr int kCaptionGlyphIndent = 24;
constexpr int kFieldLength = 5;

static_assert(int(RowArrow::Press) == CListBoxEx::kPressArrow);
static_assert(int(RowArrow::Release) == CListBoxEx::kReleaseArrow);

// How a button lays out its caption.
enum class CaptionLook
{
    None,
    Left,       // from the left edge of the button
    UnderGlyph, // centred below the glyph strip at the top
    AfterGlyph, // from the left, after the glyph at the left
    Small,      // at the indent, in the small size
};

CaptionLook LookOf(int key)
{
    switch (key) {
    case CMacroEdit::kSelectAll:
    case CMacroEdit::kSelectNone:
    case CMacroEdit::kInsertKey:
    case CMacroEdit::kPaste:
        return CaptionLook::UnderGlyph;
    case CMacroEdit::kDelete:
    case CMacroEdit::kCopy:
        return CaptionLook::AfterGlyph;
    default:
        if (key >= 20 && key <= 25)
            return CaptionLook::Small;
        if (key <= 25)
            return CaptionLook::Left;
        return CaptionLook::None;
    }
}

// The pause the delay field holds, read the way a C library's atoi would,
// so that a field left as " 120" still counts.
int DelayFieldValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'-'))
        return -LeadingDigitsValue(trimmed.mid(1));
    return LeadingDigitsValue(trimmed.startsWith(u'+') ? trimmed.mid(1) : trimmed);
}

} // namespace

CMacroEdit::CMacroEdit(MacroBuffer& buffer, MacroNameList& names, const DataFolder& folder, HookLibrary* hook,
                       platform::FileDialogs* fileDialogs, QWidget* parent)
    : CSkinWindow(QStringLiteral("skin_macro"), parent), m_buffer(buffer), m_names(names), m_folder(folder),
      m_hook(hook), m_fileDialogs(fileDialogs), m_rows(buffer), m_recorder(m_rows),
      m_timers([this](platform::WindowTimers::TimerId id) {
          if (id == kDelayCapTimer)
              m_delay->ApplyValueLimit();
      })
{
    setObjectName(QStringLiteral("CMacroEdit"));
    // How scripts and end-to-end tests find the window on the screen.
    setWindowTitle(QStringLiteral("CMacroEdit"));
    if (!m_fileDialogs) {
        m_ownFileDialogs = std::make_unique<platform::QtFileDialogs>(this);
        m_fileDialogs = m_ownFileDialogs.get();
    }
    m_fieldFont = SkinFont(kFaceRegular, 12);
    LoadSkin(QStringLiteral("Screen"));
    CreateControls();
    FinishSkin();
    // Centred first; the opener's position is taken when the window starts.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    m_timers.SetTimer(kDelayCapTimer, kDelayCapPeriodMs);
}

CMacroEdit::~CMacroEdit()
{
    if (m_initialised && m_hook) {
        m_hook->RemoveHook();
        m_hook->RemoveMouseHook();
    }
}

void CMacroEdit::CreateControls()
{
    for (int key = 1; key <= kLastButton; ++key) {
        CBitmapBtn* button = AddButton(kPositions, key);
        m_buttons[std::size_t(key)] = button;
        // The buttons never take the focus, so Enter and Escape always reach
        // the window's own key handling.
        button->setFocusPolicy(Qt::NoFocus);
        const QString caption = key <= 25 ? String(kStrings, key) : QString();
        const QSize size = button->size();
        switch (LookOf(key)) {
        case CaptionLook::Left:
            button->SetCaption(caption, 0, 1);
            break;
        case CaptionLook::UnderGlyph:
            button->SetTextRect(
                QRect(0, kCaptionGlyphStrip, size.width(), size.height() - kCaptionGlyphStrip));
            button->SetCaption(caption, 0, 0);
            break;
        case CaptionLook::AfterGlyph:
            button->SetTextRect(
                QRect(kCaptionGlyphIndent, 0, size.width() - kCaptionGlyphIndent, size.height()));
            button->SetCaption(caption, 0, 1);
            break;
        case CaptionLook::Small:
            button->SetCaption(caption, 0, 3);
            button->SetFontSize(11);
            break;
        case CaptionLook::None:
            break;
        }
        if (key == kTitle) {
            // The window's heading, in the bold face at 13.
            button->SetFontSize(12);
            button->SetBold(true);
        }
        if (!caption.isEmpty())
            button->SetTooltipText(caption);
        if (key >= kCustomDelay && key <= kRepeatCount)
            button->SetToggleMode(true);
        connect(button, &CBitmapBtn::clicked, this, [this, key] { OnButton(key); });
    }
    m_buttons[kStop]->setEnabled(false);

    m_list = new CListBoxEx(this);
    m_list->setObjectName(kPositions + QStringLiteral("_32"));
    m_list->setProperty("controlId", kListId);
    m_list->setGeometry(Position(kPositions, kList).rect.toQRect());
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->SetGridMode(CListBoxEx::kGridNone);
    m_list->SetFillSelection(true);
    m_list->SetReportRightClick(true);
    m_list->installEventFilter(this);

    const auto field = [this](int key, int id, int maxLength) {
        auto* edit = new CClrEdit(this);
        edit->setObjectName(kPositions + u'_' + QString::number(key));
        edit->setProperty("controlId", id);
        edit->setGeometry(Position(kPositions, key).rect.toQRect());
        edit->setMaxLength(maxLength);
        edit->setFont(m_fieldFont);
        edit->setFrame(false);
        edit->SetTextColor(SkinPalette::kWhite);
        edit->SetBkColor(SkinPalette::kBlack);
        edit->installEventFilter(this);
        return edit;
    };
    m_name = field(kNameField, kNameFieldId, kMaxNameLength);
    m_delay = field(kDelayField, kDelayFieldId, kFieldLength);
    m_delay->setText(QStringLiteral("50"));
    m_delay->SetValueLimit(kMaxDelayMs); // applied by the window's own timer
    m_repeat = field(kRepeatField, kRepeatFieldId, kFieldLength);
    m_repeat->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_repeat));
    m_repeat->SetValueLimit(kMaxRepeat);
    m_repeat->StartLimitTimer();
    m_repeat->setText(QString::number(m_repeatTime));
}

CBitmapBtn* CMacroEdit::button(int key) const
{
    if (key < 1 || key > kLastButton)
        return nullptr;
    return m_buttons[std::size_t(key)];
}

void CMacroEdit::SetRepeat(int repeatType, int repeatTime)
{
    m_repeatType = repeatType;
    m_repeatTime = repeatTime;
    m_repeat->setText(QString::number(repeatTime));
}

int CMacroEdit::Run()
{
    if (ScriptedMacroEdit* script = ScriptedMacroEdit::Active()) {
        show();
        const int answer = script->Answer(*this);
        // A script that ended the editor by its buttons gave its result.
        const int result = isVisible() ? answer : this->result();
        hide();
        return result == Ok ? Ok : Cancel;
    }
    return exec() == Ok ? Ok : Cancel;
}

void CMacroEdit::showEvent(QShowEvent* event)
{
    OnInitDialog();
    CSkinWindow::showEvent(event);
}

void CMacroEdit::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    qCDebug(lcMacroEdit) << "OnInitDialog";

    m_buttons[kCustomDelay]->SetPressed(true);
    m_buttons[kShortDelay]->SetPressed(false);
    ShowRepeatIndicators();

    if (m_hook) {
        m_hook->InstallHook(this);
        m_hook->InstallMouseHook(this);
        m_hook->EnableHook(false);
    }

    LoadMacroNames(m_names, m_folder);
    // A file whose entries do not alternate event and pause is brought into
    // row layout here; that is a change the user may want to save.
    if (m_rows.BuildRows())
        m_modified = true;
    ShowRows();

    m_list->SetColors(SkinPalette::kBlack, SkinPalette::kSelection);
    m_list->SetTextColors(SkinPalette::kWhite, SkinPalette::kWhite);

    m_name->setText(m_initialName);
    if (!m_position.isNull())
        move(m_position);
}

bool CMacroEdit::event(QEvent* event)
{
    static const platform::MessageMap<CMacroEdit> map{
        {WM_KEYHOOK_REPORT, &CMacroEdit::OnHookReport},
        {WM_MOUSEHOOK_REPORT, &CMacroEdit::OnHookReport},
    };
    if (map.Dispatch(this, event))
        return true;
    return CSkinWindow::event(event);
}

bool CMacroEdit::HandleKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter neither saves nor closes: a name typed and confirmed with
        // Enter must not end the window.
        return true;
    case Qt::Key_Escape:
        // While recording, Escape is a key of the macro like any other: the
        // hook records it and the window stays. Otherwise it is the Close
        // button, so a recording is never thrown away without a question.
        if (!m_recorder.recording())
            OnClose();
        return true;
    default:
        return false;
    }
}

bool CMacroEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (HandleKey(event))
        return true;
    return CSkinWindow::eventFilter(watched, event);
}

void CMacroEdit::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        CSkinWindow::keyPressEvent(event);
}

void CMacroEdit::OnButton(int key)
{
    switch (key) {
    case kSaveAs:
        OnSaveAs();
        break;
    case kSave:
        OnSave();
        break;
    case kCancel:
        done(Cancel);
        break;
    case kOk:
        OnOk();
        break;
    case kSelectAll:
        TakeSelection();
        m_rows.SelectAll();
        ShowRows();
        break;
    case kSelectNone:
        TakeSelection();
        m_rows.SelectNone();
        ShowRows();
        break;
    case kMoveUp:
        RunRowOperation(&MacroRows::MoveUp);
        break;
    case kMoveDown:
        RunRowOperation(&MacroRows::MoveDown);
        break;
    case kDelete:
        RunRowOperation(&MacroRows::Delete);
        break;
    case kCopy:
        TakeSelection();
        m_rows.Copy();
        break;
    case kInsertKey:
        OnInsertKey();
        break;
    case kPaste:
        RunRowOperation(&MacroRows::Paste);
        break;
    case kRecord:
        OnRecord();
        break;
    case kStop:
        OnStop();
        break;
    case kApplyDelay:
        OnApplyDelay();
        break;
    case kCustomDelay:
        OnDelayMode(true);
        break;
    case kShortDelay:
        OnDelayMode(false);
        break;
    case kRepeatWhileHeld:
        OnRepeatType(1);
        break;
    case kRepeatCount:
        OnRepeatType(2);
        break;
    case kClose:
        OnClose();
        break;
    default:
        break;
    }
}

void CMacroEdit::OnHookReport(platform::WParam wParam, platform::LParam lParam)
{
    RecordReport(wParam, lParam);
}

bool CMacroEdit::RecordReport(platform::WParam wParam, platform::LParam lParam)
{
    if (!m_recorder.recording()) {
        // Between recordings the hook runs only for Insert key's dialog.
        if (!IsMouseReport(wParam))
            m_capture.HandleKeyReport(wParam, lParam);
        return false;
    }
    bool pointerOnStop = false;
    if (IsMouseReport(wParam)) {
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        pointerOnStop = m_buttons[kStop]->geometry().contains(pointer);
    }
    switch (m_recorder.RecordReport(wParam, lParam, pointerOnStop)) {
    case MacroRecorder::Outcome::Recorded:
        ShowLastRecorded();
        return true;
    case MacroRecorder::Outcome::LimitReached:
        StopRecording();
        CWarningDlg::Show(this, Warning::TooManyEvents, CWarningDlg::OneButton);
        return false;
    case MacroRecorder::Outcome::Ignored:
        return false;
    }
    return false;
}

void CMacroEdit::SetEditingEnabled(bool enabled)
{
    for (int key = kSelectAll; key <= kPaste; ++key)
        m_buttons[std::size_t(key)]->setEnabled(enabled);
}

void CMacroEdit::OnRecord()
{
    m_recorder.Start();
    m_buttons[kRecord]->setEnabled(false);
    m_buttons[kStop]->setEnabled(true);
    SetEditingEnabled(false);
    ShowRows();
    m_list->setFocus();
    if (m_hook)
        m_hook->EnableHook(true);
}

void CMacroEdit::StopRecording()
{
    if (m_hook)
        m_hook->EnableHook(false);
    m_buttons[kRecord]->setEnabled(true);
    m_buttons[kStop]->setEnabled(false);
    SetEditingEnabled(true);
    m_recorder.Stop();
    m_modified = true;
}

void CMacroEdit::OnStop()
{
    // Reports already queued behind the click belong to the recording.
    QCoreApplication::sendPostedEvents(this, platform::WindowMessageEvent::EventType());
    StopRecording();
}

void CMacroEdit::OnRepeatType(int type)
{
    m_repeatType = type;
    ShowRepeatIndicators();
    m_modified = true;
}

void CMacroEdit::ShowRepeatIndicators()
{
    m_buttons[kRepeatLamp]->SetPressed(true);
    m_buttons[kRepeatWhileHeld]->SetPressed(m_repeatType == 1);
    m_buttons[kRepeatCount]->SetPressed(m_repeatType == 2);
}

void CMacroEdit::OnDelayMode(bool custom)
{
    m_buttons[kCustomDelay]->SetPressed(custom);
    m_buttons[kShortDelay]->SetPressed(!custom);
    m_modified = true;
}

bool CMacroEdit::ShowResult(MacroRows::Result result)
{
    switch (result) {
    case MacroRows::Result::Done:
        m_modified = true;
        ShowRows();
        return true;
    case MacroRows::Result::NoRoom:
        CWarningDlg::Show(this, Warning::TooManyEvents, CWarningDlg::OneButton);
        return false;
    case MacroRows::Result::DelayTooShort:
        CWarningDlg::Show(this, Warning::DelayTooShort, CWarningDlg::OneButton);
        return false;
    case MacroRows::Result::Nothing:
        return false;
    }
    return false;
}

void CMacroEdit::RunRowOperation(MacroRows::Result (MacroRows::*operation)())
{
    TakeSelection();
    ShowResult((m_rows.*operation)());
}

void CMacroEdit::OnInsertKey()
{
    TakeSelection();
    // The room is checked before the selection, as for Paste.
    if (m_rows.CheckInsertRoom() == MacroRows::Result::NoRoom) {
        ShowResult(MacroRows::Result::NoRoom);
        return;
    }
    if (m_rows.Selected().size() != 1)
        return;

    // The editor is the key-capture owner while the dialog runs: the hook
    // reports to it, and it tells the dialog the key.
    m_capture.Reset();
    if (m_hook)
        m_hook->EnableHook(true);
    // Without a key hook the dialog says that no key can reach it.
    const int result = CSingleKey::Run(m_hook && m_hook->isLoaded());
    if (result == CSingleKey::Ok && m_capture.hasCapture() && !m_capture.capturedName().isEmpty())
        ShowResult(m_rows.InsertKey(m_capture.keyNumber(), m_capture.capturedName()));
    if (m_hook)
        m_hook->EnableHook(false);
}

void CMacroEdit::OnApplyDelay()
{
    TakeSelection();
    if (m_buttons[kCustomDelay]->IsPressed()) {
        m_delay->ApplyValueLimit();
        ShowResult(m_rows.ApplyCustomDelay(DelayFieldValue(m_delay->text())));
    } else {
        ShowResult(m_rows.ApplyShortDelay());
    }
}

CMacroEdit::SaveOutcome CMacroEdit::SaveUnder(const QString& name)
{
    m_repeat->ApplyValueLimit();
    MacroProperties properties;
    properties.RepeatType = m_repeatType;
    properties.RepeatTime = m_repeatTime;
    // A new macro saved once by this run is this run's own file from then on.
    const bool isNew = m_newMacro && !m_savedNames.contains(name);
    const MacroSaveResult result =
        SaveMacroFile(m_names, m_buffer, properties, m_folder, name, isNew, m_repeat->text());
    if (const std::optional<Warning> warning = WarningOf(result)) {
        if (result == MacroSaveResult::WriteFailed)
            qCWarning(lcMacroEdit) << "the macro" << name << "could not be written to"
                                   << m_folder.macrosDir();
        CWarningDlg::Show(this, *warning, CWarningDlg::OneButton);
        return SaveOutcome::Refused;
    }
    m_repeatTime = properties.RepeatTime;
    if (m_newMacro)
        m_savedNames.insert(name);
    if (!m_writtenNames.contains(name))
        m_writtenNames << name;
    if (!SaveMacroNames(m_names, m_folder)) {
        qCWarning(lcMacroEdit) << "the macro list could not be written";
        CWarningDlg::Show(this, Warning::MacroNotWritten, CWarningDlg::OneButton);
    }
    m_modified = false;
    // The panel's list shows the saved macro at once, however the window ends.
    if (parent())
        platform::PostWindowMessage(parent(), WM_MACROLIST_CHANGED, 0, 0);
    return SaveOutcome::Saved;
}

bool CMacroEdit::SaveUnderNameField(bool mustBalance)
{
    if (mustBalance && MacroBalance(m_buffer) != 0) {
        CWarningDlg::Show(this, Warning::Unbalanced, CWarningDlg::OneButton);
        return false;
    }
    const QString name = m_name->text();
    if (name.isEmpty()) {
        CWarningDlg::Show(this, Warning::MacroHasNoName, CWarningDlg::OneButton);
        m_name->setFocus();
        return false;
    }
    return SaveUnder(name) == SaveOutcome::Saved;
}

void CMacroEdit::OnSave()
{
    SaveUnderNameField(true);
}

void CMacroEdit::OnOk()
{
    // A refused save keeps the window, and what was recorded, open.
    if (SaveUnderNameField(true))
        done(Ok);
}

void CMacroEdit::OnClose()
{
    if (!m_modified) {
        done(Cancel);
        return;
    }
    const int answer = CWarningDlg::Ask(this, Warning::UnsavedChanges, CWarningDlg::TwoButtons);
    // Escape at the question takes it back: the editor stays with the macro.
    if (answer == CWarningDlg::Dismissed)
        return;
    if (answer != CWarningDlg::Ok) {
        done(Cancel);
        return;
    }
    // A balanced macro is not required here. Without a usable name the user
    // is told and stays in the window with the macro.
    if (SaveUnderNameField(false))
        done(Ok);
}

void CMacroEdit::OnSaveAs()
{
    const QString path =
        m_fileDialogs->SaveFile(String(kStrings, kSaveAs), m_folder.macrosDir(), kSaveAsFilter);
    if (path.isEmpty())
        return;
    // Whatever folder was chosen, the macro goes to the macros folder under
    // the chosen title.
    SaveUnder(QFileInfo(path).completeBaseName());
}

void CMacroEdit::TakeSelection()
{
    const int n = std::min(m_rows.count(), m_list->count());
    for (int i = 0; i < n; ++i)
        m_rows.SetSelected(i, m_list->item(i)->isSelected());
}

void CMacroEdit::ShowRows()
{
    const QSignalBlocker block(m_list);
    const std::vector<MacroRow>& rows = m_rows.rows();
    while (m_list->count() > int(rows.size()))
        delete m_list->takeItem(m_list->count() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int index = int(i);
        const QString text = rows[i].text();
        const std::int64_t entryData = EntryDataOf(rows[i].arrow);
        if (index >= m_list->count()) {
            m_list->AddItem(entryData, text);
        } else {
            QListWidgetItem* item = m_list->item(index);
            if (item->text() != text)
                item->setText(text);
            if (m_list->ItemData(index) != entryData)
                m_list->SetItemData(index, entryData);
        }
        m_list->item(index)->setSelected(rows[i].selected);
    }
    if (m_rows.caret() >= 0 && m_rows.caret() < m_list->count()) {
        m_list->setCurrentRow(m_rows.caret(), QItemSelectionModel::NoUpdate);
        m_list->scrollToItem(m_list->item(m_rows.caret()));
    }
    m_list->viewport()->update();
}

void CMacroEdit::ShowLastRecorded()
{
    // Only the last two rows change while recording: the pause of the row
    // before and the new row.
    const std::vector<MacroRow>& rows = m_rows.rows();
    const int n = int(rows.size());
    if (m_list->count() != n - 1) {
        ShowRows();
        return;
    }
    const QSignalBlocker block(m_list);
    if (n >= 2)
        m_list->item(n - 2)->setText(rows[std::size_t(n - 2)].text());
    m_list->AddItem(EntryDataOf(rows.back().arrow), rows.back().text());
    m_list->setCurrentRow(n - 1, QItemSelectionModel::NoUpdate);
    m_list->scrollToItem(m_list->item(n - 1));
}

} // namespace q5
