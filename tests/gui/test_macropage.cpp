// The settings panel's macro page, offscreen, on the generated default skin:
// New and Edit open the macro editor as designed, the edit menu's Rename and
// Delete, Import, and the refusals each of them makes.
#include "dialogs/editmenu.h"
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "macroeditor/macroedit.h"
#include "macros/macrocompile.h"
#include "macros/macromodel.h"
#include "macros/macrousers.h"
#include "panel/leftdlg.h"
#include "panel/macropage.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"
#include "skin/bitmapbtn.h"
#include "skin/clredit.h"
#include "skin/listboxex.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <sys/stat.h>

using namespace q5;
using platform::PostWindowMessage;
using platform::ScriptedFileDialogs;
using test::ReadFile;
using test::WaitFor;
using test::WriteFile;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class MacroPageTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        InitSettings(m_record);
        CheckSettings(m_record, m_record);
    }
    void TearDown() override { m_panel.reset(); }

    // The panel on a data folder listing `names`, each with a file.
    void Open(std::initializer_list<const char*> names)
    {
        MacroNameList list;
        for (const char* name : names) {
            list.append(S(name));
            WriteMacro(S(name), 1, 5);
        }
        ASSERT_TRUE(SaveMacroNames(list, m_folder));
        PanelServices services;
        services.working = &m_record;
        services.data = m_folder;
        services.fileDialogs = &m_dialogs;
        services.programFolder = S(Q5_BIN_DIR "/");
        m_panel = std::make_unique<CLeftDlg>(std::move(services), &m_owner);
        m_panel->OnInitDialog();
        m_panel->RefreshPanel();
        m_panel->move(100, 50);
        m_panel->show();
    }

    // A macro file pressing and releasing A.
    void WriteMacro(const QString& name, int repeatType, int repeatTime)
    {
        MacroBuffer buffer;
        ClearMacroBuffer(buffer);
        buffer.entries[0] = {1, 0x14};
        buffer.entries[1] = {2, 0xFF};
        buffer.entries[2] = {0, 0x14};
        buffer.entryCount = 3;
        MacroNameList scratch;
        MacroProperties properties;
        properties.RepeatType = repeatType;
        ASSERT_EQ(
            SaveMacroFile(scratch, buffer, properties, m_folder, name, true, QString::number(repeatTime)),
            MacroSaveResult::Saved);
    }

    MacroPage& Page() { return m_panel->macroPage(); }
    CListBoxEx* List() { return Page().List(); }
    QStringList Shown()
    {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i)
            texts.append(List()->item(i)->text());
        return texts;
    }
    MacroNameList Stored() const
    {
        MacroNameList names;
        LoadMacroNames(names, m_folder);
        return names;
    }
    QString File(const QString& name) const { return m_folder.macrosDir() + name + S(".mco"); }

    void Deliver()
    {
        QCoreApplication::sendPostedEvents(m_panel.get(), platform::WindowMessageEvent::EventType());
    }
    void RightClick(int index)
    {
        List()->setCurrentRow(index);
        PostWindowMessage(m_panel.get(), WM_LISTBOX_RBUTTONUP, platform::WParam(index), 0);
        Deliver();
    }
    void Choose(int entry)
    {
        PostWindowMessage(m_panel.get(), WM_EDITMENU_CHOICE, platform::WParam(entry),
                          MacroPage::kEditMenuMode);
        Deliver();
    }
    // Right click, Rename, type the name, Enter.
    void Rename(int index, const QString& name)
    {
        RightClick(index);
        Choose(MacroPage::kMenuRename);
        auto* editor = List()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "the rename editor is open";
        editor->setText(name);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        Deliver();
        // The closed editor goes later; the next rename must not find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::TempDataFolder m_data;
    DataFolder m_folder{m_data.root()};
    SettingsRecord m_record{};
    ScriptedFileDialogs m_dialogs;
    ScriptedWarnings m_warnings;
    test::MessageRecorderOn<QWidget> m_owner;
    std::unique_ptr<CLeftDlg> m_panel;
};

TEST_F(MacroPageTest, NewOpensAnEmptyEditorBesideThePanelAndListsWhatItSaved)
{
    Open({"Old"});
    ScriptedMacroEdit script([&](CMacroEdit& editor) {
        EXPECT_TRUE(editor.isNewMacro());
        EXPECT_EQ(editor.nameField()->text(), QString());
        EXPECT_EQ(editor.list()->count(), 0);
        EXPECT_EQ(editor.repeatField()->text(), S("1"));
        EXPECT_TRUE(editor.button(CMacroEdit::kRepeatCount)->IsPressed());
        const QRect panel = m_panel->frameGeometry();
        EXPECT_EQ(editor.pos(), QPoint(panel.x() + panel.width() + 13, panel.y() + 3));
        editor.button(CMacroEdit::kRecord)->click();
        editor.RecordReport(0x41, 0);
        editor.RecordReport(0x41, 0x80);
        editor.button(CMacroEdit::kStop)->click();
        editor.nameField()->setText(S("Combo"));
        editor.button(CMacroEdit::kOk)->click();
        return int(CMacroEdit::Cancel); // the editor's own result counts
    });
    Page().Button(MacroPage::kNewButton)->click();
    EXPECT_EQ(script.runs(), 1);
    EXPECT_EQ(Shown(), (QStringList{S("Old"), S("Combo")}));
    EXPECT_EQ(Stored(), (QStringList{S("Old"), S("Combo")}));
    EXPECT_TRUE(QFile::exists(File(S("Combo"))));
}

TEST_F(MacroPageTest, EditOpensTheMacroWithItsRepeatAndPauses)
{
    Open({"A", "B"});
    WriteMacro(S("B"), 1, 9);
    ScriptedMacroEdit script([&](CMacroEdit& editor) {
        EXPECT_FALSE(editor.isNewMacro());
        EXPECT_EQ(editor.nameField()->text(), S("B"));
        EXPECT_EQ(editor.repeatType(), 1);
        EXPECT_EQ(editor.repeatField()->text(), S("9"));
        EXPECT_TRUE(editor.button(CMacroEdit::kRepeatWhileHeld)->IsPressed());
        EXPECT_EQ(editor.list()->count(), 2);
        EXPECT_EQ(editor.list()->item(0)->text(), S("A       100 MS"));
        return int(CMacroEdit::Cancel);
    });
    RightClick(1);
    ASSERT_NE(Page().EditMenu(), nullptr);
    EXPECT_TRUE(Page().EditMenu()->isVisible());
    Choose(MacroPage::kMenuEdit);
    EXPECT_EQ(script.runs(), 1);
    EXPECT_EQ(Page().EditMenu(), nullptr) << "the menu goes after its choice";
}

TEST_F(MacroPageTest, ASecondRightClickOnlyClosesTheMenu)
{
    Open({"A", "B"});
    RightClick(0);
    ASSERT_NE(Page().EditMenu(), nullptr);
    RightClick(1);
    EXPECT_EQ(Page().EditMenu(), nullptr);
    RightClick(1);
    EXPECT_NE(Page().EditMenu(), nullptr);
    // Closed by a click elsewhere, it is only hidden: the next right click
    // opens a new one.
    Page().EditMenu()->hide();
    RightClick(0);
    ASSERT_NE(Page().EditMenu(), nullptr);
    EXPECT_TRUE(Page().EditMenu()->isVisible());
}

TEST_F(MacroPageTest, RenameInPlace)
{
    Open({"A", "B", "C"});
    Rename(0, S("Alpha"));
    EXPECT_EQ(Shown(), (QStringList{S("Alpha"), S("B"), S("C")}));
    EXPECT_EQ(Stored(), Shown());
    EXPECT_TRUE(QFile::exists(File(S("Alpha"))));
    EXPECT_FALSE(QFile::exists(File(S("A"))));

    // Its own name: nothing happens.
    const QByteArray before = ReadFile(File(S("B")));
    Rename(1, S("B"));
    EXPECT_EQ(ReadFile(File(S("B"))), before);
    EXPECT_TRUE(m_warnings.messages().empty());
    EXPECT_EQ(Shown(), (QStringList{S("Alpha"), S("B"), S("C")}));
}

TEST_F(MacroPageTest, RenameRefusalsShowTheOldNameAgain)
{
    Open({"A", "B"});
    WriteFile(File(S("Stray")), "not listed");
    struct Case
    {
        const char* name;
        Warning warning;
    };
    const Case cases[] = {
        {"B", Warning::NameListed},
        {"..", Warning::NotAFileName},
        {"x/y", Warning::NotAFileName},
        {"Stray", Warning::NameListed},
    };
    for (const Case& c : cases) {
        Rename(0, S(c.name));
        ASSERT_FALSE(m_warnings.messages().empty()) << c.name;
        EXPECT_EQ(m_warnings.messages().back(), c.warning) << c.name;
        EXPECT_EQ(Shown(), (QStringList{S("A"), S("B")})) << c.name;
        EXPECT_EQ(Stored(), (QStringList{S("A"), S("B")})) << c.name;
        EXPECT_TRUE(QFile::exists(File(S("A")))) << c.name;
    }
    EXPECT_EQ(ReadFile(File(S("Stray"))), QByteArray("not listed"));
}

TEST_F(MacroPageTest, DeleteAsksFirst)
{
    Open({"A", "B", "C", "D", "E"});
    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    RightClick(2);
    Choose(MacroPage::kMenuDelete);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::ConfirmDeleteMacro});
    EXPECT_EQ(List()->count(), 5);
    EXPECT_TRUE(QFile::exists(File(S("C"))));

    m_warnings.QueueAnswer(CWarningDlg::Ok);
    RightClick(2);
    Choose(MacroPage::kMenuDelete);
    EXPECT_EQ(Shown(), (QStringList{S("A"), S("B"), S("D"), S("E")}));
    EXPECT_EQ(CIniFile(m_folder.macroManagePath()).GetInt(S("MACRO_COUNT"), S("1"), -1), 4);
    EXPECT_FALSE(QFile::exists(File(S("C"))));
}

// A macro and the buttons that use it stay one thing: an edit reaches the
// buttons of every profile, a rename takes them along, and a delete says how
// many use it and puts them back to their factory functions.
TEST_F(MacroPageTest, AMacroAndTheButtonsThatUseItStayOneThing)
{
    Open({"A", "B"});
    const auto give = [&](ButtonAssignment& button, const QString& name) {
        ASSERT_GE(CompileMacroIntoButton(button, m_folder, name), 0);
        button.ButtonFunc = FUNC_MACRO;
        StoreFixedText(button.MacroName, name);
    };
    give(m_record.groups[0].buttons[3], S("B"));
    give(m_record.groups[2].buttons[5], S("B"));
    give(m_record.groups[0].buttons[4], S("A"));
    // Another stored profile with the macro, and the profile in use.
    SettingsRecord other{};
    InitSettings(other);
    CheckSettings(other, other);
    give(other.groups[1].buttons[6], S("B"));
    NullPointerSettingsWriter nowhere;
    ASSERT_EQ(SaveProfile(other, S("Other"), m_folder, nowhere), ProfileSaveResult::Saved);
    CIniFile manage(m_folder.profileManagePath());
    manage.WriteInt(S("PROILE_COUNT"), S("1"), 2);
    manage.WriteString(S("PROILE_LIST"), S("1"), S("Default"));
    manage.WriteString(S("PROILE_LIST"), S("2"), S("Other"));
    manage.WriteString(S("CURRENT_PROFILE"), S("1"), S("Default"));
    const auto stored = [&] {
        SettingsRecord record{};
        InitSettings(record);
        LoadProfile(record, S("Other"), m_folder);
        return record.groups[1].buttons[6];
    };
    const auto heldFile = [&] {
        const QString path = *m_folder.profilePath(S("Default"));
        return QFile::exists(path) ? ReadFile(path) : QByteArray();
    };
    const QByteArray defaultFile = heldFile();
    const ButtonAssignment untouched = m_record.groups[0].buttons[4];

    // Edited: a key more, saved, and the editor cancelled afterwards.
    ScriptedMacroEdit script([&](CMacroEdit& editor) {
        editor.button(CMacroEdit::kRecord)->click();
        for (const std::int64_t flags : {0, 0x80}) {
            PostWindowMessage(&editor, WM_KEYHOOK_REPORT, 0x42, flags);
            QCoreApplication::sendPostedEvents(&editor, platform::WindowMessageEvent::EventType());
        }
        editor.button(CMacroEdit::kStop)->click();
        editor.button(CMacroEdit::kSave)->click();
        return int(CMacroEdit::Cancel);
    });
    RightClick(1);
    Choose(MacroPage::kMenuEdit);
    ASSERT_EQ(script.runs(), 1);
    ButtonAssignment expected = m_record.groups[0].buttons[3];
    const int bytes = CompileMacroIntoButton(expected, m_folder, S("B"));
    ASSERT_GT(bytes, 0);
    expected.KeyNumber = std::uint8_t(bytes & 0xFF);
    for (const ButtonAssignment* button : {&m_record.groups[0].buttons[3], &m_record.groups[2].buttons[5]}) {
        EXPECT_EQ(std::memcmp(button->KeySequence, expected.KeySequence, sizeof expected.KeySequence), 0);
        EXPECT_EQ(button->KeyNumber, expected.KeyNumber);
    }
    EXPECT_EQ(std::memcmp(stored().KeySequence, expected.KeySequence, sizeof expected.KeySequence), 0)
        << "the other profile's button took the edit";
    EXPECT_EQ(std::memcmp(&m_record.groups[0].buttons[4], &untouched, sizeof untouched), 0);
    EXPECT_EQ(heldFile(), defaultFile) << "the profile in use changes in the working record, for Apply";
    EXPECT_TRUE(WaitFor([&] { return !m_owner.Of(WM_MACRO_BUTTONS_CHANGED).empty(); }));

    // The saved macro's list message reaches the panel first.
    Deliver();

    // Renamed: the buttons carry the new name.
    Rename(1, S("Bee"));
    EXPECT_EQ(FixedTextToString(m_record.groups[0].buttons[3].MacroName), S("Bee"));
    EXPECT_EQ(FixedTextToString(m_record.groups[2].buttons[5].MacroName), S("Bee"));
    EXPECT_EQ(FixedTextToString(stored().MacroName), S("Bee"));
    EXPECT_EQ(CountMacroUsers(m_record, S("B")), 0);

    // Deleted: how many use it is said first; declined, nothing changes.
    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    RightClick(1);
    Choose(MacroPage::kMenuDelete);
    ASSERT_FALSE(m_warnings.requests().empty());
    EXPECT_EQ(m_warnings.requests().back(), (ScriptedWarnings::Request{Warning::DeleteUsedMacro, 2, S("3")}));
    EXPECT_TRUE(QFile::exists(File(S("Bee"))));
    EXPECT_EQ(CountMacroUsers(m_record, S("Bee")), 2);

    m_warnings.QueueAnswer(CWarningDlg::Ok);
    RightClick(1);
    Choose(MacroPage::kMenuDelete);
    EXPECT_FALSE(QFile::exists(File(S("Bee"))));
    EXPECT_EQ(m_record.groups[0].buttons[3].ButtonFunc, kDefaultButtonFunc[3]);
    EXPECT_EQ(m_record.groups[2].buttons[5].ButtonFunc, kDefaultButtonFunc[5]);
    EXPECT_TRUE(FixedTextToString(m_record.groups[2].buttons[5].MacroName).isEmpty());
    EXPECT_EQ(stored().ButtonFunc, kDefaultButtonFunc[6]);
    EXPECT_EQ(std::memcmp(&m_record.groups[0].buttons[4], &untouched, sizeof untouched), 0)
        << "another macro's button stays";
}

TEST_F(MacroPageTest, ImportFromAnotherFolder)
{
    Open({"A"});
    QTemporaryDir elsewhere;
    const QString fast = elsewhere.filePath(S("Fast.mco"));
    WriteFile(fast, "[Setting]\nCount=0\n");

    m_dialogs.QueueAnswer(QString()); // cancelled
    m_dialogs.QueueAnswer(fast);
    m_dialogs.QueueAnswer(fast);
    m_dialogs.QueueAnswer(elsewhere.filePath(S("...mco")));
    for (int i = 0; i < 4; ++i)
        Page().Button(MacroPage::kImportButton)->click();

    ASSERT_EQ(m_dialogs.requests().size(), 4u);
    EXPECT_EQ(m_dialogs.requests()[0].kind, ScriptedFileDialogs::Request::Kind::Open);
    EXPECT_EQ(m_dialogs.requests()[0].startPath, m_folder.macrosDir());
    EXPECT_TRUE(m_dialogs.requests()[0].filter.contains(S("*.mco")));
    EXPECT_EQ(Shown(), (QStringList{S("A"), S("Fast")}));
    EXPECT_EQ(Stored(), Shown());
    EXPECT_EQ(ReadFile(File(S("Fast"))), QByteArray("[Setting]\nCount=0\n"));
    EXPECT_EQ(m_warnings.messages(), (std::vector<Warning>{Warning::MacroNameTaken, Warning::NotAFileName}));
}

// Names the list file would give back changed are refused like names that
// cannot be files, and a change the data folder cannot take is reported and
// leaves the list as it was: on screen, on disk, and no stray copy.
TEST_F(MacroPageTest, ChangesThatCannotBeKeptAreReportedAndChangeNothing)
{
    Open({"A", "B"});
    for (const char* name : {" A2", "A2 ", "\"A2\""}) {
        Rename(0, S(name));
        ASSERT_FALSE(m_warnings.messages().empty()) << name;
        EXPECT_EQ(m_warnings.messages().back(), Warning::NotAFileName) << name;
    }

    QTemporaryDir elsewhere;
    const QString pipe = elsewhere.filePath(S("Pipe.mco"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    m_dialogs.QueueAnswer(pipe);
    Page().Button(MacroPage::kImportButton)->click();
    EXPECT_EQ(m_warnings.messages().back(), Warning::NotImportable);
    EXPECT_FALSE(QFileInfo::exists(File(S("Pipe"))));

    // The list file cannot be written: a folder holds its name.
    ASSERT_TRUE(QFile::remove(m_folder.macroManagePath()));
    ASSERT_TRUE(QDir().mkpath(m_folder.macroManagePath()));
    Rename(0, S("A2"));
    EXPECT_EQ(m_warnings.messages().back(), Warning::MacroListNotChanged);
    EXPECT_FALSE(QFileInfo::exists(File(S("A2"))));
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    RightClick(1);
    Choose(MacroPage::kMenuDelete);
    EXPECT_EQ(m_warnings.messages().back(), Warning::MacroListNotChanged);
    EXPECT_EQ(Shown(), (QStringList{S("A"), S("B")}));
    EXPECT_TRUE(QFileInfo::exists(File(S("A"))));
    EXPECT_TRUE(QFileInfo::exists(File(S("B"))));
}

// A read-only Macros/ folder: a delete that cannot remove the file says so,
// where it used to report success and keep the file.
TEST_F(MacroPageTest, ADeleteInAReadOnlyFolderSaysItFailed)
{
    Open({"A", "B"});
    test::ReadOnlyFolder readOnly(m_folder.macrosDir());
    if (!readOnly.active())
        GTEST_SKIP() << "no read-only bind mount here";
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    RightClick(1);
    Choose(MacroPage::kMenuDelete);
    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::ConfirmDeleteMacro, Warning::MacroListNotChanged}));
    EXPECT_EQ(Shown(), (QStringList{S("A"), S("B")}));
    EXPECT_EQ(Stored(), Shown());
    EXPECT_TRUE(QFileInfo::exists(File(S("B"))));
}

} // namespace
