// The catalogue of button functions without the main window: label texts,
// the left-click guard, menus per button, menu choices, programs and macros.
#include "dialogs/warningdlg.h"
#include "gui/guitest.h"
#include "macros/keytables.h"
#include "macros/macromodel.h"
#include "mainwindow/bmpmenu.h"
#include "mainwindow/catalogue.h"
#include "mainwindow/functionmenus.h"
#include "platform/platformtest.h"
#include "platform/services.h"
#include "public/fixedtext.h"
#include "public/inifile.h"
#include "public/settingsrecord.h"
#include "skin/bitmapbtn.h"
#include "skin/skinwindow.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace q5;
using platform::ScriptedFileDialogs;

namespace {

// The main window's stand-in: receives the menus' choices.
using Owner = test::MessageRecorderOn<QWidget>;

SettingsRecord DefaultRecord()
{
    SettingsRecord loaded{};
    InitSettings(loaded);
    SettingsRecord record{};
    CheckSettings(record, loaded);
    return record;
}

ButtonAssignment Assignment(std::uint8_t func)
{
    ButtonAssignment b{};
    b.ButtonFunc = func;
    return b;
}

// A macro file in the format the macro editor saves.
void WriteMacro(const test::TempDataFolder& data, const QString& name, const std::vector<MacroEntry>& entries,
                int repeatType = 0, int repeatTime = 0)
{
    MacroEntry block[80] = {};
    std::copy(entries.begin(), entries.end(), block);
    CIniFile file(data.file(QStringLiteral("Macros/%1.mco").arg(name)));
    const QString section = QStringLiteral("Setting");
    file.WriteInt(section, QStringLiteral("RepeatType"), repeatType);
    file.WriteInt(section, QStringLiteral("RepeatTime"), repeatTime);
    file.WriteInt(section, QStringLiteral("Count"), int(entries.size()));
    file.WriteStruct(section, QStringLiteral("MacroSetting_0"), block, sizeof block);
}

void WriteMacroList(const test::TempDataFolder& data, const QStringList& names)
{
    CIniFile file(data.file(QStringLiteral("macro_manage.ini")));
    file.WriteInt(QStringLiteral("MACRO_COUNT"), QStringLiteral("1"), int(names.size()));
    for (int i = 0; i < names.size(); ++i)
        file.WriteString(QStringLiteral("MACRO_LIST"), QString::number(i + 1), names[i]);
}

class CatalogueTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        m_owner.setGeometry(20, 20, 400, 300);
        std::array<CBitmapBtn*, kButtonCount> labels{};
        for (int i = 0; i < kButtonCount; ++i) {
            labels[std::size_t(i)] = new CBitmapBtn(QRect(10, 10 + 26 * i, 172, 24), &m_owner);
            m_labels[std::size_t(i)] = labels[std::size_t(i)];
        }
        m_owner.show();
        m_catalogue =
            std::make_unique<CFunctionCatalogue>(&m_owner, m_working, DataFolder(m_data.root()), m_dialogs);
        m_catalogue->SetLabels(labels);
    }

    ButtonAssignment& Button(int i) { return m_working.groups[CurrentGroupIndex(m_working)].buttons[i]; }
    QString LabelText(int i) const { return m_labels[std::size_t(i)]->GetCaption(); }

    // The choice a menu of button `i` would report.
    void Choose(int button, int top, int sub = 0)
    {
        ASSERT_TRUE(m_catalogue->OpenFunctionMenu(button, m_labels[std::size_t(button)]));
        m_catalogue->ApplyMenuChoice(0, (platform::LParam(top) << 16) | sub);
    }

    test::TempDataFolder m_data;
    SettingsRecord m_working = DefaultRecord();
    ScriptedFileDialogs m_dialogs;
    ScriptedWarnings m_warnings;
    Owner m_owner;
    std::array<CBitmapBtn*, kButtonCount> m_labels{};
    std::unique_ptr<CFunctionCatalogue> m_catalogue;
};

TEST_F(CatalogueTest, LabelsNameEveryKindOfAssignment)
{
    struct Row
    {
        const char* what;
        ButtonAssignment button;
        QString label;
    };
    std::vector<Row> rows;
    {
        ButtonAssignment b = Assignment(FUNC_SINGLE_KEY);
        b.ButtonID = 4; // HID usage of A
        rows.push_back({"single key", b, QStringLiteral("Single (A )")});
        b.ButtonID = 0x1234;
        rows.push_back({"single key without a usage", b, QStringLiteral("Single ( )")});
    }
    {
        ButtonAssignment b = Assignment(FUNC_MACRO);
        StoreFixedText(b.MacroName, QStringLiteral("Fire burst"));
        rows.push_back({"macro", b, QStringLiteral("Macro (Fire burst )")});
        rows.push_back({"macro without a name", Assignment(FUNC_MACRO), QStringLiteral("Macro (Macro )")});
    }
    {
        ButtonAssignment b = Assignment(FUNC_RUN_PROGRAM);
        StoreFixedText(b.Path, QStringLiteral("/opt/tools/x.exe"));
        rows.push_back({"program", b, QStringLiteral("x.exe")});
        StoreFixedText(b.Path, QStringLiteral("C:\\Games\\Tool\\launch.sh"));
        rows.push_back({"program path from Windows", b, QStringLiteral("launch.sh")});
    }
    rows.push_back({"fixed function", Assignment(2), QStringLiteral("Left click")});
    rows.push_back({"default no menu offers", Assignment(46), QStringLiteral("DPI up")});
    rows.push_back({"code without a text", Assignment(200), QString()});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ButtonLabelText(row.button), row.label);
    }
}

TEST_F(CatalogueTest, RefreshShowsTheCurrentGroupOnLabelsAndTooltips)
{
    m_working.Profile = 3;
    m_working.groups[3].buttons[2] = Assignment(FUNC_SINGLE_KEY);
    m_working.groups[3].buttons[2].ButtonID = 4;
    m_working.groups[3].buttons[5].ButtonFunc = 38;
    m_catalogue->RefreshButtonLabels();

    for (int i = 0; i < kButtonCount; ++i) {
        SCOPED_TRACE(i);
        const QString expected = ButtonLabelText(m_working.groups[3].buttons[i]);
        EXPECT_EQ(LabelText(i), expected);
        EXPECT_EQ(m_labels[std::size_t(i)]->TooltipText(), expected);
        EXPECT_TRUE(m_labels[std::size_t(i)]->TooltipActive());
    }
    EXPECT_EQ(LabelText(2), QStringLiteral("Single (A )"));
    EXPECT_EQ(LabelText(5), QStringLiteral("Disabled"));
}

TEST_F(CatalogueTest, TheLastLeftClickKeepsItsButton)
{
    // Default group: only button 1 has the left click.
    EXPECT_FALSE(m_catalogue->OpenFunctionMenu(0, m_labels[0]));
    EXPECT_EQ(m_warnings.requests(), (std::vector<ScriptedWarnings::Request>{{Warning::LastLeftClick, 1}}));
    EXPECT_EQ(m_catalogue->Menu(), nullptr);
    EXPECT_EQ(m_catalogue->menuButton(), -1);

    // Every other button's menu opens; so does button 1's once button 4
    // also has the left click, and choosing another function for button 1
    // leaves button 4 as the only holder.
    EXPECT_TRUE(m_catalogue->OpenFunctionMenu(3, m_labels[3]));
    Button(3).ButtonFunc = FUNC_LEFT_CLICK;
    Choose(0, 1, 3);
    EXPECT_EQ(Button(0).ButtonFunc, 3);
    EXPECT_TRUE(IsLastLeftClick(m_working.groups[0], 3));
    EXPECT_FALSE(m_catalogue->OpenFunctionMenu(3, m_labels[3]));
    EXPECT_EQ(m_warnings.messages(), (std::vector<Warning>{Warning::LastLeftClick, Warning::LastLeftClick}));

    // A group without any left click (a loaded file) opens every menu.
    Button(3).ButtonFunc = 5;
    for (int i = 0; i < kButtonCount; ++i)
        EXPECT_TRUE(m_catalogue->OpenFunctionMenu(i, m_labels[std::size_t(i)])) << i;
    EXPECT_EQ(m_warnings.messages().size(), 2u);
}

TEST_F(CatalogueTest, EachButtonGetsItsMenuBelowItsLabel)
{
    // Two buttons with the left click, so every menu opens.
    Button(1).ButtonFunc = FUNC_LEFT_CLICK;
    QPointer<CBmpMenu> previous;
    for (int i = 0; i < kButtonCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(m_catalogue->OpenFunctionMenu(i, m_labels[std::size_t(i)]));
        CBmpMenu* menu = m_catalogue->Menu();
        ASSERT_NE(menu, nullptr);
        // One menu at a time.
        EXPECT_TRUE(previous.isNull());
        previous = menu;
        EXPECT_EQ(m_catalogue->menuButton(), i);
        EXPECT_EQ(menu->Owner(), &m_owner);
        EXPECT_TRUE(menu->isVisible());
        const QWidget* label = m_labels[std::size_t(i)];
        EXPECT_EQ(menu->pos(), label->mapToGlobal(QPoint(5, label->height())));

        std::vector<int> ids;
        for (const BmpMenuInfo& item : menu->Items()) {
            ids.push_back(item.id);
            EXPECT_EQ(item.name, FunctionText(item.id));
        }
        const std::vector<int> expected = i == 8   ? std::vector<int>{40, 42, 43, 44, 45}
                                          : i == 9 ? std::vector<int>{41, 42, 43, 44, 45}
                                                   : std::vector<int>{1, 7, 18, 26, 32, 36, 48, 37, 38, 39};
        EXPECT_EQ(ids, expected);
    }
    m_catalogue->CloseMenu();
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(m_catalogue->menuButton(), -1);
}

TEST_F(CatalogueTest, MenuChoicesBecomeAssignments)
{
    struct Row
    {
        const char* what;
        int button;
        int top;
        int sub;
        int stored; // -1: the button stays as it was
    };
    const Row rows[] = {
        {"top-level entry", 2, 38, 0, 38},
        {"sub-menu entry", 2, 1, 5, 5},
        {"last sub-menu", 7, 32, 35, 35},
        {"short menu", 8, 44, 0, 44},
        {"short menu's own default", 9, 41, 0, 41},
        {"greyed entry", 2, 18, 19, -1},
        {"sub-entry of another header", 2, 1, 8, -1},
        {"header alone", 2, 7, 0, -1},
        {"not in the short menu", 8, 38, 0, -1},
        {"other button's default", 8, 41, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_working = DefaultRecord();
        m_catalogue->RefreshButtonLabels();
        const ButtonAssignment before = Button(row.button);
        const QString labelBefore = LabelText(row.button);

        Choose(row.button, row.top, row.sub);

        EXPECT_EQ(m_catalogue->Menu(), nullptr);
        EXPECT_EQ(m_catalogue->menuButton(), -1);
        if (row.stored < 0) {
            EXPECT_EQ(std::memcmp(&Button(row.button), &before, sizeof before), 0);
            EXPECT_EQ(LabelText(row.button), labelBefore);
        } else {
            EXPECT_EQ(Button(row.button).ButtonFunc, row.stored);
            EXPECT_EQ(LabelText(row.button), FunctionText(row.stored));
            EXPECT_EQ(m_labels[std::size_t(row.button)]->TooltipText(), FunctionText(row.stored));
        }
    }

    // Without an open menu's button a choice is ignored.
    m_working = DefaultRecord();
    const SettingsRecord before = m_working;
    m_catalogue->ApplyMenuChoice(0, platform::LParam(38) << 16);
    EXPECT_EQ(std::memcmp(&m_working, &before, sizeof before), 0);
}

TEST_F(CatalogueTest, AProgramIsChosenInTheFileDialog)
{
    const QString path = QStringLiteral("/opt/tools/x.exe");
    m_dialogs.QueueAnswer(path);
    Choose(4, FUNC_RUN_PROGRAM);
    EXPECT_EQ(Button(4).ButtonFunc, FUNC_RUN_PROGRAM);
    EXPECT_EQ(FixedTextToString(Button(4).Path), path);
    EXPECT_EQ(LabelText(4), QStringLiteral("x.exe"));
    ASSERT_EQ(m_dialogs.requests().size(), 1u);
    EXPECT_EQ(m_dialogs.requests()[0].kind, ScriptedFileDialogs::Request::Kind::Open);
    EXPECT_EQ(m_dialogs.requests()[0].startPath, QStringLiteral("/usr/bin"));
    EXPECT_EQ(m_dialogs.requests()[0].filter, QStringLiteral("All files (*)"));

    // Cancelled, and a path too long to store whole: nothing changes.
    const ButtonAssignment before = Button(4);
    m_dialogs.QueueAnswer(QString());
    Choose(4, FUNC_RUN_PROGRAM);
    m_dialogs.QueueAnswer(QStringLiteral("/") + QString(kPathUnits, u'a'));
    Choose(4, FUNC_RUN_PROGRAM);
    EXPECT_EQ(std::memcmp(&Button(4), &before, sizeof before), 0);
    EXPECT_EQ(LabelText(4), QStringLiteral("x.exe"));
}

TEST_F(CatalogueTest, AMacroPickedFromTheListIsCompiledIntoTheWaitingButton)
{
    // Press A, 100 ms, release A; the second macro is one click.
    WriteMacro(m_data, QStringLiteral("Fire"), {{1, 0x14}, {2, 0xFF}, {0, 0x14}}, 2, 7);
    WriteMacro(m_data, QStringLiteral("Click"), {{1, 0xF0}, {0, 0xF0}});
    WriteMacroList(m_data, {QStringLiteral("Fire"), QStringLiteral("Click"), QStringLiteral("Ghost")});

    int panelCalls = 0;
    m_catalogue->SetHooks({[&] { ++panelCalls; }, {}});
    const ButtonAssignment untouched = Button(5);

    // Nothing waits yet.
    m_catalogue->AssignMacroFromList(0);
    EXPECT_EQ(std::memcmp(&Button(5), &untouched, sizeof untouched), 0);

    Choose(5, FUNC_MACRO);
    EXPECT_EQ(panelCalls, 1);
    EXPECT_EQ(m_catalogue->macroWaitButton(), 5);
    EXPECT_EQ(std::memcmp(&Button(5), &untouched, sizeof untouched), 0) << "nothing stored before the pick";

    m_catalogue->AssignMacroFromList(0);
    const ButtonAssignment& b = Button(5);
    EXPECT_EQ(b.ButtonFunc, FUNC_MACRO);
    EXPECT_EQ(b.KeyNumber, 4);
    EXPECT_EQ(b.RepeatType, 2);
    EXPECT_EQ(b.ButtonID, 7);
    const std::uint8_t events[] = {0x02, 0x04, 0x80, 0x04};
    EXPECT_EQ(std::memcmp(b.KeySequence, events, sizeof events), 0);
    EXPECT_EQ(FixedTextToString(b.MacroName), QStringLiteral("Fire"));
    EXPECT_EQ(LabelText(5), QStringLiteral("Macro (Fire )"));
    EXPECT_EQ(m_labels[5]->TooltipText(), QStringLiteral("Macro (Fire )"));

    // The wait goes on: the next pick re-assigns the same button.
    m_catalogue->AssignMacroFromList(1);
    EXPECT_EQ(FixedTextToString(Button(5).MacroName), QStringLiteral("Click"));
    EXPECT_EQ(Button(5).KeySequence[1], 0xF0);
    EXPECT_EQ(LabelText(5), QStringLiteral("Macro (Click )"));

    // A listed macro without a file, and a position past the list, leave the
    // button as it was; the gone file is named to the user.
    const ButtonAssignment assigned = Button(5);
    m_catalogue->AssignMacroFromList(2);
    EXPECT_EQ(m_warnings.requests(),
              (std::vector<ScriptedWarnings::Request>{{Warning::MacroFileGone, 1, QStringLiteral("Ghost")}}));
    m_catalogue->AssignMacroFromList(9);
    EXPECT_EQ(m_warnings.requests().size(), 1u);
    EXPECT_EQ(std::memcmp(&Button(5), &assigned, sizeof assigned), 0);
    EXPECT_EQ(LabelText(5), QStringLiteral("Macro (Click )"));

    m_catalogue->EndMacroWait();
    m_catalogue->AssignMacroFromList(0);
    EXPECT_EQ(FixedTextToString(Button(5).MacroName), QStringLiteral("Click"));
}

TEST_F(CatalogueTest, ASingleKeyIsStoredOnlyWhenOneWasAccepted)
{
    std::optional<CFunctionCatalogue::CapturedKey> answer;
    int runs = 0;
    m_catalogue->SetHooks({{}, [&] {
                               ++runs;
                               return answer;
                           }});
    const ButtonAssignment before = Button(6);
    Choose(6, FUNC_SINGLE_KEY);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(std::memcmp(&Button(6), &before, sizeof before), 0);

    answer = CFunctionCatalogue::CapturedKey{0x28, QStringLiteral("Num Enter")};
    Choose(6, FUNC_SINGLE_KEY);
    EXPECT_EQ(Button(6).ButtonFunc, FUNC_SINGLE_KEY);
    EXPECT_EQ(Button(6).ButtonID, 0x28);
    // Right after the choice the label names the key as the dialog showed it.
    EXPECT_EQ(LabelText(6), QStringLiteral("Single (Num Enter )"));
}

} // namespace
