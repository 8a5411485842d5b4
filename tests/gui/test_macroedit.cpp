// The macro editor offscreen, built from the generated default skin: its
// controls, recording through the hook's report messages, the row buttons,
// the fields' caps, the keys, and what Save, OK, Close and Save as do with
// good and bad names, unbalanced macros and a folder that cannot be written.
#include "macroeditor/macroedit.h"

#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "keycapture/singlekey.h"
#include "macros/keytables.h"
#include "platform/platformtest.h"
#include "public/inifile.h"
#include "skin/bitmapbtn.h"
#include "skin/clredit.h"
#include "skin/listboxex.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace q5;
using platform::PostWindowMessage;
using platform::ScriptedFileDialogs;

namespace {

constexpr std::int64_t kPress = 0;
constexpr std::int64_t kRelease = 0x80;

// A key pressed and released on a widget; `text` is what it types.
void SendKey(QWidget* target, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

void Type(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        SendKey(target, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - u'A'),
                QString(c));
}

class MacroEditTest : public test::ScopedBuiltSkinTest
{
protected:
    void SetUp() override
    {
        ScopedBuiltSkinTest::SetUp();
        m_parent = std::make_unique<test::MessageRecorderOn<QWidget>>();
        ClearMacroBuffer(m_buffer);
    }

    void TearDown() override
    {
        m_editor.reset();
        m_parent.reset();
        ScopedBuiltSkinTest::TearDown();
    }

    // An editor on the temporary data folder, shown (which initialises it)
    // and on a clock the test sets.
    CMacroEdit& Open(bool isNew = true, const QString& name = QString())
    {
        m_editor =
            std::make_unique<CMacroEdit>(m_buffer, m_names, m_folder, nullptr, &m_dialogs, m_parent.get());
        m_editor->SetNewMacro(isNew);
        m_editor->SetName(name);
        m_editor->recorder().SetClock([this] { return m_now; });
        m_editor->show();
        return *m_editor;
    }

    void Click(int key) { m_editor->button(key)->click(); }

    // A hook report as the library posts it, delivered.
    void Report(std::uint32_t message, std::uint64_t w, std::int64_t l, std::uint32_t at)
    {
        m_now = at;
        PostWindowMessage(m_editor.get(), message, w, l);
        QCoreApplication::sendPostedEvents(m_editor.get(), platform::WindowMessageEvent::EventType());
    }
    void Key(std::uint64_t vk, std::int64_t flags, std::uint32_t at)
    {
        Report(WM_KEYHOOK_REPORT, vk, flags, at);
    }

    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_editor->list()->count(); ++i)
            out.push_back(m_editor->list()->item(i)->text().toStdString());
        return out;
    }

    void Record(std::initializer_list<std::pair<std::uint64_t, std::int64_t>> keys)
    {
        Click(CMacroEdit::kRecord);
        std::uint32_t at = 1000;
        for (const auto& [vk, flags] : keys)
            Key(vk, flags, at += 100);
        Click(CMacroEdit::kStop);
    }

    QString MacroFile(const QString& name) const
    {
        return m_dir.file(QStringLiteral("Macros/") + name + QStringLiteral(".mco"));
    }

    test::TempDataFolder m_dir;
    DataFolder m_folder{m_dir.root()};
    MacroBuffer m_buffer{};
    MacroNameList m_names;
    ScriptedFileDialogs m_dialogs;
    ScriptedWarnings m_warnings;
    std::uint32_t m_now = 1000;
    std::unique_ptr<test::MessageRecorderOn<QWidget>> m_parent;
    std::unique_ptr<CMacroEdit> m_editor;
};

TEST_F(MacroEditTest, IsBuiltFromItsSkin)
{
    CMacroEdit& editor = Open();
    for (int key = 1; key <= CMacroEdit::kLastButton; ++key)
        ASSERT_NE(editor.button(key), nullptr) << key;
    EXPECT_EQ(editor.button(CMacroEdit::kRecord)->GetCaption(), QStringLiteral("Record"));
    EXPECT_EQ(editor.button(CMacroEdit::kRecord)->TooltipText(), QStringLiteral("Record"));
    EXPECT_FALSE(editor.button(CMacroEdit::kStop)->isEnabled());
    EXPECT_TRUE(editor.button(CMacroEdit::kCustomDelay)->IsPressed());
    EXPECT_FALSE(editor.button(CMacroEdit::kShortDelay)->IsPressed());
    EXPECT_TRUE(editor.button(CMacroEdit::kRepeatLamp)->IsPressed());
    EXPECT_FALSE(editor.button(CMacroEdit::kRepeatWhileHeld)->IsPressed());
    EXPECT_TRUE(editor.button(CMacroEdit::kRepeatCount)->IsPressed());
    EXPECT_EQ(editor.delayField()->text(), QStringLiteral("50"));
    EXPECT_EQ(editor.repeatField()->text(), QStringLiteral("1"));
    EXPECT_EQ(editor.nameField()->maxLength(), 15);
    EXPECT_EQ(editor.list()->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(editor.size(), QSize(560, 400));
    EXPECT_FALSE(editor.isModified());
}

TEST_F(MacroEditTest, RecordsKeysAndMouseButtonsWithTheirPauses)
{
    CMacroEdit& editor = Open();
    Click(CMacroEdit::kRecord);
    EXPECT_FALSE(editor.button(CMacroEdit::kRecord)->isEnabled());
    EXPECT_TRUE(editor.button(CMacroEdit::kStop)->isEnabled());
    for (int key = CMacroEdit::kSelectAll; key <= CMacroEdit::kPaste; ++key)
        EXPECT_FALSE(editor.button(key)->isEnabled()) << key;

    Key(0x41, kPress, 5000);
    Key(0x41, kRelease, 5230);
    Key(0x5B, 0x01, 5300); // left Windows
    Key(0x0D, 0x01, 5400); // keypad Enter
    Report(WM_MOUSEHOOK_REPORT, 0x201, 0, 5500);
    Report(WM_MOUSEHOOK_REPORT, 0x202, 0, 5620);
    Click(CMacroEdit::kStop);

    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"A       200 MS", "A       50 MS",
                                                     "Left Windows       100 MS", "Num Enter       100 MS",
                                                     "Left Button       100 MS", "Left Button"}));
    EXPECT_EQ(editor.list()->ItemData(0), CListBoxEx::kPressArrow);
    EXPECT_EQ(editor.list()->ItemData(1), CListBoxEx::kReleaseArrow);
    EXPECT_EQ(editor.list()->ItemData(5), CListBoxEx::kReleaseArrow);
    EXPECT_EQ(m_buffer.entries[4].code, 0x9C);
    EXPECT_EQ(m_buffer.entries[6].code, 0x74);
    EXPECT_EQ(m_buffer.entries[8].code, kKeyMouseLeft);
    EXPECT_EQ(m_buffer.entryCount, 11);
    EXPECT_TRUE(editor.isModified());
    EXPECT_TRUE(editor.button(CMacroEdit::kRecord)->isEnabled());
    EXPECT_FALSE(editor.button(CMacroEdit::kStop)->isEnabled());
    EXPECT_TRUE(editor.button(CMacroEdit::kDelete)->isEnabled());

    // Nothing is recorded once stopped.
    Key(0x42, kPress, 6000);
    EXPECT_EQ(editor.list()->count(), 6);
}

TEST_F(MacroEditTest, TheFortyFirstEventStopsRecordingWithWarning11)
{
    CMacroEdit& editor = Open();
    Click(CMacroEdit::kRecord);
    for (int i = 0; i < MaxMacroEvents; ++i)
        Key(0x41, i % 2 ? kRelease : kPress, 1000 + std::uint32_t(i) * 100);
    EXPECT_TRUE(m_warnings.messages().empty());
    Key(0x42, kPress, 9000);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::TooManyEvents});
    EXPECT_FALSE(editor.isRecording());
    EXPECT_TRUE(editor.button(CMacroEdit::kRecord)->isEnabled());
    EXPECT_FALSE(editor.button(CMacroEdit::kStop)->isEnabled());
    EXPECT_EQ(editor.list()->count(), MaxMacroEvents);
    EXPECT_EQ(CountMacroEvents(m_buffer), MaxMacroEvents);
}

TEST_F(MacroEditTest, RowButtonsWorkOnTheListsSelection)
{
    CMacroEdit& editor = Open();
    Record({{0x41, kPress}, {0x41, kRelease}, {0x42, kPress}, {0x42, kRelease}});
    CListBoxEx* list = editor.list();

    // BuildRows-style selection after recording is the caller's; select row 1
    // by hand and move it up.
    list->clearSelection();
    list->item(1)->setSelected(true);
    Click(CMacroEdit::kMoveUp);
    EXPECT_EQ(m_buffer.entries[0].param, 0);
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_FALSE(list->item(1)->isSelected());

    Click(CMacroEdit::kSelectAll);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->item(i)->isSelected()) << i;
    Click(CMacroEdit::kSelectNone);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_FALSE(list->item(i)->isSelected()) << i;

    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    Click(CMacroEdit::kDelete);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(m_buffer.entryCount, 3);

    // Apply delay: custom 30 is refused, 120 gives 100 MS; 25 ms mode.
    list->item(0)->setSelected(true);
    editor.delayField()->setText(QStringLiteral("30"));
    Click(CMacroEdit::kApplyDelay);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::DelayTooShort});
    editor.delayField()->setText(QStringLiteral("120"));
    Click(CMacroEdit::kApplyDelay);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("A       100 MS"));
    Click(CMacroEdit::kShortDelay);
    EXPECT_TRUE(editor.button(CMacroEdit::kShortDelay)->IsPressed());
    EXPECT_FALSE(editor.button(CMacroEdit::kCustomDelay)->IsPressed());
    Click(CMacroEdit::kApplyDelay);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("A       25 MS"));
    EXPECT_EQ(m_buffer.entries[1].param, 0);
}

TEST_F(MacroEditTest, InsertKeyCapturesTheKeyThroughTheSingleKeyDialog)
{
    CMacroEdit& editor = Open();
    Record({{0x41, kPress}, {0x41, kRelease}});
    editor.list()->clearSelection();
    editor.list()->item(1)->setSelected(true);

    QString shown;
    ScriptedSingleKey script([&](CSingleKey& dialog) {
        // The hook reports to the editor, which tells the dialog.
        Key(0x20, kPress, 9000);
        QCoreApplication::sendPostedEvents(&dialog, platform::WindowMessageEvent::EventType());
        shown = dialog.KeyName();
        return int(CSingleKey::Ok);
    });
    Click(CMacroEdit::kInsertKey);
    EXPECT_EQ(script.runs(), 1);
    EXPECT_EQ(shown, QStringLiteral("Space Bar"));
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"A       100 MS", "A       50 MS",
                                                     "Space Bar       50 MS", "Space Bar"}));
    EXPECT_EQ(m_buffer.entries[4].code, 0x57);

    // Escape is captured like any other key (that it ends nothing while a
    // hook runs is the dialog's own test).
    ScriptedSingleKey escape([&](CSingleKey& dialog) {
        Key(0x1B, kPress, 9100);
        QCoreApplication::sendPostedEvents(&dialog, platform::WindowMessageEvent::EventType());
        shown = dialog.KeyName();
        return int(CSingleKey::Ok);
    });
    editor.list()->clearSelection();
    editor.list()->item(3)->setSelected(true);
    Click(CMacroEdit::kInsertKey);
    EXPECT_EQ(shown, KeyNameOf(VkToKeyNumber(0x1B)));
    ASSERT_EQ(editor.list()->count(), 6);
    for (int row : {4, 5})
        EXPECT_TRUE(editor.list()->item(row)->text().startsWith(shown))
            << editor.list()->item(row)->text().toStdString();

    // OK without a key reported inserts nothing.
    ScriptedSingleKey noKey([](CSingleKey&) { return int(CSingleKey::Ok); });
    editor.list()->clearSelection();
    editor.list()->item(0)->setSelected(true);
    Click(CMacroEdit::kInsertKey);
    EXPECT_EQ(editor.list()->count(), 6);
}

TEST_F(MacroEditTest, InsertKeyWithoutRoomWarnsBeforeAskingForTheKey)
{
    CMacroEdit& editor = Open();
    Click(CMacroEdit::kRecord);
    for (int i = 0; i < 39; ++i)
        Key(0x41, i % 2 ? kRelease : kPress, 1000 + std::uint32_t(i) * 100);
    Click(CMacroEdit::kStop);
    ScriptedSingleKey script([](CSingleKey&) { return int(CSingleKey::Ok); });
    editor.list()->clearSelection();
    Click(CMacroEdit::kInsertKey);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::TooManyEvents});
    EXPECT_EQ(script.runs(), 0);
}

TEST_F(MacroEditTest, FieldsAreCapped)
{
    CMacroEdit& editor = Open();
    editor.delayField()->setText(QStringLiteral("20000"));
    EXPECT_TRUE(test::WaitFor([&] { return editor.delayField()->text() == QStringLiteral("12750"); }));

    editor.repeatField()->clear();
    Type(editor.repeatField(), QStringLiteral("4a0000"));
    EXPECT_EQ(editor.repeatField()->text(), QStringLiteral("40000"));
    EXPECT_TRUE(test::WaitFor([&] { return editor.repeatField()->text() == QStringLiteral("32767"); }));
}

TEST_F(MacroEditTest, EnterNeitherSavesNorClosesAndEscapeIsTheCloseButton)
{
    CMacroEdit& editor = Open(true, QStringLiteral("Keep"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    for (QWidget* target : std::initializer_list<QWidget*>{editor.nameField(), editor.delayField(),
                                                           editor.repeatField(), editor.list(), &editor}) {
        SendKey(target, Qt::Key_Return);
        SendKey(target, Qt::Key_Enter);
    }
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(QFile::exists(MacroFile(QStringLiteral("Keep"))));

    // A changed macro: Escape asks as Close does, and Escape at the question
    // takes it back.
    m_warnings.QueueAnswer(CWarningDlg::Dismissed);
    SendKey(editor.nameField(), Qt::Key_Escape);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::UnsavedChanges});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(ListTexts().size(), 2u) << "the recording is kept";

    // Declined: closed without saving.
    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    SendKey(editor.nameField(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), CMacroEdit::Cancel);
    EXPECT_FALSE(QFile::exists(MacroFile(QStringLiteral("Keep"))));

    // Confirmed: saved under the name field, as Close does.
    CMacroEdit& again = Open(true, QStringLiteral("Keep"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    SendKey(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), CMacroEdit::Ok);
    EXPECT_TRUE(QFile::exists(MacroFile(QStringLiteral("Keep"))));

    // Unchanged: cancelled without a question.
    const std::size_t asked = m_warnings.messages().size();
    CMacroEdit& unchanged = Open(false, QStringLiteral("Keep"));
    SendKey(&unchanged, Qt::Key_Escape);
    EXPECT_FALSE(unchanged.isVisible());
    EXPECT_EQ(unchanged.result(), CMacroEdit::Cancel);
    EXPECT_EQ(m_warnings.messages().size(), asked);
}

TEST_F(MacroEditTest, EscapeWhileRecordingIsRecordedAndClosesNothing)
{
    CMacroEdit& editor = Open(true, QStringLiteral("Esc"));
    Click(CMacroEdit::kRecord);
    // The key event reaches the window as the hook reports the same key.
    for (QWidget* target : std::initializer_list<QWidget*>{editor.list(), editor.nameField(), &editor})
        SendKey(target, Qt::Key_Escape);
    Key(0x1B, kPress, 1100);
    Key(0x1B, kRelease, 1200);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(m_warnings.messages().empty());
    Click(CMacroEdit::kStop);
    const std::vector<std::string> rows = ListTexts();
    ASSERT_EQ(rows.size(), 2u);
    const std::string esc = KeyNameOf(VkToKeyNumber(0x1B)).toStdString();
    EXPECT_NE(rows[0].find(esc), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find(esc), std::string::npos) << rows[1];
    Click(CMacroEdit::kOk);
    EXPECT_EQ(editor.result(), CMacroEdit::Ok);
    EXPECT_TRUE(QFile::exists(MacroFile(QStringLiteral("Esc"))));
}

TEST_F(MacroEditTest, SaveRefusesAnUnbalancedMacroButCloseSavesIt)
{
    CMacroEdit& editor = Open(true, QStringLiteral("Odd"));
    Record({{0x41, kPress}, {0x42, kPress}, {0x43, kPress}, {0x41, kRelease}, {0x42, kRelease}});
    Click(CMacroEdit::kSave);
    Click(CMacroEdit::kOk);
    EXPECT_EQ(m_warnings.messages(), (std::vector<Warning>{Warning::Unbalanced, Warning::Unbalanced}));
    EXPECT_FALSE(QFile::exists(MacroFile(QStringLiteral("Odd"))));
    EXPECT_TRUE(editor.isVisible());

    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Click(CMacroEdit::kClose);
    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::Unbalanced, Warning::Unbalanced, Warning::UnsavedChanges}));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), CMacroEdit::Ok);
    const CIniFile file(MacroFile(QStringLiteral("Odd")));
    EXPECT_EQ(file.GetInt(QStringLiteral("Setting"), QStringLiteral("Count"), -1), 9);
    EXPECT_EQ(m_names, QStringList{QStringLiteral("Odd")});
}

TEST_F(MacroEditTest, CloseWithoutChangesOrDeclinedSavesNothing)
{
    CMacroEdit& editor = Open();
    Click(CMacroEdit::kClose);
    EXPECT_TRUE(m_warnings.messages().empty());
    EXPECT_EQ(editor.result(), CMacroEdit::Cancel);

    CMacroEdit& second = Open(true, QStringLiteral("No"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    Click(CMacroEdit::kClose);
    EXPECT_EQ(second.result(), CMacroEdit::Cancel);
    EXPECT_FALSE(QFile::exists(MacroFile(QStringLiteral("No"))));
}

TEST_F(MacroEditTest, ANewMacroSavedOnceIsOverwrittenByLaterSaves)
{
    CMacroEdit& editor = Open(true, QStringLiteral("Combo"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    Click(CMacroEdit::kSave);
    EXPECT_TRUE(QFile::exists(MacroFile(QStringLiteral("Combo"))));
    EXPECT_FALSE(editor.isModified());
    Record({{0x42, kPress}, {0x42, kRelease}, {0x43, kPress}, {0x43, kRelease}});
    Click(CMacroEdit::kOk);
    EXPECT_TRUE(m_warnings.messages().empty());
    EXPECT_EQ(editor.result(), CMacroEdit::Ok);
    EXPECT_EQ(CIniFile(MacroFile(QStringLiteral("Combo")))
                  .GetInt(QStringLiteral("Setting"), QStringLiteral("Count"), -1),
              7);
    EXPECT_EQ(m_names, QStringList{QStringLiteral("Combo")});
    EXPECT_TRUE(test::WaitFor([&] { return !m_parent->Of(WM_MACROLIST_CHANGED).empty(); }));
}

TEST_F(MacroEditTest, RefusedSavesKeepTheEditorOpen)
{
    // Another macro already has the name.
    m_names = {QStringLiteral("Taken")};
    SaveMacroNames(m_names, m_folder);
    CMacroEdit& editor = Open(true, QStringLiteral("Taken"));
    Record({{0x41, kPress}, {0x41, kRelease}});

    Click(CMacroEdit::kOk);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::MacroNameTaken});
    EXPECT_TRUE(editor.isVisible());
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Click(CMacroEdit::kClose);
    EXPECT_EQ(m_warnings.messages(), (std::vector<Warning>{Warning::MacroNameTaken, Warning::UnsavedChanges,
                                                           Warning::MacroNameTaken}));
    EXPECT_TRUE(editor.isVisible());

    // A name that is not a file name, and an empty one.
    editor.nameField()->setText(QStringLiteral(".."));
    Click(CMacroEdit::kOk);
    EXPECT_EQ(m_warnings.messages().back(), Warning::NotAFileName);
    editor.nameField()->setText(QStringLiteral("a/b"));
    Click(CMacroEdit::kSave);
    EXPECT_EQ(m_warnings.messages().back(), Warning::NotAFileName);
    editor.nameField()->clear();
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Click(CMacroEdit::kClose);
    EXPECT_EQ(m_warnings.messages().back(), Warning::MacroHasNoName);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(m_names, QStringList{QStringLiteral("Taken")});
    EXPECT_EQ(editor.list()->count(), 2);
}

TEST_F(MacroEditTest, AnExistingMacroSavesUnderItsOwnName)
{
    m_names = {QStringLiteral("Mine")};
    SaveMacroNames(m_names, m_folder);
    CMacroEdit& editor = Open(false, QStringLiteral("Mine"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    Click(CMacroEdit::kOk);
    EXPECT_TRUE(m_warnings.messages().empty());
    EXPECT_EQ(editor.result(), CMacroEdit::Ok);
    EXPECT_TRUE(QFile::exists(MacroFile(QStringLiteral("Mine"))));
}

TEST_F(MacroEditTest, SaveAsWritesIntoTheMacrosFolderWhateverFolderWasChosen)
{
    QTemporaryDir elsewhere;
    CMacroEdit& editor = Open(true, QStringLiteral("Field"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    Click(CMacroEdit::kRepeatWhileHeld);
    EXPECT_TRUE(editor.button(CMacroEdit::kRepeatWhileHeld)->IsPressed());
    EXPECT_FALSE(editor.button(CMacroEdit::kRepeatCount)->IsPressed());
    m_dialogs.QueueAnswer(elsewhere.filePath(QStringLiteral("Other.mco")));
    Click(CMacroEdit::kSaveAs);
    ASSERT_EQ(m_dialogs.requests().size(), 1u);
    EXPECT_EQ(m_dialogs.requests()[0].kind, ScriptedFileDialogs::Request::Kind::Save);
    EXPECT_EQ(m_dialogs.requests()[0].startPath, m_folder.macrosDir());
    EXPECT_TRUE(m_dialogs.requests()[0].filter.contains(QStringLiteral("*.mco")));
    EXPECT_TRUE(QFile::exists(MacroFile(QStringLiteral("Other"))));
    EXPECT_FALSE(QFile::exists(elsewhere.filePath(QStringLiteral("Other.mco"))));
    const CIniFile file(MacroFile(QStringLiteral("Other")));
    EXPECT_EQ(file.GetInt(QStringLiteral("Setting"), QStringLiteral("RepeatType"), -1), 1);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(test::WaitFor([&] { return !m_parent->Of(WM_MACROLIST_CHANGED).empty(); }));
    EXPECT_EQ(m_names, QStringList{QStringLiteral("Other")});
}

TEST_F(MacroEditTest, AMacroThatCannotBeWrittenIsReported)
{
    // A file where the macros folder should be: nothing can be written there,
    // whatever rights the test runs with.
    ASSERT_TRUE(QDir(m_folder.macrosDir()).removeRecursively());
    test::WriteFile(m_dir.file(QStringLiteral("Macros")), "not a folder");
    CMacroEdit& editor = Open(true, QStringLiteral("Lost"));
    Record({{0x41, kPress}, {0x41, kRelease}});
    Click(CMacroEdit::kOk);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::MacroNotWritten});
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.isModified());
    EXPECT_TRUE(m_names.isEmpty());
    EXPECT_EQ(editor.list()->count(), 2);
}

TEST_F(MacroEditTest, OpensAnExistingMacroAndMendsADamagedLayout)
{
    m_buffer.entries[0] = {3, kKeyDelay}; // a pause before the first event
    m_buffer.entries[1] = {1, kKeyMouseLeft};
    m_buffer.entries[2] = {0, kKeyMouseLeft};
    m_buffer.entryCount = 3;
    CMacroEdit& editor = Open(false, QStringLiteral("Hand"));
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Left Button       50 MS", "Left Button"}));
    EXPECT_EQ(editor.list()->ItemData(0), CListBoxEx::kPressArrow);
    EXPECT_EQ(editor.list()->ItemData(1), CListBoxEx::kReleaseArrow);
    EXPECT_TRUE(editor.list()->item(1)->isSelected());
    EXPECT_EQ(m_buffer.entryCount, 3);
    EXPECT_EQ(m_buffer.entries[1].code, kKeyDelay);
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("Hand"));
}

} // namespace
