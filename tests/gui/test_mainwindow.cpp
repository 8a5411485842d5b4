// The main window offscreen with the generated skin, a temporary data folder
// and scripted answers: its controls, the commands and the messages other
// windows and programs send it.
#include "desktop/guiservices.h"
#include "devicelink/dlgloading.h"
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "keycapture/singlekey.h"
#include "macros/keytables.h"
#include "mainwindow/bmpmenu.h"
#include "mainwindow/subbmpmenu.h"
#include "mainwindow/velkorconfigdlg.h"
#include "panel/leftdlg.h"
#include "panel/performancepage.h"
#include "platform/platformtest.h"
#include "platform/services.h"
#include "platform/windowbus.h"
#include "public/datafiles.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "skin/bitmapbtn.h"
#include "skin/dmarker.h"
#include "skin/skinwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace q5;
using platform::PostWindowMessage;
using platform::ScriptedFileDialogs;
using test::WaitFor;

namespace {

const QString kProgramFolder = QStringLiteral(Q5_BIN_DIR "/");

bool SameRecord(const SettingsRecord& a, const SettingsRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MainWindowTest : public test::BuiltSkinTest
{
protected:
    static void SetUpTestSuite()
    {
        BuiltSkinTest::SetUpTestSuite();
        // No device host runs here: the loading window gives up at once.
        CDlgLoading::SetDefaultTiming({10, 2000});
    }

    void SetUp() override { Open(); }
    void TearDown() override { m_window.reset(); }

    MainWindowServices Services()
    {
        MainWindowServices services;
        services.folders = DataFolders{kProgramFolder, DataFolder(m_data.root())};
        services.fileDialogs = &m_dialogs;
        services.pointerSettings = &m_pointer;
        services.openWithDesktop = [this](const QString& path) {
            m_opened.push_back(path);
            return m_openSucceeds;
        };
        services.startDetached = [this](const QString& program, const QStringList&) {
            m_started.push_back(program);
            return true;
        };
        services.hookLibraryPath = QString();
        return services;
    }

    void Open()
    {
        m_window.reset();
        m_window = std::make_unique<CVELKORConfigDlg>(Services());
        ASSERT_TRUE(m_window->OnInitDialog());
        m_window->show();
    }

    CVELKORConfigDlg& Window() { return *m_window; }
    CBitmapBtn* Find(const QString& name) const { return m_window->findChild<CBitmapBtn*>(name); }
    CBitmapBtn* Control(int key) const { return Find(QStringLiteral("BUTTONPOS_%1").arg(key)); }
    CBitmapBtn* Label(int button) const { return Find(QStringLiteral("MOUSEBUTTONPOS_%1").arg(button)); }
    void Click(int key) { Control(key)->click(); }

    SettingsGroup& Group(int g) { return Window().Working().groups[g]; }
    ButtonAssignment& Button(int i) { return Group(CurrentGroupIndex(Window().Working())).buttons[i]; }

    QByteArray ProfileFile() const
    {
        return test::ReadFile(m_data.file(QStringLiteral("Profiles/Default.ini")));
    }
    SettingsRecord SavedProfile() const
    {
        SettingsRecord record{};
        InitSettings(record);
        LoadProfile(record, QStringLiteral("Default"), DataFolder(m_data.root()));
        return record;
    }

    // Posts a choice as the open image menu does, and waits for it.
    void PostChoice(int button, int top, int sub = 0)
    {
        Label(button)->click();
        ASSERT_EQ(Window().Catalogue().menuButton(), button);
        PostWindowMessage(&Window(), WM_BMPMENU_CHOICE, 0, (platform::LParam(top) << 16) | sub);
        ASSERT_TRUE(WaitFor([&] { return Window().Catalogue().menuButton() == -1; }));
    }

    bool WindowEnded()
    {
        return WaitFor([&] { return !Window().isVisible(); });
    }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    ScriptedFileDialogs m_dialogs;
    RecordingPointerSettingsWriter m_pointer;
    ScriptedWarnings m_warnings;
    QStringList m_opened;
    bool m_openSucceeds = true;
    QStringList m_started;
    std::unique_ptr<CVELKORConfigDlg> m_window;
};

// ---------------------------------------------------------------------------
// Start and controls

TEST_F(MainWindowTest, StartsWithTheCurrentProfileShown)
{
    EXPECT_EQ(Window().size(), QImage(QStringLiteral(Q5_BIN_DIR "/skins/main_normal.bmp")).size());
    EXPECT_EQ(Window().windowTitle(), CVELKORConfigDlg::Title());
    EXPECT_TRUE(platform::WindowBus::Find(CVELKORConfigDlg::Title()));
    EXPECT_TRUE(QFileInfo::exists(m_data.file(QStringLiteral("Profiles/Default.ini")))) << "first run copied";

    // Captions and their tooltips from the string table.
    const std::vector<std::pair<int, QString>> captions = {
        {3, QStringLiteral("OK")},
        {4, QStringLiteral("Cancel")},
        {5, QStringLiteral("Apply")},
        {6, QStringLiteral("Import")},
        {7, QStringLiteral("Export")},
        {8, QStringLiteral("Reset group")},
        {10, QStringLiteral("1")},
        {14, QStringLiteral("5")},
        {16, QStringLiteral("Q5 GAMING MOUSE")},
        {18, QStringLiteral("PROFILE")},
        {19, QStringLiteral("GROUP")},
        {20, QStringLiteral("MAPPING")},
    };
    for (const auto& [key, text] : captions) {
        SCOPED_TRACE(key);
        ASSERT_NE(Control(key), nullptr);
        EXPECT_EQ(Control(key)->GetCaption(), text);
        if (key < 10 || key > 14) {
            EXPECT_EQ(Control(key)->TooltipText(), text);
        }
    }
    for (const int key : {1, 2, 15, 17}) {
        ASSERT_NE(Control(key), nullptr) << key;
        EXPECT_TRUE(Control(key)->GetCaption().isEmpty()) << key;
    }
    EXPECT_EQ(Control(4)->geometry(), QRect(601, 436, 68, 26));

    EXPECT_EQ(Control(9)->GetCaption(), QStringLiteral("Default"));
    EXPECT_EQ(Window().ProfileName(), QStringLiteral("Default"));
    EXPECT_EQ(Window().ProfileList(), QStringList{QStringLiteral("Default")});
    // The loaded profile, validated, is both working record and baseline.
    EXPECT_TRUE(SameRecord(Window().Working(), Window().Baseline()));
    SettingsRecord validated{};
    CheckSettings(validated, Window().Loaded());
    EXPECT_TRUE(SameRecord(Window().Working(), validated));

    const int current = CurrentGroupIndex(Window().Working());
    for (int g = 0; g < kGroupCount; ++g) {
        EXPECT_EQ(Control(10 + g)->IsPressed(), g == current) << g;
        EXPECT_EQ(Control(10 + g)->TooltipText(), FixedTextToString(Group(g).MappingName)) << g;
    }
    for (int i = 0; i < kButtonCount; ++i) {
        ASSERT_NE(Label(i), nullptr) << i;
        EXPECT_EQ(Label(i)->GetCaption(), FunctionText(Group(current).buttons[i].ButtonFunc)) << i;
    }
    EXPECT_EQ(Label(0)->GetCaption(), QStringLiteral("Left click"));
}

TEST_F(MainWindowTest, EveryCommandFirstClosesTheMenuAndEndsAMacroWait)
{
    // The captions, and the two buttons whose windows come later, do nothing
    // else.
    for (const int key : {16, 18, 19, 20, 9, 15}) {
        SCOPED_TRACE(key);
        const SettingsRecord before = Window().Working();

        Label(3)->click();
        QPointer<CBmpMenu> menu = Window().Catalogue().Menu();
        ASSERT_FALSE(menu.isNull());
        Click(key);
        EXPECT_TRUE(menu.isNull());
        EXPECT_EQ(Window().Catalogue().menuButton(), -1);

        PostChoice(3, FUNC_MACRO);
        EXPECT_EQ(Window().Catalogue().macroWaitButton(), 3);
        Click(key);
        EXPECT_EQ(Window().Catalogue().macroWaitButton(), -1);

        EXPECT_TRUE(SameRecord(Window().Working(), before));
        EXPECT_TRUE(Window().isVisible());
    }
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(MainWindowTest, TheLastLeftClickRefusesItsMenu)
{
    Label(0)->click();
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::LastLeftClick});
    EXPECT_EQ(Window().Catalogue().Menu(), nullptr);
    EXPECT_EQ(Window().findChild<CBmpMenu*>(), nullptr);
}

TEST_F(MainWindowTest, EachLabelOpensItsButtonsMenuBelowIt)
{
    for (int i = 1; i < kButtonCount; ++i) {
        SCOPED_TRACE(i);
        Label(i)->click();
        CBmpMenu* menu = Window().Catalogue().Menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Owner(), &Window());
        // Below the label, unless that would put entries off the screen.
        const QPoint below = Label(i)->mapToGlobal(QPoint(5, Label(i)->height()));
        const QRect screen = menu->ScreenArea();
        EXPECT_TRUE(screen.contains(menu->geometry())) << i;
        if (below.y() + menu->height() <= screen.bottom() + 1) {
            EXPECT_EQ(menu->pos(), below);
        } else {
            EXPECT_EQ(menu->pos(), QPoint(below.x(), screen.bottom() + 1 - menu->height()));
        }
        EXPECT_EQ(menu->Items().front().id, i == 8 ? 40 : i == 9 ? 41 : 1);
        EXPECT_EQ(menu->Items().size(), i >= 8 ? 5u : 10u);
    }
    // Only one menu at a time.
    EXPECT_EQ(Window().findChildren<CBmpMenu*>().size(), 1);
}

TEST_F(MainWindowTest, AChoiceInTheMenuAssignsTheButton)
{
    // A top-level entry: "Disabled", entry 8.
    Label(3)->click();
    QPointer<CBmpMenu> menu = Window().Catalogue().Menu();
    ASSERT_FALSE(menu.isNull());
    menu->ItemButton(8)->click();
    ASSERT_TRUE(WaitFor([&] { return Button(3).ButtonFunc == 38; }));
    EXPECT_EQ(Label(3)->GetCaption(), QStringLiteral("Disabled"));
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(Window().Catalogue().menuButton(), -1);

    // A sub-menu entry: the third of the media functions.
    Label(3)->click();
    menu = Window().Catalogue().Menu();
    ASSERT_FALSE(menu.isNull());
    const QWidget* media = menu->ItemButton(1);
    const QPoint over = media->mapToGlobal(QPoint(media->width() / 2, media->height() / 2));
    QCursor::setPos(over);
    PostWindowMessage(menu, WM_MOUSEMOVE, 0, MakePointLParam(over));
    ASSERT_TRUE(WaitFor([&] { return menu && menu->SubMenu(); }));
    menu->SubMenu()->ItemButton(2)->click();
    ASSERT_TRUE(WaitFor([&] { return Button(3).ButtonFunc == 10; }));
    EXPECT_EQ(Label(3)->GetCaption(), FunctionText(10));
    EXPECT_EQ(Label(3)->TooltipText(), FunctionText(10));
    EXPECT_TRUE(menu.isNull());

    // A program and a macro through the same message.
    m_dialogs.QueueAnswer(QStringLiteral("/home/user/bin/launch.sh"));
    PostChoice(4, FUNC_RUN_PROGRAM);
    EXPECT_EQ(Label(4)->GetCaption(), QStringLiteral("launch.sh"));
    EXPECT_EQ(Button(4).ButtonFunc, FUNC_RUN_PROGRAM);

    // The panel's list position 0: the first of the names the list counts.
    CIniFile(m_data.file(QStringLiteral("macro_manage.ini"))).Edit([](IniDocument& doc) {
        return datafiles::WriteNames(doc, datafiles::kMacros, {QStringLiteral("Burst")});
    });
    CIniFile(m_data.file(QStringLiteral("Macros/Burst.mco")))
        .WriteInt(QStringLiteral("Setting"), QStringLiteral("Count"), 0);
    PostChoice(5, FUNC_MACRO);
    PostWindowMessage(&Window(), WM_MACRO_PICKED, 0);
    ASSERT_TRUE(WaitFor([&] { return Button(5).ButtonFunc == FUNC_MACRO; }));
    EXPECT_EQ(Label(5)->GetCaption(), QStringLiteral("Macro (Burst )"));

    // Labels rebuilt from the record say the same.
    Window().ShowCurrentGroup();
    EXPECT_EQ(Label(4)->GetCaption(), QStringLiteral("launch.sh"));
    EXPECT_EQ(Label(5)->GetCaption(), QStringLiteral("Macro (Burst )"));
    EXPECT_EQ(Label(3)->GetCaption(), FunctionText(10));
}

TEST_F(MainWindowTest, ASingleKeyComesFromTheHooksReports)
{
    struct Report
    {
        platform::WParam vk;
        platform::LParam flags;
    };
    struct Row
    {
        const char* what;
        std::vector<Report> reports;
        int answer;
        QString label; // empty: the button stays as it was
        int usage;
        std::vector<Warning> warned;
    };
    // Rows run in order in one window: the capture remembers earlier runs.
    const Row rows[] = {
        {"A pressed and released",
         {{0x41, 0}, {0x41, 0x80}},
         CSingleKey::Ok,
         QStringLiteral("Single (A )"),
         0x04,
         {}},
        {"keypad Enter", {{0x0D, 0x01}}, CSingleKey::Ok, QStringLiteral("Single (Num Enter )"), 0x28, {}},
        {"cancelled", {{0x42, 0}}, CSingleKey::Cancel, QString(), 0, {}},
        {"OK before any key of this run", {}, CSingleKey::Ok, QString(), 0, {}},
        // Mute: the user is told why nothing changed.
        {"a key without a HID usage", {{0xAD, 0}}, CSingleKey::Ok, QString(), 0, {Warning::KeyNotAssignable}},
        {"a key without a HID usage, cancelled", {{0xAD, 0}}, CSingleKey::Cancel, QString(), 0, {}},
    };
    ASSERT_FALSE(VkToHidUsage(0xAD).has_value());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Button(2) = ButtonAssignment{};
        Button(2).ButtonFunc = 4;
        Window().ShowCurrentGroup();
        const ButtonAssignment before = Button(2);

        ScriptedWarnings warnings;
        bool ran = false;
        ScriptedSingleKey script([&](CSingleKey& dialog) {
            ran = true;
            EXPECT_EQ(CSingleKey::Find(), &dialog);
            for (const Report& report : row.reports) {
                PostWindowMessage(&Window(), WM_KEYHOOK_REPORT, report.vk, report.flags);
                const QString name = KeyNameOf(CaptureKeyNumber(report.vk, report.flags));
                EXPECT_TRUE(WaitFor([&] { return dialog.KeyName() == name; })) << name.toStdString();
            }
            return row.answer;
        });
        PostChoice(2, FUNC_SINGLE_KEY);
        ASSERT_TRUE(ran);
        EXPECT_EQ(warnings.messages(), row.warned);
        for (const ScriptedWarnings::Request& request : warnings.requests())
            EXPECT_EQ(request.kind, CWarningDlg::OneButton);

        if (row.label.isEmpty()) {
            EXPECT_EQ(std::memcmp(&Button(2), &before, sizeof before), 0);
            EXPECT_EQ(Label(2)->GetCaption(), FunctionText(4));
        } else {
            EXPECT_EQ(Button(2).ButtonFunc, FUNC_SINGLE_KEY);
            EXPECT_EQ(Button(2).ButtonID, row.usage);
            EXPECT_EQ(Label(2)->GetCaption(), row.label);
        }
    }
}

TEST_F(MainWindowTest, WithoutTheKeyHookTheSingleKeyDialogSaysSoAndTheLogSaysWhy)
{
    test::LogCapture log;
    MainWindowServices services = Services();
    services.hookLibraryPath = m_data.file(QStringLiteral("missing/libKBHook.so"));
    m_window = std::make_unique<CVELKORConfigDlg>(services);
    ASSERT_TRUE(m_window->OnInitDialog());
    m_window->show();
    EXPECT_FALSE(Window().hasKeyHook());
    EXPECT_EQ(log.Count("q5.mainwindow", QStringLiteral("could not be loaded")), 1)
        << log.lines().join(u'\n').toStdString();

    bool toldNoCapture = false;
    ScriptedSingleKey script([&](CSingleKey& dialog) {
        toldNoCapture = !dialog.keysCanBeCaptured();
        return CSingleKey::Cancel;
    });
    const ButtonAssignment before = Button(2);
    PostChoice(2, FUNC_SINGLE_KEY);
    EXPECT_EQ(script.runs(), 1);
    EXPECT_TRUE(toldNoCapture);
    EXPECT_EQ(std::memcmp(&Button(2), &before, sizeof before), 0);
}

// ---------------------------------------------------------------------------
// Closing, applying, resetting

TEST_F(MainWindowTest, CloseAsksAboutChangesAndCancelDoesNot)
{
    struct Row
    {
        const char* what;
        int control;
        bool edited;
        std::vector<int> answers;
        std::vector<Warning> asked;
        bool saved;
        bool staysOpen = false;
    };
    const Row rows[] = {
        {"Cancel after edits", CVELKORConfigDlg::kCancel, true, {}, {}, false},
        {"close, declined",
         CVELKORConfigDlg::kClose,
         true,
         {CWarningDlg::Cancel},
         {Warning::UnsavedChanges},
         false},
        {"close, question taken back",
         CVELKORConfigDlg::kClose,
         true,
         {CWarningDlg::Dismissed},
         {Warning::UnsavedChanges},
         false,
         true},
        // The save runs the loading window; no device host answers here.
        {"close, confirmed",
         CVELKORConfigDlg::kClose,
         true,
         {CWarningDlg::Ok},
         {Warning::UnsavedChanges, Warning::NotApplied},
         true},
        {"close without edits", CVELKORConfigDlg::kClose, false, {}, {}, false},
        {"OK applies", CVELKORConfigDlg::kOk, true, {}, {Warning::NotApplied}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Open();
        ScriptedWarnings warnings;
        for (const int answer : row.answers)
            warnings.QueueAnswer(answer);
        const QByteArray file = ProfileFile();
        // Something the profile file does not hold yet.
        const std::uint8_t edit = Button(1).ButtonFunc == 38 ? 39 : 38;
        if (row.edited)
            Button(1).ButtonFunc = edit;

        Click(row.control);

        if (row.staysOpen) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(Window().isVisible());
            EXPECT_EQ(Button(1).ButtonFunc, edit) << "the changes stay";
        } else {
            EXPECT_TRUE(WindowEnded());
            EXPECT_EQ(Window().result(), QDialog::Rejected);
        }
        EXPECT_EQ(warnings.messages(), row.asked);
        if (row.saved) {
            EXPECT_EQ(SavedProfile().groups[0].buttons[1].ButtonFunc, edit);
        } else {
            EXPECT_EQ(ProfileFile(), file);
        }
    }
}

TEST_F(MainWindowTest, ApplySavesOnlyWhatChanged)
{
    Click(CVELKORConfigDlg::kApply);
    EXPECT_TRUE(m_warnings.requests().empty()) << "nothing to save, no loading window";

    // A factory profile gives the desktop its double-click time only: the
    // user's own pointer speed and acceleration stay.
    {
        ScriptedWarnings loading;
        Group(CurrentGroupIndex(Window().Working())).LedColor ^= 0x10;
        Click(CVELKORConfigDlg::kApply);
        EXPECT_EQ(loading.messages(), std::vector<Warning>{Warning::NotApplied});
        std::vector<QString> written;
        for (const auto& value : m_pointer.values)
            written.push_back(value.name);
        EXPECT_EQ(written, std::vector<QString>{QStringLiteral("DoubleClickSpeed")});
        m_pointer.values.clear();
    }

    Button(1).ButtonFunc = 38;
    Click(CVELKORConfigDlg::kApply);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NotApplied});
    EXPECT_EQ(SavedProfile().groups[0].buttons[1].ButtonFunc, 38);
    EXPECT_TRUE(SameRecord(Window().Working(), Window().Baseline()));
    EXPECT_FALSE(m_pointer.values.empty()) << "the pointer settings went with the save";
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(MainWindowTest, ResetRestoresTheGroupsDefaultsAndSavesThem)
{
    // A saved group that differs from the defaults.
    Group(0).buttons[1].ButtonFunc = 38;
    Group(0).DoubleClickSpeed = 2;
    Click(CVELKORConfigDlg::kApply);
    ASSERT_EQ(SavedProfile().groups[0].buttons[1].ButtonFunc, 38);
    const SettingsRecord edited = Window().Working();

    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    Click(CVELKORConfigDlg::kReset);
    EXPECT_TRUE(SameRecord(Window().Working(), edited));

    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Click(CVELKORConfigDlg::kReset);
    EXPECT_EQ(m_warnings.messages(), (std::vector<Warning>{Warning::NotApplied, Warning::ResetGroup,
                                                           Warning::ResetGroup, Warning::NotApplied}));
    SettingsRecord expected = edited;
    ResetGroup(expected, 0);
    EXPECT_TRUE(SameRecord(Window().Working(), expected));
    const SettingsRecord saved = SavedProfile();
    EXPECT_EQ(saved.groups[0].buttons[1].ButtonFunc, kDefaultButtonFunc[1]);
    EXPECT_EQ(saved.groups[0].DoubleClickSpeed, 6u);
    EXPECT_EQ(Label(1)->GetCaption(), FunctionText(kDefaultButtonFunc[1]));
}

// ---------------------------------------------------------------------------
// Mappings and groups

TEST_F(MainWindowTest, AnImportedMappingNamesTheGroup)
{
    // A mapping made from another set-up; its buttons replace group 2's.
    SettingsRecord source = test::FullRecord();
    source.groups[1].buttons[6].ButtonFunc = 39;
    const QString path = m_data.file(QStringLiteral("Fancy layout.v2.map"));
    ASSERT_TRUE(ExportMapping(source.groups[1], 1, path));

    Click(11);
    m_dialogs.QueueAnswer(path);
    Click(CVELKORConfigDlg::kLoadMapping);

    ASSERT_EQ(m_dialogs.requests().size(), 1u);
    EXPECT_EQ(m_dialogs.requests()[0].kind, ScriptedFileDialogs::Request::Kind::Open);
    EXPECT_EQ(m_dialogs.requests()[0].startPath, m_data.file(QStringLiteral("Profiles/")));
    EXPECT_TRUE(m_dialogs.requests()[0].filter.contains(QStringLiteral("*.map")));
    EXPECT_EQ(FixedTextToString(Group(1).MappingName), QStringLiteral("Fancy layout.v2"));
    EXPECT_EQ(Control(11)->TooltipText(), QStringLiteral("Fancy layout.v2"));
    EXPECT_EQ(Group(1).buttons[6].ButtonFunc, 39);
    EXPECT_EQ(Label(6)->GetCaption(), FunctionText(39));
    EXPECT_EQ(FixedTextToString(Group(0).MappingName),
              FixedTextToString(Window().Baseline().groups[0].MappingName));

    // A mapping file missing most of its keys still leaves usable values.
    const QString partial = m_data.file(QStringLiteral("partial.map"));
    test::WriteFile(partial, "[GROUP]\nLedColor=255\n");
    m_dialogs.QueueAnswer(partial);
    Click(CVELKORConfigDlg::kLoadMapping);
    EXPECT_TRUE(m_warnings.requests().empty());
    SettingsRecord validated = Window().Working();
    CheckSettings(validated, Window().Working());
    EXPECT_TRUE(SameRecord(Window().Working(), validated));
    EXPECT_EQ(Group(1).LedColor, 255u);
    EXPECT_EQ(Label(6)->GetCaption(), FunctionText(kDefaultButtonFunc[6]));
    EXPECT_EQ(FixedTextToString(Group(1).MappingName), QStringLiteral("partial"));

    // Export writes the current group; a cancelled dialog changes nothing.
    const QString out = m_data.file(QStringLiteral("Profiles/out.map"));
    m_dialogs.QueueAnswer(out);
    Click(CVELKORConfigDlg::kSaveMapping);
    EXPECT_EQ(m_dialogs.requests().back().kind, ScriptedFileDialogs::Request::Kind::Save);
    SettingsGroup exported = Group(1);
    exported.buttons[6].ButtonFunc = 0;
    ImportMapping(exported, 1, out);
    EXPECT_EQ(exported.buttons[6].ButtonFunc, Group(1).buttons[6].ButtonFunc);
    const SettingsRecord before = Window().Working();
    Click(CVELKORConfigDlg::kLoadMapping);
    EXPECT_TRUE(SameRecord(Window().Working(), before));
}

// An export that cannot be written says so and names the file; the group
// and the rest of the window are as they were.
TEST_F(MainWindowTest, AnExportThatCannotBeWrittenSaysWhere)
{
    // A folder that is a file: no user, root included, can write under it.
    const QString notAFolder = m_data.file(QStringLiteral("notes.txt"));
    test::WriteFile(notAFolder, "not a folder");
    const SettingsRecord before = Window().Working();
    const QString target = notAFolder + QStringLiteral("/out.map");
    m_dialogs.QueueAnswer(target);
    Click(CVELKORConfigDlg::kSaveMapping);
    EXPECT_EQ(m_warnings.requests(),
              (std::vector<ScriptedWarnings::Request>{{Warning::MappingNotExported, 1, target}}));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(SameRecord(Window().Working(), before));
}

TEST_F(MainWindowTest, AFileThatIsNoMappingIsRefusedAndChangesNothing)
{
    const struct
    {
        const char* name;
        QByteArray text;
    } files[] = {
        {"garbage.map", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24)},
        {"notes.map", "Shopping list\nmilk\neggs\n"},
        {"empty-group.map", "[GROUP]\n"},
        {"other-keys.map", "[GROUP]\nColour=red\n[Setting]\nLedColor=1\n"},
        // A profile holds its groups under other names.
        {"a-profile.map", ProfileText(test::FullRecord())},
        {"a-folder.map", {}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = m_data.file(QString::fromLatin1(file.name));
        if (file.text.isNull()) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            test::WriteFile(path, file.text);
        }
        ScriptedWarnings warnings;
        const SettingsRecord before = Window().Working();
        const QString tooltip = Control(10)->TooltipText();

        m_dialogs.QueueAnswer(path);
        Click(CVELKORConfigDlg::kLoadMapping);

        EXPECT_EQ(warnings.requests(), (std::vector<ScriptedWarnings::Request>{{Warning::NotAMapping, 1}}));
        EXPECT_TRUE(SameRecord(Window().Working(), before));
        EXPECT_EQ(Control(10)->TooltipText(), tooltip);
        for (int i = 0; i < kButtonCount; ++i)
            EXPECT_EQ(Label(i)->GetCaption(), ButtonLabelText(Group(0).buttons[i])) << i;
    }
}

TEST_F(MainWindowTest, AnUnwritableProfileIsReportedAndTheChangesStayUnsaved)
{
    // As root a folder's mode stops no write; a folder in the profile file's
    // place stops any.
    const QString profile = m_data.file(QStringLiteral("Profiles/Default.ini"));
    const SettingsRecord saved = SavedProfile();
    ASSERT_TRUE(QFile::rename(profile, profile + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkpath(profile));
    test::WindowShowWatch<CDlgLoading> loading;

    Button(1).ButtonFunc = 38;
    Click(CVELKORConfigDlg::kApply);
    EXPECT_EQ(m_warnings.requests(),
              (std::vector<ScriptedWarnings::Request>{{Warning::SettingsNotSaved, 1}}));
    EXPECT_EQ(loading.shown, 0) << "nothing is sent to the device host";
    EXPECT_TRUE(m_pointer.values.empty());
    EXPECT_NE(Window().Baseline().groups[0].buttons[1].ButtonFunc, 38);

    // OK saves first, fails the same way and keeps the window.
    Click(CVELKORConfigDlg::kOk);
    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::SettingsNotSaved, Warning::SettingsNotSaved}));
    EXPECT_TRUE(Window().isVisible());

    // The close prompt still asks; declined, the window ends unsaved.
    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    Click(CVELKORConfigDlg::kClose);
    EXPECT_EQ(m_warnings.messages().back(), Warning::UnsavedChanges);
    EXPECT_TRUE(WindowEnded());

    ASSERT_TRUE(QDir(profile).removeRecursively());
    ASSERT_TRUE(QFile::rename(profile + QStringLiteral(".kept"), profile));
    EXPECT_TRUE(SameRecord(SavedProfile(), saved));
}

TEST_F(MainWindowTest, TheLowestLabelsMenuStaysOnTheScreen)
{
    Label(1)->click();
    ASSERT_NE(Window().Catalogue().Menu(), nullptr);
    const QRect screen = Window().Catalogue().Menu()->ScreenArea();
    ASSERT_TRUE(screen.isValid());
    // The window at the screen's bottom edge, as a user may leave it.
    Window().move(Window().x(), screen.bottom() + 1 - Window().height());
    int lowest = 1;
    for (int i = 2; i < kButtonCount; ++i)
        if (Label(i)->mapToGlobal(QPoint()).y() > Label(lowest)->mapToGlobal(QPoint()).y())
            lowest = i;

    Label(lowest)->click();

    CBmpMenu* menu = Window().Catalogue().Menu();
    ASSERT_NE(menu, nullptr);
    const QPoint below = Label(lowest)->mapToGlobal(QPoint(5, Label(lowest)->height()));
    ASSERT_GT(below.y() + menu->height(), screen.bottom() + 1) << "below the label it would not fit";
    EXPECT_TRUE(screen.contains(menu->geometry())) << menu->geometry().y();
    EXPECT_EQ(menu->x(), below.x());
    const QWidget* last = menu->ItemButton(int(menu->Items().size()) - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(screen.contains(QRect(last->mapToGlobal(QPoint()), last->size())))
        << "the last entry can be reached";
}

TEST_F(MainWindowTest, SwitchingGroupsAsksAboutUnsavedAssignments)
{
    // The current group's button: no question, the group is shown again.
    Button(2).ButtonFunc = 38;
    Click(10);
    EXPECT_TRUE(m_warnings.requests().empty());

    const QByteArray file = ProfileFile();
    m_warnings.QueueAnswer(CWarningDlg::Cancel);
    Click(12);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::UnsavedChanges});
    EXPECT_EQ(Window().Working().Profile, 2u);
    for (int g = 0; g < kGroupCount; ++g)
        EXPECT_EQ(Control(10 + g)->IsPressed(), g == 2) << g;
    for (int i = 0; i < kButtonCount; ++i)
        EXPECT_EQ(Label(i)->GetCaption(), ButtonLabelText(Group(2).buttons[i])) << i;
    EXPECT_EQ(ProfileFile(), file);

    // Confirmed: saved before the switch.
    Button(4).ButtonFunc = 39;
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Click(13);
    EXPECT_EQ(m_warnings.messages(),
              (std::vector<Warning>{Warning::UnsavedChanges, Warning::UnsavedChanges, Warning::NotApplied}));
    EXPECT_EQ(SavedProfile().groups[2].buttons[4].ButtonFunc, 39);
    EXPECT_EQ(Window().Working().Profile, 3u);
}

// ---------------------------------------------------------------------------
// Messages from other programs and windows

TEST_F(MainWindowTest, CloseRequestEndsWithoutSaving)
{
    Button(1).ButtonFunc = 38;
    const QByteArray file = ProfileFile();
    ASSERT_TRUE(platform::WindowBus::Post(CVELKORConfigDlg::Title(), WM_CLOSE_AS_CANCEL));
    EXPECT_TRUE(WindowEnded());
    EXPECT_EQ(Window().result(), QDialog::Rejected);
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_EQ(ProfileFile(), file);
}

// What a second start of the program posts: the running window comes back.
TEST_F(MainWindowTest, AShowRequestBringsTheWindowBack)
{
    Window().showMinimized();
    ASSERT_TRUE(WaitFor([&] { return Window().isMinimized(); }));
    ASSERT_TRUE(platform::WindowBus::Post(CVELKORConfigDlg::Title(), platform::bus::kShowWindow));
    EXPECT_TRUE(WaitFor([&] { return !Window().isMinimized() && Window().isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &Window(); }));
}

TEST_F(MainWindowTest, GroupSwitchFromOutsideSelectsTheGroup)
{
    const QByteArray file = ProfileFile();
    Group(2).buttons[3].ButtonFunc = 39;
    for (const platform::WParam ignored : {0, 6, 1000})
        PostWindowMessage(&Window(), WM_SWITCH_GROUP, ignored);
    PostWindowMessage(&Window(), WM_SWITCH_GROUP, 3);
    ASSERT_TRUE(WaitFor([&] { return Window().Working().Profile == 2; }));
    EXPECT_TRUE(Control(12)->IsPressed());
    EXPECT_FALSE(Control(10)->IsPressed());
    EXPECT_EQ(Label(3)->GetCaption(), FunctionText(39));
    EXPECT_TRUE(m_warnings.requests().empty());
    EXPECT_EQ(ProfileFile(), file);
}

TEST_F(MainWindowTest, AChosenProfileIsLoaded)
{
    SettingsRecord other = test::FullRecord();
    other.Profile = 1;
    StoreFixedText(other.groups[3].MappingName, QStringLiteral("Racing"));
    NullPointerSettingsWriter nowhere;
    ASSERT_EQ(SaveProfile(other, QStringLiteral("Other"), DataFolder(m_data.root()), nowhere),
              ProfileSaveResult::Saved);
    CIniFile manage(m_data.file(QStringLiteral("profile_manage.ini")));
    manage.WriteInt(QStringLiteral("PROILE_COUNT"), QStringLiteral("1"), 2);
    manage.WriteString(QStringLiteral("PROILE_LIST"), QStringLiteral("2"), QStringLiteral("Other"));
    manage.WriteString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"), QStringLiteral("Other"));

    PostWindowMessage(&Window(), WM_PROFILE_SELECTED);
    ASSERT_TRUE(WaitFor([&] { return Window().ProfileName() == QStringLiteral("Other"); }));
    SettingsRecord validated{};
    CheckSettings(validated, other);
    EXPECT_TRUE(SameRecord(Window().Working(), validated));
    EXPECT_TRUE(SameRecord(Window().Baseline(), validated));
    EXPECT_TRUE(Window().profileSwitched());
    EXPECT_TRUE(Control(11)->IsPressed());
    EXPECT_EQ(Control(13)->TooltipText(), QStringLiteral("Racing"));
    EXPECT_EQ(Control(9)->TooltipText(), QStringLiteral("Other"));

    // The switch alone is reason enough to save and signal on Apply.
    Click(CVELKORConfigDlg::kApply);
    EXPECT_EQ(m_warnings.messages(), std::vector<Warning>{Warning::NotApplied});
    EXPECT_FALSE(Window().profileSwitched());
}

// A CURRENT_PROFILE set by hand to a name the list does not hold: loaded as
// the defaults, it would have Apply write a file no list names while the
// device host took another. The first listed profile is used instead.
TEST_F(MainWindowTest, ACurrentProfileTheListDoesNotHoldIsTakenAsTheFirstListed)
{
    const DataFolder data(m_data.root());
    CIniFile manage(data.profileManagePath());
    ASSERT_TRUE(
        manage.WriteString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"), QStringLiteral("Typo")));
    Open();
    EXPECT_EQ(Window().ProfileName(), QStringLiteral("Default"));
    EXPECT_EQ(CurrentProfileName(data), QStringLiteral("Default"));

    Button(1).ButtonFunc = 38;
    Click(CVELKORConfigDlg::kApply);
    EXPECT_EQ(SavedProfile().groups[0].buttons[1].ButtonFunc, 38);
    EXPECT_FALSE(QFile::exists(m_data.file(QStringLiteral("Profiles/Typo.ini"))));

    // The same when another program sets it and tells the window.
    ASSERT_TRUE(
        manage.WriteString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"), QStringLiteral("Gone")));
    PostWindowMessage(&Window(), WM_PROFILE_SELECTED);
    ASSERT_TRUE(WaitFor([&] { return CurrentProfileName(data) == QStringLiteral("Default"); }));
    EXPECT_EQ(Window().ProfileName(), QStringLiteral("Default"));
    EXPECT_EQ(Button(1).ButtonFunc, 38) << "the saved profile was loaded again";
}

TEST_F(MainWindowTest, ThePanelButtonShowsWhereThePanelIs)
{
    CBitmapBtn* panel = Control(15);
    const QRect r = panel->geometry();
    const auto piece = [&](const char* file) {
        return QImage(QStringLiteral(Q5_BIN_DIR "/skins/") + QLatin1String(file))
            .copy(r)
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto shown = [&] {
        return panel->Image(CBitmapBtn::State::Normal).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(shown(), piece("main_normal.bmp"));

    PostWindowMessage(&Window(), WM_PANEL_SLID, 0, kPanelSlidIn);
    ASSERT_TRUE(WaitFor([&] { return Window().panelShown(); }));
    EXPECT_EQ(shown(), piece("main_normal_a.bmp"));
    EXPECT_EQ(panel->Image(CBitmapBtn::State::Over).toImage().convertToFormat(QImage::Format_RGB32),
              piece("main_over_a.bmp"));

    PostWindowMessage(&Window(), WM_PANEL_SLID, 0, kPanelSlidOut);
    ASSERT_TRUE(WaitFor([&] { return !Window().panelShown(); }));
    EXPECT_EQ(shown(), piece("main_normal.bmp"));
}

// The looks the first frame does not show are decoded after it. A press or a
// hover that comes before must still show its own look at once, and
// afterwards nothing is left waiting.
TEST_F(MainWindowTest, APressOrHoverRightAfterTheStartShowsItsLook)
{
    const auto piece = [](const char* file, const QRect& r) {
        return QImage(QStringLiteral(Q5_BIN_DIR "/skins/") + QLatin1String(file))
            .copy(r)
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto shown = [](CBitmapBtn* button) {
        return button->Image(button->CurrentState()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // No event has been handled since the window was shown: no frame yet.
    CBitmapBtn* apply = Control(CVELKORConfigDlg::kApply);
    ASSERT_TRUE(apply->HasPendingLooks());
    EXPECT_FALSE(Window().HasPanel());
    EXPECT_EQ(shown(apply), piece("main_normal.bmp", apply->geometry()));

    const QPointF inside(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, inside, apply->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(apply, &press);
    ASSERT_TRUE(apply->isDown());
    EXPECT_EQ(shown(apply), piece("main_down.bmp", apply->geometry()));
    apply->setDown(false);

    Window().activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &Window(); }));
    for (CBitmapBtn* button : {Control(CVELKORConfigDlg::kOk), Label(0)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QMouseEvent move(QEvent::MouseMove, inside, button->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        ASSERT_TRUE(button->IsHover());
        EXPECT_EQ(shown(button), piece("main_over.bmp", button->geometry()));
    }

    ASSERT_TRUE(WaitFor([&] { return Window().HasPanel(); })) << "made after the first frame";
    EXPECT_FALSE(Window().windowIcon().isNull()) << "the program's icon is set after the first frame";
    for (int key = 1; key <= CVELKORConfigDlg::kControlCount; ++key)
        EXPECT_FALSE(Control(key)->HasPendingLooks()) << key;
    for (int n = 0; n < kButtonCount; ++n)
        EXPECT_FALSE(Label(n)->HasPendingLooks()) << n;
}

TEST_F(MainWindowTest, ThePanelButtonSlidesThePanelOutDocksItAndSlidesItBack)
{
    CLeftDlg* panel = Window().Panel();
    ASSERT_NE(panel, nullptr) << "made with the window";
    EXPECT_FALSE(panel->isVisible());
    const QSize full = panel->FullSize();

    Click(CVELKORConfigDlg::kPanel);
    EXPECT_TRUE(panel->IsSliding());
    EXPECT_EQ(panel->SlideOrigin(), QPoint(Window().x() - full.width() + 11, Window().y()));
    ASSERT_TRUE(WaitFor([&] { return Window().panelShown(); }));
    // Docked with its whole width, its right edge a few columns under the window.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), QRect(QPoint(Window().x() - full.width() + 7, Window().y()), full));

    // It follows the window.
    Window().move(Window().pos() + QPoint(25, 15));
    ASSERT_TRUE(WaitFor([&] { return panel->x() == Window().x() - full.width() + 7; }));
    EXPECT_EQ(panel->y(), Window().y());

    Click(CVELKORConfigDlg::kPanel);
    EXPECT_EQ(panel->SlideOrigin(), QPoint(Window().x() - full.width() + 7, Window().y()));
    ASSERT_TRUE(WaitFor([&] { return !Window().panelShown(); }));
    EXPECT_FALSE(panel->isVisible());
    // Hidden, it stays hidden when the window moves.
    Window().move(Window().pos() - QPoint(25, 15));
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MainWindowTest, TheMacroFunctionBringsThePanelOutOnItsMacroPage)
{
    CLeftDlg* panel = Window().Panel();
    panel->ShowPage(CLeftDlg::kPerformancePage);
    PostChoice(3, FUNC_MACRO);
    EXPECT_EQ(panel->CurrentPage(), CLeftDlg::kMacroPage);
    ASSERT_TRUE(WaitFor([&] { return Window().panelShown(); }));

    // Out already: only the page changes, no second slide.
    panel->ShowPage(CLeftDlg::kSupportPage);
    PostChoice(4, FUNC_MACRO);
    EXPECT_EQ(panel->CurrentPage(), CLeftDlg::kMacroPage);
    EXPECT_FALSE(panel->IsSliding());
}

TEST_F(MainWindowTest, ThePanelShowsTheGroupAndProfileInUse)
{
    PerformancePage& page = Window().Panel()->performancePage();
    CDMarker* doubleClick = page.Slider(PerformancePage::kDoubleClickSlider);
    Group(2).DoubleClickSpeed = 9;
    Group(0).DoubleClickSpeed = 2;
    Click(CVELKORConfigDlg::kGroup1 + 2);
    EXPECT_EQ(doubleClick->GetValue(), 9) << "after a group switch";
    PostWindowMessage(&Window(), WM_SWITCH_GROUP, 1);
    ASSERT_TRUE(WaitFor([&] { return doubleClick->GetValue() == 2; })) << "after a switch from outside";

    // A reset puts the group's factory value on the slider.
    m_warnings.QueueAnswer(CWarningDlg::Ok);
    Click(CVELKORConfigDlg::kReset);
    EXPECT_EQ(doubleClick->GetValue(), 6);

    // A loaded profile shows its own values.
    SettingsRecord other = SavedProfile();
    for (SettingsGroup& g : other.groups)
        g.LiftDetectValue = 5;
    NullPointerSettingsWriter nowhere;
    ASSERT_EQ(SaveProfile(other, QStringLiteral("Other"), DataFolder(m_data.root()), nowhere),
              ProfileSaveResult::Saved);
    CIniFile manage(DataFolder(m_data.root()).profileManagePath());
    ASSERT_TRUE(manage.WriteInt(QStringLiteral("PROILE_COUNT"), QStringLiteral("1"), 2));
    ASSERT_TRUE(
        manage.WriteString(QStringLiteral("PROILE_LIST"), QStringLiteral("2"), QStringLiteral("Other")));
    ASSERT_TRUE(
        manage.WriteString(QStringLiteral("CURRENT_PROFILE"), QStringLiteral("1"), QStringLiteral("Other")));
    PostWindowMessage(&Window(), WM_PROFILE_SELECTED);
    ASSERT_TRUE(WaitFor([&] { return page.Slider(PerformancePage::kLiftSlider)->GetValue() == 5; }));
}

TEST_F(MainWindowTest, HelpMinimiseAndKeys)
{
    Click(CVELKORConfigDlg::kHelp);
    EXPECT_EQ(m_opened, QStringList{kProgramFolder + QStringLiteral("help/index.html")});
    EXPECT_TRUE(m_warnings.requests().empty());
    // A desktop without a browser, or a page that is gone, is not silence.
    m_openSucceeds = false;
    Click(CVELKORConfigDlg::kHelp);
    EXPECT_EQ(m_warnings.requests(),
              (std::vector<ScriptedWarnings::Request>{
                  {Warning::HelpNotOpened, 1, kProgramFolder + QStringLiteral("help/index.html")}}));

    // Neither Escape nor Enter ends the window and its unsaved changes.
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&Window(), &press);
    }
    EXPECT_TRUE(Window().isVisible());

    Click(CVELKORConfigDlg::kMinimise);
    EXPECT_TRUE(WaitFor([&] { return Window().isMinimized(); }));
}

TEST(DesktopOpen, FilesStayFilesAndAddressesStayAddresses)
{
    const struct
    {
        QString given;
        QUrl opened;
    } rows[] = {
        {QStringLiteral("/opt/q5/help/index.html"), QUrl(QStringLiteral("file:///opt/q5/help/index.html"))},
        {QStringLiteral("/opt/q5 beta/help:1.html"),
         QUrl::fromLocalFile(QStringLiteral("/opt/q5 beta/help:1.html"))},
        {QStringLiteral("https://support.example/q5"), QUrl(QStringLiteral("https://support.example/q5"))},
        {QStringLiteral("mailto:help@example.org"), QUrl(QStringLiteral("mailto:help@example.org"))},
        {QStringLiteral("help/index.html"),
         QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/help/index.html"))},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::DesktopUrlFor(row.given), row.opened) << row.given.toStdString();
}

TEST_F(MainWindowTest, EndingStartsTheTrayProgramWhenItIsNotRunning)
{
    m_window.reset();
    EXPECT_EQ(m_started, QStringList{kProgramFolder + CVELKORConfigDlg::TrayProgram()});
    EXPECT_FALSE(platform::WindowBus::Find(CVELKORConfigDlg::Title()));

    m_started.clear();
    QObject trayTarget;
    platform::BusEndpoint tray(CVELKORConfigDlg::TrayTitle(), &trayTarget);
    ASSERT_TRUE(tray.isPublished());
    Open();
    m_window.reset();
    EXPECT_TRUE(m_started.isEmpty());
}

} // namespace
