// The profile menu offscreen with the generated skin, a temporary data folder
// with real profile files, scripted file dialogs and warnings: choosing,
// creating, importing, renaming, deleting and copying profiles; and the main
// window's profile button and reload.
#include "devicelink/dlgloading.h"
#include "dialogs/editmenu.h"
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "mainwindow/velkorconfigdlg.h"
#include "platform/platformtest.h"
#include "platform/services.h"
#include "profiles/profilemenu.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace q5;
using platform::ScriptedFileDialogs;
using test::WaitFor;

namespace {

const QString kProgramFolder = QStringLiteral(Q5_BIN_DIR "/");

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QPoint EntryPoint(int index)
{
    return QPoint(40, CListBoxEx::kEntryHeight * index + 7);
}

void Mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void Key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// A profile file whose content tells profiles apart: group 0's mapping name.
QByteArray ProfileContent(const QString& marker)
{
    return "[GROUP0]\r\nMappingName=" + marker.toUtf8() + "\r\n";
}

class ProfileMenuTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        // Four profiles, each file marked with its own name; the first is current.
        Store({S("Default"), S("Game"), S("Work"), S("Arena")}, S("Default"));
    }

    void TearDown() override { delete m_menu.data(); }

    // The management file and a file per name, as the program left them.
    void Store(const QStringList& names, const QString& current)
    {
        CIniFile manage(Data().profileManagePath());
        manage.WriteInt(S("PROILE_COUNT"), S("1"), int(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            manage.WriteString(S("PROILE_LIST"), QString::number(i + 1), names[i]);
            test::WriteFile(*Data().profilePath(names[i]), ProfileContent(names[i]));
        }
        manage.WriteString(S("CURRENT_PROFILE"), S("1"), current);
    }

    // The four profiles of SetUp again, and the menu opened afresh.
    void Reopen()
    {
        delete m_menu.data();
        QDir(Data().profilesDir()).removeRecursively();
        QDir().mkpath(Data().profilesDir());
        QFile::remove(Data().profileManagePath());
        SetUp();
        m_owner.received.clear();
        Open();
    }

    void Open()
    {
        m_names.clear();
        GetProfileList(m_names, Data());
        m_menu = new CProfileMenu(&m_owner, m_names, DataFolders{kProgramFolder, Data()}, m_dialogs);
        m_menu->SetPosition(100, 50);
        m_menu->Create();
    }

    DataFolder Data() const { return DataFolder(m_data.root()); }
    CListBoxEx* List() const { return m_menu->List(); }
    QWidget* Viewport() const { return List()->viewport(); }
    QString Current() const { return CurrentProfileName(Data()); }
    CIniFile Manage() const { return CIniFile(Data().profileManagePath()); }
    QStringList StoredList() const
    {
        QStringList names;
        GetProfileList(names, Data());
        return names;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i)
            texts << List()->item(i)->text();
        return texts;
    }
    bool HasFile(const QString& name) const { return QFileInfo::exists(*Data().profilePath(name)); }
    QByteArray FileOf(const QString& name) const { return test::ReadFile(*Data().profilePath(name)); }
    std::vector<test::ReceivedMessage> Chosen() const { return m_owner.Of(WM_PROFILE_SELECTED); }

    void LeftClick(int index)
    {
        Mouse(Viewport(), QEvent::MouseButtonPress, EntryPoint(index), Qt::LeftButton);
        Mouse(Viewport(), QEvent::MouseButtonRelease, EntryPoint(index), Qt::LeftButton);
    }

    // A right click on the entry and the edit menu it opens.
    CEditMenuDialog* RightClick(int index)
    {
        const QPointer<CEditMenuDialog> before = m_menu->ContextMenu();
        const bool hadMenu = !before.isNull();
        Mouse(Viewport(), QEvent::MouseButtonPress, EntryPoint(index), Qt::RightButton);
        Mouse(Viewport(), QEvent::MouseButtonRelease, EntryPoint(index), Qt::RightButton);
        // The old one goes; a new one comes unless the old one was showing.
        EXPECT_TRUE(WaitFor([&] { return !hadMenu ? m_menu->ContextMenu() != nullptr : before.isNull(); }));
        return m_menu->ContextMenu();
    }

    // Right click, then the entry of the edit menu, then its command carried out.
    void Command(int index, CProfileMenu::ContextCommand command)
    {
        CEditMenuDialog* menu = RightClick(index);
        ASSERT_NE(menu, nullptr);
        const std::size_t asked = ScriptedWarnings::Active()->requests().size();
        menu->Entry(command)->click();
        // The command ends by deleting the context menu, unless warning 7 ended it.
        ASSERT_TRUE(WaitFor([&] {
            return m_menu->ContextMenu() == nullptr || List()->IsRenaming() ||
                   ScriptedWarnings::Active()->requests().size() > asked;
        }));
    }

    QLineEdit* Editor() const { return List()->findChild<QLineEdit*>(S("renameEditor")); }

    // Renames entry `index` in place: the edit menu's Rename, type, Enter.
    void Rename(int index, const QString& text)
    {
        Command(index, CProfileMenu::kRename);
        ASSERT_TRUE(List()->IsRenaming());
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        Key(editor, Qt::Key_Return);
        ASSERT_FALSE(List()->IsRenaming());
        // The commit is posted; the menu has carried it out once the screen
        // and the list agree again.
        ASSERT_TRUE(WaitFor([&] { return Shown() == m_names; }));
    }

    test::TempDataFolder m_data;
    QTemporaryDir m_elsewhere;
    QStringList m_names;
    test::MessageRecorderOn<QWidget> m_owner;
    ScriptedFileDialogs m_dialogs;
    ScriptedWarnings m_warnings;
    QPointer<CProfileMenu> m_menu;
};

// ---------------------------------------------------------------------------
// The window

TEST_F(ProfileMenuTest, OpensAtItsPositionWithEveryProfile)
{
    Open();
    EXPECT_TRUE(m_menu->isVisible());
    EXPECT_EQ(m_menu->pos(), QPoint(100, 50));
    EXPECT_EQ(m_menu->size(), QSize(304, 232));
    EXPECT_EQ(m_menu->NewButton()->GetCaption(), S("New profile"));
    EXPECT_EQ(m_menu->ImportButton()->GetCaption(), S("Import"));
    EXPECT_EQ(m_menu->ProgramsButton()->GetCaption(), S("Programs…"));
    EXPECT_EQ(m_menu->NewButton()->TextAlign(), 1);
    EXPECT_EQ(List()->geometry(), QRect(10, 12, 284, 176));
    EXPECT_EQ(Shown(), (QStringList{S("Default"), S("Game"), S("Work"), S("Arena")}));
    EXPECT_EQ(List()->BackgroundColor(), QColor(0, 0, 0));
    EXPECT_EQ(List()->HighlightColor(), QColor(0x4F, 0x18, 0x80));
    EXPECT_EQ(List()->TextColor(), QColor(255, 255, 255));
    EXPECT_EQ(List()->currentRow(), -1) << "opening chooses nothing";
    EXPECT_TRUE(Chosen().empty());

    // The keys go to the menu a moment after it opened; Enter and Escape do
    // not end it.
    ASSERT_TRUE(WaitFor([&] { return m_menu->hasFocus(); }));
    Key(m_menu, Qt::Key_Escape);
    Key(m_menu, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_menu->isVisible());
    EXPECT_EQ(m_menu->result(), 0);
}

TEST_F(ProfileMenuTest, AClickMakesAProfileCurrentAndADoubleClickPostsTwice)
{
    Open();
    LeftClick(2);
    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 1; }));
    EXPECT_EQ(Chosen()[0], (test::ReceivedMessage{WM_PROFILE_SELECTED, 2, 0}));
    EXPECT_EQ(Current(), S("Work"));

    m_owner.received.clear();
    Mouse(Viewport(), QEvent::MouseButtonPress, EntryPoint(1), Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseButtonRelease, EntryPoint(1), Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseButtonDblClick, EntryPoint(1), Qt::LeftButton);
    Mouse(Viewport(), QEvent::MouseButtonRelease, EntryPoint(1), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Chosen().size(), 2u);
    for (const auto& m : Chosen())
        EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(Current(), S("Game"));
    EXPECT_TRUE(m_warnings.requests().empty());
}

TEST_F(ProfileMenuTest, ARightClickSelectsAndOpensTheEditMenuAndASecondOneClosesIt)
{
    Open();
    CEditMenuDialog* menu = RightClick(3);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(List()->currentRow(), 3);
    EXPECT_EQ(m_menu->rightClickedIndex(), 3);
    EXPECT_EQ(menu->mode(), 1);
    EXPECT_EQ(menu->Entry(0)->GetCaption(), S("Rename"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(Current(), S("Default")) << "a right click makes nothing current";
    EXPECT_TRUE(Chosen().empty());

    QPointer<CEditMenuDialog> first = menu;
    EXPECT_EQ(RightClick(1), nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(Chosen().empty());

    // A left click chooses the entry the right click selected.
    LeftClick(1);
    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 1; }));
    EXPECT_EQ(Current(), S("Game"));

    // Closed by a click elsewhere, which the pop-up keeps for itself, it is
    // only hidden: the next right click opens a new one.
    ASSERT_NE(RightClick(2), nullptr);
    m_menu->ContextMenu()->hide();
    CEditMenuDialog* reopened = RightClick(2);
    ASSERT_NE(reopened, nullptr) << "the right click after the hidden menu opened nothing";
    EXPECT_TRUE(reopened->isVisible());
    RightClick(2);

    // Any command closes an open edit menu before it runs.
    ASSERT_NE(RightClick(1), nullptr);
    first = m_menu->ContextMenu();
    LeftClick(2);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(m_menu->ContextMenu(), nullptr);
}

// ---------------------------------------------------------------------------
// Rename

TEST_F(ProfileMenuTest, RenamesInPlace)
{
    struct Case
    {
        const char* what;
        int index;
        const char* typed;
        std::vector<Warning> warnings;
        QStringList list; // afterwards, in the menu and in the file
    };
    const QStringList before{S("Default"), S("Game"), S("Work"), S("Arena")};
    const std::vector<Case> cases = {
        {"a new name", 2, "Office", {}, {S("Default"), S("Game"), S("Office"), S("Arena")}},
        {"names differ by case alone", 1, "game", {}, {S("Default"), S("game"), S("Work"), S("Arena")}},
        {"its own name", 1, "Game", {}, before},
        {"a listed name", 1, "Work", {Warning::NameListed}, before},
        {"a name that leaves the folder", 1, "../Game", {Warning::NotAFileName}, before},
        {"a name with a slash", 1, "a/b", {Warning::NotAFileName}, before},
        {"no name", 1, "", {Warning::NotAFileName}, before},
        {"a parent folder", 1, "..", {Warning::NotAFileName}, before},
        // The list file drops blanks and quotes around a name: the profile
        // would come back under another name and load as the defaults.
        {"a leading blank", 1, " Game", {Warning::NotAFileName}, before},
        {"a trailing blank", 1, "Gamer ", {Warning::NotAFileName}, before},
        {"a quoted name", 1, "\"Gamer\"", {Warning::NotAFileName}, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        ScriptedWarnings warnings;
        const QString old = before[c.index];
        const QByteArray content = FileOf(old);

        Rename(c.index, S(c.typed));
        EXPECT_EQ(warnings.messages(), c.warnings);
        EXPECT_EQ(Shown(), c.list);
        EXPECT_EQ(m_names, c.list);
        EXPECT_EQ(StoredList(), c.list);
        const QString now = c.list[c.index];
        EXPECT_EQ(FileOf(now), content) << "the profile's file carries its name";
        if (now != old) {
            EXPECT_FALSE(HasFile(old));
        }
        EXPECT_EQ(Current(), S("Default"));
        EXPECT_TRUE(Chosen().empty());
        EXPECT_EQ(m_menu->ContextMenu(), nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(m_data.root() + S("Game.ini"))) << "nothing left the Profiles folder";
}

TEST_F(ProfileMenuTest, ARenameOntoAFileTheListDoesNotKnowChangesNothing)
{
    test::WriteFile(*Data().profilePath(S("Old")), ProfileContent(S("an unlisted profile")));
    Open();
    Rename(1, S("Old"));
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NameListed});
    EXPECT_EQ(Shown()[1], S("Game"));
    EXPECT_EQ(StoredList()[1], S("Game"));
    EXPECT_EQ(FileOf(S("Game")), ProfileContent(S("Game")));
    EXPECT_EQ(FileOf(S("Old")), ProfileContent(S("an unlisted profile")));
}

TEST_F(ProfileMenuTest, TheCurrentProfileCannotBeRenamedOrDeleted)
{
    Open();
    Command(0, CProfileMenu::kRename);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::ProfileInUse});
    EXPECT_FALSE(List()->IsRenaming());

    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Command(0, CProfileMenu::kDelete);
    // Asked to confirm first, then refused.
    EXPECT_EQ(
        m_warnings.messages(),
        (std::vector<Warning>{Warning::ProfileInUse, Warning::ConfirmDeleteProfile, Warning::ProfileInUse}));
    EXPECT_EQ(m_names, Shown());
    EXPECT_EQ(StoredList().size(), 4);
    EXPECT_TRUE(HasFile(S("Default")));
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(ProfileMenuTest, AClickThatEndsARenameChoosesTheRenamedProfile)
{
    Open();
    Command(2, CProfileMenu::kRename);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText(S("Office"));
    // Pressing on the edited entry commits the rename and selects it.
    LeftClick(2);
    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 1; }));
    EXPECT_EQ(Current(), S("Office"));
    EXPECT_TRUE(HasFile(S("Office")));
    EXPECT_FALSE(HasFile(S("Work")));
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredList()[2], S("Office"));
    EXPECT_TRUE(m_warnings.requests().empty());
}

// ---------------------------------------------------------------------------
// Delete

TEST_F(ProfileMenuTest, DeleteRemovesTheProfileAndItsFileAfterConfirming)
{
    Store({S("Default"), S("Game"), S("Work"), S("Arena"), S("Last")}, S("Default"));
    Open();

    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    Command(4, CProfileMenu::kDelete);
    EXPECT_TRUE(HasFile(S("Last")));
    EXPECT_EQ(m_names.size(), 5);
    EXPECT_EQ(m_menu->ContextMenu(), nullptr);

    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Command(4, CProfileMenu::kDelete);
    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::ConfirmDeleteProfile, Warning::ConfirmDeleteProfile}));
    EXPECT_FALSE(HasFile(S("Last")));
    EXPECT_EQ(Shown(), (QStringList{S("Default"), S("Game"), S("Work"), S("Arena")}));
    EXPECT_EQ(m_names, Shown());
    EXPECT_EQ(Manage().GetInt(S("PROILE_COUNT"), S("1"), -1), 4);
    EXPECT_EQ(Manage().GetString(S("PROILE_LIST"), S("5")), S("Last")) << "a longer list's key stays";
    EXPECT_EQ(StoredList().size(), 4);
    EXPECT_TRUE(Chosen().empty());

    // One from the middle: the rest move up.
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Command(1, CProfileMenu::kDelete);
    EXPECT_EQ(StoredList(), (QStringList{S("Default"), S("Work"), S("Arena")}));
    EXPECT_FALSE(HasFile(S("Game")));
    EXPECT_TRUE(HasFile(S("Work")));
}

TEST_F(ProfileMenuTest, ADeleteThatCannotSaveTheListKeepsTheProfile)
{
    Open();
    // The list cannot be saved: a folder stands where the management file was.
    QFile::remove(Data().profileManagePath());
    QDir().mkpath(Data().profileManagePath());
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Command(3, CProfileMenu::kDelete);
    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::ConfirmDeleteProfile, Warning::ProfileNotWritten}));
    EXPECT_TRUE(HasFile(S("Arena")));
    EXPECT_EQ(Shown().size(), 4);
}

// ---------------------------------------------------------------------------
// New, import, save a copy

TEST_F(ProfileMenuTest, NewMakesTheFactoryProfileCurrent)
{
    Open();
    m_dialogs.QueueAnswer(Data().profilesDir() + S("Racing.ini"));
    m_menu->NewButton()->click();
    ASSERT_EQ(m_dialogs.requests().size(), 1u);
    const auto& request = m_dialogs.requests()[0];
    EXPECT_EQ(request.kind, ScriptedFileDialogs::Request::Kind::Save);
    EXPECT_EQ(request.startPath, Data().profilesDir());
    EXPECT_EQ(request.filter, S("Profile File (*.ini)"));

    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 1; }));
    EXPECT_EQ(Chosen()[0].wParam, 0u);
    EXPECT_EQ(FileOf(S("Racing")), test::ReadFile(kProgramFolder + S("config.ini")));
    EXPECT_EQ(Shown().last(), S("Racing"));
    EXPECT_EQ(StoredList().last(), S("Racing"));
    EXPECT_EQ(Current(), S("Racing"));
    EXPECT_TRUE(m_warnings.requests().empty());

    // Cancelled: nothing.
    m_menu->NewButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_names.size(), 5);
    EXPECT_EQ(Chosen().size(), 1u);
}

TEST_F(ProfileMenuTest, NewAndSaveAsRefuseNamesTheyCannotUse)
{
    struct Case
    {
        const char* what;
        QString path;
        Warning warning;
    };
    Open();
    const std::vector<Case> cases = {
        {"a listed name", Data().profilesDir() + S("Work.ini"), Warning::NameListed},
        {"a listed name in another folder", m_elsewhere.path() + S("/Game.ini"), Warning::NameListed},
        {"no name", Data().profilesDir() + S(".ini"), Warning::NotAFileName},
        {"a leading blank", Data().profilesDir() + S(" Racing.ini"), Warning::NotAFileName},
        {"a trailing blank", Data().profilesDir() + S("Racing .ini"), Warning::NotAFileName},
        {"a quoted name", Data().profilesDir() + S("\"Racing\".ini"), Warning::NotAFileName},
        // No room for the temporary file beside the profile's file.
        {"a name too long", Data().profilesDir() + QString(kMaxNameBytes + 1, u'r') + S(".ini"),
         Warning::NotAFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool copy : {false, true}) {
            ScriptedWarnings warnings;
            m_dialogs.QueueAnswer(c.path);
            const QByteArray work = FileOf(S("Work"));
            if (copy)
                Command(3, CProfileMenu::kSaveAs);
            else
                m_menu->NewButton()->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(warnings.messages(), (std::vector<Warning>{c.warning})) << copy;
            EXPECT_EQ(m_names, (QStringList{S("Default"), S("Game"), S("Work"), S("Arena")}));
            EXPECT_EQ(StoredList(), m_names);
            EXPECT_EQ(FileOf(S("Work")), work);
            EXPECT_EQ(Current(), S("Default"));
            EXPECT_TRUE(Chosen().empty());
        }
    }
}

TEST_F(ProfileMenuTest, NewAndSaveAsWriteIntoTheProfilesFolderWhereverTheDialogPointed)
{
    Open();
    m_dialogs.QueueAnswer(m_elsewhere.path() + S("/Fresh.ini"));
    m_menu->NewButton()->click();
    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 1; }));
    EXPECT_EQ(FileOf(S("Fresh")), test::ReadFile(kProgramFolder + S("config.ini")));

    m_dialogs.QueueAnswer(m_elsewhere.path() + S("/Copy of Game.ini"));
    Command(1, CProfileMenu::kSaveAs);
    EXPECT_EQ(FileOf(S("Copy of Game")), ProfileContent(S("Game")));
    EXPECT_EQ(StoredList(),
              (QStringList{S("Default"), S("Game"), S("Work"), S("Arena"), S("Fresh"), S("Copy of Game")}));
    EXPECT_EQ(Current(), S("Fresh")) << "a copy does not become current";
    EXPECT_EQ(Chosen().size(), 1u);
    EXPECT_TRUE(QDir(m_elsewhere.path()).isEmpty());
    EXPECT_TRUE(m_warnings.requests().empty());
}

TEST_F(ProfileMenuTest, ImportCopiesTheFileUnderItsTitle)
{
    Open();
    const QString outside = m_elsewhere.path() + S("/Tournament.ini");
    test::WriteFile(outside, ProfileContent(S("Tournament")));
    m_dialogs.QueueAnswer(outside);
    m_menu->ImportButton()->click();
    ASSERT_EQ(m_dialogs.requests().size(), 1u);
    EXPECT_EQ(m_dialogs.requests()[0].kind, ScriptedFileDialogs::Request::Kind::Open);
    EXPECT_EQ(m_dialogs.requests()[0].startPath, Data().profilesDir());
    ASSERT_TRUE(WaitFor([&] { return Chosen().size() == 1; }));
    EXPECT_EQ(Chosen()[0].wParam, 4u);
    EXPECT_EQ(FileOf(S("Tournament")), ProfileContent(S("Tournament")));
    EXPECT_EQ(Current(), S("Tournament"));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "the chosen file stays";

    // A listed name: nothing copied.
    const QString game = m_elsewhere.path() + S("/Game.ini");
    test::WriteFile(game, ProfileContent(S("someone else's Game")));
    m_dialogs.QueueAnswer(game);
    m_menu->ImportButton()->click();
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NameListed});
    EXPECT_EQ(FileOf(S("Game")), ProfileContent(S("Game")));
    EXPECT_EQ(m_names.size(), 5);

    // Another extension: the profile still gets the file it is loaded from.
    const QString other = m_elsewhere.path() + S("/Lan party.txt");
    test::WriteFile(other, ProfileContent(S("Lan")));
    m_dialogs.QueueAnswer(other);
    m_menu->ImportButton()->click();
    EXPECT_EQ(FileOf(S("Lan party")), ProfileContent(S("Lan")));
    EXPECT_EQ(Current(), S("Lan party"));
}

// A file with none of a profile's keys would load as a profile of defaults
// with every LED off: it is refused like a file that is no mapping.
TEST_F(ProfileMenuTest, ImportRefusesAFileThatIsNoProfile)
{
    Open();
    const struct
    {
        const char* file;
        QByteArray content;
    } cases[] = {
        {"/Notes.ini", "just some notes\n"},
        {"/Empty.ini", ""},
        {"/Other.ini", "[Settings]\nVolume=3\n"},
        {"/Mapping.ini", "[GROUP]\nDPIStageNum=5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = m_elsewhere.path() + S(c.file);
        test::WriteFile(path, c.content);
        const std::size_t asked = m_warnings.messages().size();
        m_dialogs.QueueAnswer(path);
        m_menu->ImportButton()->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(m_warnings.messages().size(), asked + 1);
        EXPECT_EQ(m_warnings.messages().back(), Warning::NotAProfile);
        EXPECT_FALSE(HasFile(QFileInfo(path).completeBaseName()));
        EXPECT_EQ(StoredList(), (QStringList{S("Default"), S("Game"), S("Work"), S("Arena")}));
        EXPECT_EQ(Current(), S("Default"));
        EXPECT_TRUE(Chosen().empty());
    }
    // A single key of a profile is enough.
    const QString sparse = m_elsewhere.path() + S("/Sparse.ini");
    test::WriteFile(sparse, "[Setting]\nPollingRate=3\n");
    m_dialogs.QueueAnswer(sparse);
    m_menu->ImportButton()->click();
    EXPECT_TRUE(WaitFor([&] { return Current() == S("Sparse"); }));
}

TEST_F(ProfileMenuTest, ImportRefusesANameTheListFileWouldChange)
{
    Open();
    const QString spaced = m_elsewhere.path() + S("/Tournament .ini");
    test::WriteFile(spaced, ProfileContent(S("Tournament")));
    m_dialogs.QueueAnswer(spaced);
    m_menu->ImportButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NotAFileName});
    EXPECT_EQ(StoredList(), (QStringList{S("Default"), S("Game"), S("Work"), S("Arena")}));
    EXPECT_FALSE(HasFile(S("Tournament ")));
    EXPECT_FALSE(HasFile(S("Tournament")));
    EXPECT_TRUE(Chosen().empty());
}

// The list cannot be written (a folder in the management file's place): the
// copy a new profile, an import or a copy made goes again, so a later try
// under that name starts afresh instead of taking it over.
TEST_F(ProfileMenuTest, AnUndoneAddLeavesNoFileBehind)
{
    Open();
    const QString outside = m_elsewhere.path() + S("/Tournament.ini");
    test::WriteFile(outside, ProfileContent(S("Tournament")));
    ASSERT_TRUE(QFile::remove(Data().profileManagePath()));
    ASSERT_TRUE(QDir().mkpath(Data().profileManagePath()));

    m_dialogs.QueueAnswer(Data().profilesDir() + S("Racing.ini"));
    m_menu->NewButton()->click();
    m_dialogs.QueueAnswer(outside);
    m_menu->ImportButton()->click();
    m_dialogs.QueueAnswer(Data().profilesDir() + S("Copy.ini"));
    Command(1, CProfileMenu::kSaveAs);
    QCoreApplication::processEvents();

    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::ProfileNotWritten, Warning::ProfileNotWritten,
                                    Warning::ProfileNotWritten}));
    EXPECT_EQ(m_names, (QStringList{S("Default"), S("Game"), S("Work"), S("Arena")}));
    for (const QString& name : {S("Racing"), S("Tournament"), S("Copy")})
        EXPECT_FALSE(HasFile(name)) << name.toStdString();
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(FileOf(S("Game")), ProfileContent(S("Game")));
}

TEST_F(ProfileMenuTest, AProfileThatCannotBeWrittenIsNotListed)
{
    Open();
    // A file where the Profiles folder should be: nothing can be written there.
    QDir(Data().profilesDir()).removeRecursively();
    test::WriteFile(m_data.root() + S("Profiles"), "not a folder");
    m_dialogs.QueueAnswer(Data().profilesDir() + S("Racing.ini"));
    m_menu->NewButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::ProfileNotWritten});
    EXPECT_EQ(m_names.size(), 4);
    EXPECT_EQ(StoredList().size(), 4);
    EXPECT_EQ(Current(), S("Default"));
    EXPECT_TRUE(Chosen().empty());
}

// ---------------------------------------------------------------------------
// The main window's side

class MainWindowProfileTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        MainWindowServices services;
        services.folders = DataFolders{kProgramFolder, DataFolder(m_data.root())};
        services.fileDialogs = &m_dialogs;
        services.pointerSettings = &m_pointer;
        services.openWithDesktop = [](const QString&) { return true; };
        services.startDetached = [](const QString&, const QStringList&) { return true; };
        services.hookLibraryPath = QString();
        m_window = std::make_unique<CVELKORConfigDlg>(services);
        ASSERT_TRUE(m_window->OnInitDialog());
        m_window->show();
    }

    CBitmapBtn* Control(int key) const { return m_window->Control(key); }
    // The window deletes its menu later; outside an event loop that is now.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    ScriptedFileDialogs m_dialogs;
    RecordingPointerSettingsWriter m_pointer;
    ScriptedWarnings m_warnings;
    std::unique_ptr<CVELKORConfigDlg> m_window;
};

TEST_F(MainWindowProfileTest, TheProfileButtonOpensTheMenuUnderItselfAndClosesIt)
{
    CBitmapBtn* button = Control(CVELKORConfigDlg::kProfile);
    button->click();
    QPointer<CProfileMenu> menu = m_window->ProfileMenu();
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_EQ(menu->List()->count(), 1);

    button->click();
    EXPECT_EQ(m_window->ProfileMenu(), nullptr);
    EXPECT_FALSE(menu->isVisible());
    FlushDeletes();
    EXPECT_TRUE(menu.isNull());

    // Any other command closes it too.
    button->click();
    menu = m_window->ProfileMenu();
    ASSERT_FALSE(menu.isNull());
    Control(CVELKORConfigDlg::kTitleCaption)->click();
    EXPECT_EQ(m_window->ProfileMenu(), nullptr);
    FlushDeletes();
    EXPECT_TRUE(menu.isNull());
}

TEST_F(MainWindowProfileTest, ChoosingAProfileShowsItAndClosesTheMenu)
{
    // A second profile whose group 2 is current and its button 1 differs.
    SettingsRecord other = test::FullRecord();
    other.Profile = 2;
    NullPointerSettingsWriter nowhere;
    ASSERT_EQ(SaveProfile(other, S("Other"), DataFolder(m_data.root()), nowhere), ProfileSaveResult::Saved);
    m_window->ProfileList().append(S("Other"));

    Control(CVELKORConfigDlg::kProfile)->click();
    QPointer<CProfileMenu> menu = m_window->ProfileMenu();
    ASSERT_FALSE(menu.isNull());
    QWidget* viewport = menu->List()->viewport();
    Mouse(viewport, QEvent::MouseButtonPress, EntryPoint(1), Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, EntryPoint(1), Qt::LeftButton);

    ASSERT_TRUE(WaitFor([&] { return m_window->ProfileName() == S("Other"); }));
    EXPECT_TRUE(Control(12)->IsPressed());
    SettingsRecord validated{};
    CheckSettings(validated, other);
    EXPECT_EQ(std::memcmp(&m_window->Working(), &validated, sizeof validated), 0);
    EXPECT_TRUE(m_window->profileSwitched());
    ASSERT_TRUE(WaitFor([&] { return menu.isNull(); }));
    EXPECT_EQ(CurrentProfileName(DataFolder(m_data.root())), S("Other"));
}

// Unapplied changes are asked about before another profile is loaded over
// them, as a group switch does.
TEST_F(MainWindowProfileTest, ChoosingAnotherProfileWithUnappliedChangesAsksFirst)
{
    // No device host answers here: the loading window gives up at once.
    CDlgLoading::SetDefaultTiming({10, 2000});
    SettingsRecord other = test::FullRecord();
    NullPointerSettingsWriter nowhere;
    ASSERT_EQ(SaveProfile(other, S("Other"), DataFolder(m_data.root()), nowhere), ProfileSaveResult::Saved);
    const QString defaultFile = *DataFolder(m_data.root()).profilePath(S("Default"));

    struct Row
    {
        const char* what;
        int answer;
        std::vector<Warning> asked;
        bool switched;
        bool saved;
    };
    const Row rows[] = {
        {"taken back", CWarningDlg::Dismissed, {Warning::UnsavedChanges}, false, false},
        {"declined", CWarningDlg::Cancel, {Warning::UnsavedChanges}, true, false},
        {"confirmed", CWarningDlg::Ok, {Warning::UnsavedChanges, Warning::NotApplied}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CIniFile(DataFolder(m_data.root()).profileManagePath())
            .WriteString(S("CURRENT_PROFILE"), S("1"), S("Default"));
        SetUp();
        m_window->ProfileList().append(S("Other"));
        ScriptedWarnings warnings;
        warnings.QueueAnswer(row.answer);
        const QByteArray before = test::ReadFile(defaultFile);
        SettingsGroup& group = m_window->Working().groups[CurrentGroupIndex(m_window->Working())];
        const std::uint8_t edit = group.buttons[1].ButtonFunc == 38 ? 39 : 38;
        group.buttons[1].ButtonFunc = edit;

        Control(CVELKORConfigDlg::kProfile)->click();
        QPointer<CProfileMenu> menu = m_window->ProfileMenu();
        ASSERT_FALSE(menu.isNull());
        QWidget* viewport = menu->List()->viewport();
        Mouse(viewport, QEvent::MouseButtonPress, EntryPoint(1), Qt::LeftButton);
        Mouse(viewport, QEvent::MouseButtonRelease, EntryPoint(1), Qt::LeftButton);

        if (row.switched) {
            ASSERT_TRUE(WaitFor([&] { return m_window->ProfileName() == S("Other"); }));
            EXPECT_EQ(CurrentProfileName(DataFolder(m_data.root())), S("Other"));
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(m_window->ProfileName(), S("Default"));
            EXPECT_EQ(CurrentProfileName(DataFolder(m_data.root())), S("Default"));
            EXPECT_EQ(
                m_window->Working().groups[CurrentGroupIndex(m_window->Working())].buttons[1].ButtonFunc,
                edit)
                << "the changes stay";
        }
        EXPECT_EQ(warnings.messages(), row.asked);
        if (row.saved) {
            SettingsRecord saved{};
            InitSettings(saved);
            LoadProfile(saved, S("Default"), DataFolder(m_data.root()));
            EXPECT_EQ(saved.groups[CurrentGroupIndex(saved)].buttons[1].ButtonFunc, edit);
        } else {
            EXPECT_EQ(test::ReadFile(defaultFile), before);
        }
        CDlgLoading::SetDefaultTiming({});
    }
}

} // namespace
