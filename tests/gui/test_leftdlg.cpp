// The settings panel, offscreen, on the generated default skin: the slide,
// the pages, and every control of the performance page against the working
// record.
#include "dialogs/colordlg.h"
#include "dialogs/dpidlg.h"
#include "gui/guitest.h"
#include "macros/macromodel.h"
#include "panel/leftdlg.h"
#include "panel/macropage.h"
#include "panel/performancepage.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/settingsrecord.h"
#include "skin/bitmapbtn.h"
#include "skin/dmarker.h"
#include "skin/listboxex.h"
#include "skin/skinpalette.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace q5;
using platform::PostWindowMessage;
using test::WaitFor;

namespace {

const QString kProgramFolder = QStringLiteral(Q5_BIN_DIR "/");

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A click as the user makes it: press and release over the button, which is
// what flips a toggle button.
void UserClick(QWidget* button)
{
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
}

// Stands in for the main window: records the panel's messages.
using Owner = test::MessageRecorderOn<QWidget>;

class LeftDlgTest : public test::BuiltSkinTest
{
protected:
    void SetUp() override
    {
        InitSettings(m_record);
        CheckSettings(m_record, m_record);
        Open();
    }
    void TearDown() override { m_panel.reset(); }

    void Open()
    {
        m_panel.reset();
        PanelServices services;
        services.working = &m_record;
        services.data = DataFolder(m_data.root());
        services.pointerSettings = &m_pointer;
        services.openWithDesktop = [this](const QString& address) {
            m_opened.push_back(address);
            return true;
        };
        services.programFolder = kProgramFolder;
        m_panel = std::make_unique<CLeftDlg>(std::move(services), &m_owner);
        m_panel->OnInitDialog();
        m_panel->RefreshPanel();
    }

    CLeftDlg& Panel() { return *m_panel; }
    PerformancePage& Page() { return m_panel->performancePage(); }
    CBitmapBtn* Button(int key) { return Page().Button(key); }
    void ShowPerformancePage()
    {
        Panel().Tab(CLeftDlg::kPerformancePage)->click();
        ASSERT_EQ(Panel().CurrentPage(), CLeftDlg::kPerformancePage);
    }

    // Clicks `button`, then runs `act` on the modal dialog it opens.
    template <class Dialog> void ClickAndAnswer(CBitmapBtn* button, const std::function<void(Dialog&)>& act)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "the button opens its dialog modally";
            acted = true;
            // Beside the button, top aligned.
            EXPECT_EQ(dialog->pos(), button->mapToGlobal(QPoint(button->width() + 2, 0)));
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        button->click();
        EXPECT_TRUE(acted);
    }

    // The LED state and flash of every group, which the switches always set alike.
    std::vector<std::pair<unsigned, unsigned>> LedModes() const
    {
        std::vector<std::pair<unsigned, unsigned>> modes;
        for (const SettingsGroup& g : m_record.groups)
            modes.emplace_back(g.LedState, g.FlashState);
        return modes;
    }

    test::TempDataFolder m_data;
    SettingsRecord m_record{};
    RecordingPointerSettingsWriter m_pointer;
    QStringList m_opened;
    Owner m_owner;
    std::unique_ptr<CLeftDlg> m_panel;
};

// ---------------------------------------------------------------------------
// The window

TEST_F(LeftDlgTest, SlidesOutFromUnderTheMainWindowAndBack)
{
    const QSize full = Panel().FullSize();
    ASSERT_EQ(full, QSize(240, 480)) << "the default skin's panel";
    const QPoint origin(300, 120);

    // Every geometry the window takes while it slides keeps its right edge
    // where the main window covers it.
    std::vector<QRect> seen;
    struct Watch : QObject
    {
        std::vector<QRect>* seen;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Move)
                seen->push_back(static_cast<QWidget*>(o)->geometry());
            return false;
        }
    } watch;
    watch.seen = &seen;
    Panel().installEventFilter(&watch);

    Panel().SetSlideOrigin(origin.x(), origin.y());
    Panel().SlideIn();
    ASSERT_TRUE(WaitFor([&] { return !m_owner.Of(WM_PANEL_SLID).empty(); }));
    // 240 columns at 4 a tick: offsets 240, 236, ..., 4 are shown, 0 ends it.
    EXPECT_EQ(Panel().SlideTicks(), 60);
    EXPECT_EQ(m_owner.Of(WM_PANEL_SLID),
              (std::vector<test::ReceivedMessage>{{WM_PANEL_SLID, 0, kPanelSlidIn}}));
    EXPECT_FALSE(Panel().IsSliding());
    EXPECT_TRUE(Panel().isVisible());
    EXPECT_EQ(Panel().geometry().right(), origin.x() + full.width() - 1);
    EXPECT_EQ(Panel().height(), full.height());
    EXPECT_GE(seen.size(), 2u);
    for (const QRect& r : seen) {
        if (r.width() > 1) {
            EXPECT_EQ(r.right(), origin.x() + full.width() - 1) << r.x() << "+" << r.width();
        }
    }

    seen.clear();
    m_owner.received.clear();
    Panel().SlideOut();
    ASSERT_TRUE(WaitFor([&] { return !m_owner.Of(WM_PANEL_SLID).empty(); }));
    // 5 a tick: offsets 0, 5, ..., 235 are shown, 240 ends it.
    EXPECT_EQ(Panel().SlideTicks(), 48);
    EXPECT_EQ(m_owner.Of(WM_PANEL_SLID),
              (std::vector<test::ReceivedMessage>{{WM_PANEL_SLID, 0, kPanelSlidOut}}));
    for (const QRect& r : seen) {
        if (r.width() > 1) {
            EXPECT_EQ(r.right(), origin.x() + full.width() - 1);
        }
    }
    Panel().removeEventFilter(&watch);
}

TEST_F(LeftDlgTest, KeysNeverCloseThePanel)
{
    Panel().show();
    for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&Panel(), &press);
    }
    Panel().close();
    EXPECT_TRUE(Panel().isVisible());
}

TEST_F(LeftDlgTest, TabsShowTheirPageAndMarkTheirCaption)
{
    const auto visible = [](const std::vector<QWidget*>& controls) {
        for (QWidget* c : controls)
            if (c->isHidden())
                return false;
        return true;
    };
    const auto hidden = [](const std::vector<QWidget*>& controls) {
        for (QWidget* c : controls)
            if (!c->isHidden())
                return false;
        return true;
    };
    for (int page : {CLeftDlg::kPerformancePage, CLeftDlg::kSupportPage, CLeftDlg::kMacroPage}) {
        UserClick(Panel().Tab(page));
        EXPECT_EQ(Panel().CurrentPage(), page);
        EXPECT_EQ(visible(Page().Controls()), page == CLeftDlg::kPerformancePage);
        EXPECT_EQ(hidden(Page().Controls()), page != CLeftDlg::kPerformancePage);
        EXPECT_EQ(visible(Panel().macroPage().Controls()), page == CLeftDlg::kMacroPage);
        EXPECT_EQ(hidden(Panel().macroPage().Controls()), page != CLeftDlg::kMacroPage);
        EXPECT_EQ(Panel().Control(CLeftDlg::kSupportButton)->isHidden(), page != CLeftDlg::kSupportPage);
        for (int p = 0; p < CLeftDlg::kPageCount; ++p) {
            CBitmapBtn* tab = Panel().Tab(p);
            EXPECT_EQ(tab->TextColour(), p == page ? SkinPalette::kAccent : SkinPalette::kWhite) << p;
            EXPECT_EQ(tab->HoverTextColour(), SkinPalette::kAccent);
        }
    }

    // Choosing the macro function brings the macro page back.
    ShowPerformancePage();
    Panel().ShowMacroPage();
    EXPECT_EQ(Panel().CurrentPage(), CLeftDlg::kMacroPage);
    // The page survives a refresh.
    ShowPerformancePage();
    Panel().RefreshPanel();
    EXPECT_EQ(Panel().CurrentPage(), CLeftDlg::kPerformancePage);
}

TEST_F(LeftDlgTest, TheSupportButtonOpensTheSupportSectionOfTheHelpPage)
{
    Panel().Tab(CLeftDlg::kSupportPage)->click();
    Panel().Control(CLeftDlg::kSupportButton)->click();
    QUrl expected = QUrl::fromLocalFile(kProgramFolder + S("help/index.html"));
    expected.setFragment(S("support"));
    EXPECT_EQ(m_opened, QStringList{expected.toString()});
    const QByteArray page = test::ReadFile(kProgramFolder + S("help/index.html"));
    EXPECT_TRUE(page.contains("id=\"support\"")) << "the page has the section the address names";
}

TEST_F(LeftDlgTest, AWebAddressInTheSkinIsOpenedAsItIsAndAMissingOneIsLogged)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir().mkpath(program.filePath(S("skins"))));
    const QDir built(kProgramFolder + S("skins"));
    for (const QString& file : built.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(built.filePath(file), program.filePath(S("skins/") + file)));
    CIniFile strings(program.filePath(S("skins/string.ini")));
    ASSERT_TRUE(strings.WriteString(S("LINKS"), S("Support"), S("https://support.example/mouse")));
    SetSkinProgramFolder(program.path());
    Open();
    Panel().Control(CLeftDlg::kSupportButton)->click();
    EXPECT_EQ(m_opened, QStringList{S("https://support.example/mouse")});

    ASSERT_TRUE(strings.WriteString(S("LINKS"), S("Support"), QString()));
    Open();
    test::LogCapture log;
    Panel().Control(CLeftDlg::kSupportButton)->click();
    EXPECT_EQ(m_opened.size(), 1) << "nothing to open";
    EXPECT_EQ(log.Count("q5.panel", S("support address")), 1);
    SetSkinProgramFolder(QStringLiteral(Q5_BIN_DIR));
}

TEST_F(LeftDlgTest, ADoubleClickOnTheEmblemFlashesIt)
{
    ShowPerformancePage();
    CBitmapBtn* emblem = Button(PerformancePage::kDecoration);
    EXPECT_FALSE(emblem->isEnabled());
    const auto doubleClick = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonDblClick, at, Panel().mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Panel(), &e);
    };
    doubleClick(QPoint(100, 100));
    // On the emblem itself, not only its margin: the click reaches the panel
    // (Qt delivers it to the widget childAt finds).
    const QPoint onEmblem = emblem->geometry().center();
    EXPECT_NE(Panel().childAt(onEmblem), emblem) << "the disabled emblem would swallow the click";
    doubleClick(onEmblem);
    ASSERT_TRUE(WaitFor([&] { return emblem->IsPressed(); }));
    ASSERT_TRUE(WaitFor([&] { return !emblem->IsPressed(); }));
    EXPECT_FALSE(emblem->isEnabled());
    EXPECT_EQ(emblem->CurrentState(), CBitmapBtn::State::Disabled);
}

// ---------------------------------------------------------------------------
// The performance page

TEST_F(LeftDlgTest, TheLedSwitchesFollowTheirTruthTable)
{
    ShowPerformancePage();
    CBitmapBtn* a = Button(PerformancePage::kLedSwitchA);
    CBitmapBtn* b = Button(PerformancePage::kLedSwitchB);
    struct Row
    {
        std::vector<int> clicks; // switch keys, from both released
        bool a, b;               // shown afterwards
        unsigned led, flash;     // in every group
    };
    const Row rows[] = {
        {{14}, true, false, 4, 1},      {{15}, false, true, 4, 2},
        {{14, 15}, false, true, 4, 2},  // B takes over from A
        {{15, 14}, true, false, 4, 1},  // and A from B
        {{14, 14}, false, false, 1, 2}, // the only pressed switch released
        {{15, 15}, false, false, 1, 2}, {{14, 15, 15}, false, false, 1, 2}, // A was released when B came on
    };
    for (const Row& row : rows) {
        a->SetPressed(false);
        b->SetPressed(false);
        for (SettingsGroup& g : m_record.groups)
            g.LedState = g.FlashState = 3;
        for (int key : row.clicks)
            UserClick(Button(key));
        const std::string what =
            "clicks " + std::to_string(row.clicks.size()) + " first " + std::to_string(row.clicks.front());
        EXPECT_EQ(a->IsPressed(), row.a) << what;
        EXPECT_EQ(b->IsPressed(), row.b) << what;
        const std::vector<std::pair<unsigned, unsigned>> expected(5, {row.led, row.flash});
        EXPECT_EQ(LedModes(), expected) << what;
        // What a refresh shows from the record agrees with what the clicks left.
        Panel().RefreshPanel();
        EXPECT_EQ(a->IsPressed(), row.a) << what;
        EXPECT_EQ(b->IsPressed(), row.b) << what;
    }

    // A combination the switches cannot show leaves them as they are.
    a->SetPressed(true);
    m_record.groups[CurrentGroupIndex(m_record)].LedState = 2;
    Panel().RefreshPanel();
    EXPECT_TRUE(a->IsPressed());
}

TEST_F(LeftDlgTest, TheChosenDpiStageIsStoredInEveryGroupAndStaysHighlighted)
{
    ShowPerformancePage();
    m_record.Profile = 2;
    UserClick(Button(PerformancePage::kFirstStage + 4));
    for (const SettingsGroup& g : m_record.groups)
        EXPECT_EQ(g.DPI, 5u);
    const auto highlighted = [&] {
        std::vector<int> raised;
        for (int k = 0; k < kDpiStageCount; ++k) {
            CBitmapBtn* stage = Button(PerformancePage::kFirstStage + k);
            if (!stage->IsPressed()) {
                raised.push_back(k + 1);
                EXPECT_EQ(stage->TextColour(), SkinPalette::kAccent);
            } else {
                EXPECT_EQ(stage->TextColour(), SkinPalette::kWhite);
            }
        }
        return raised;
    };
    EXPECT_EQ(highlighted(), std::vector<int>{5});
    Panel().RefreshPanel();
    EXPECT_EQ(highlighted(), std::vector<int>{5});

    // A refresh shows the current group's stage.
    m_record.groups[2].DPI = 2;
    Panel().RefreshPanel();
    EXPECT_EQ(highlighted(), std::vector<int>{2});
}

TEST_F(LeftDlgTest, AResolutionChosenForAStageIsWrittenToEveryGroup)
{
    ShowPerformancePage();
    m_record.Profile = 1;
    CBitmapBtn* x1 = Button(PerformancePage::kFirstX);
    ClickAndAnswer<CDPIDlg>(x1, [](CDPIDlg& dialog) { dialog.Button(6)->click(); });
    for (const SettingsGroup& g : m_record.groups) {
        EXPECT_EQ(g.DPIStageValue[0].X, 44u);
        EXPECT_EQ(g.DPIStageValue[0].Y, kDefaultDpiStage[0]) << "Y stays";
        EXPECT_EQ(g.DPIStageValue[1].X, kDefaultDpiStage[1]) << "other stages stay";
    }
    EXPECT_EQ(x1->GetCaption(), S("4000"));

    CBitmapBtn* y4 = Button(PerformancePage::kFirstY + 3);
    ClickAndAnswer<CDPIDlg>(y4, [](CDPIDlg& dialog) { dialog.Button(1)->click(); });
    for (const SettingsGroup& g : m_record.groups)
        EXPECT_EQ(g.DPIStageValue[3].Y, 4u);
    EXPECT_EQ(y4->GetCaption(), S("400"));

    // Cancelled: nothing changes.
    const SettingsRecord before = m_record;
    ClickAndAnswer<CDPIDlg>(x1, [](CDPIDlg& dialog) { dialog.reject(); });
    EXPECT_EQ(std::memcmp(&before, &m_record, sizeof before), 0);
}

TEST_F(LeftDlgTest, ResolutionCaptionsShowTheDpiOfEachStep)
{
    const std::pair<std::uint32_t, int> rows[] = {{4, 400},   {9, 800},   {18, 1600}, {27, 2400},
                                                  {36, 3200}, {44, 4000}, {53, 4800}, {62, 5600},
                                                  {10, 0},    {0, 0},     {63, 0},    {255, 0}};
    for (const auto& [step, dpi] : rows)
        EXPECT_EQ(PerformancePage::ResolutionOfStep(step), dpi) << step;

    m_record.Profile = 3;
    SettingsGroup& current = m_record.groups[3];
    current.DPIStageValue[0] = {1, 10, 62};
    current.DPIStageValue[4] = {1, 27, 4};
    m_record.groups[0].DPIStageValue[0] = {1, 4, 4}; // not the current group
    Panel().RefreshPanel();
    EXPECT_EQ(Button(PerformancePage::kFirstX)->GetCaption(), S("0"));
    EXPECT_EQ(Button(PerformancePage::kFirstY)->GetCaption(), S("5600"));
    EXPECT_EQ(Button(PerformancePage::kFirstX + 4)->GetCaption(), S("2400"));
    EXPECT_EQ(Button(PerformancePage::kFirstY + 4)->GetCaption(), S("400"));
}

TEST_F(LeftDlgTest, AColourChosenForAGroupChangesOnlyThatGroup)
{
    ShowPerformancePage();
    m_record.Profile = 0;
    const SkinSetup skin(S("skin_color"));
    const QRect cell = skin.Position(S("BUTTON_INFO"), 12).rect.toQRect();
    const QImage picture = skin.LoadImage(S("Screen"), S("Main"));
    const QRgb shown = picture.pixel((cell.left() + cell.left() + cell.width()) / 2,
                                     (cell.top() + cell.top() + cell.height()) / 2);
    const ColorRef expected =
        ColorRef(qRed(shown)) | ColorRef(qGreen(shown)) << 8 | ColorRef(qBlue(shown)) << 16;

    CBitmapBtn* group3 = Button(PerformancePage::kFirstColour + 2);
    ClickAndAnswer<CColorDlg>(group3, [&](CColorDlg& dialog) {
        const QPointF at = cell.center();
        QMouseEvent move(QEvent::MouseMove, at, dialog.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &move);
        EXPECT_EQ(dialog.HighlightedCell(), 12);
        QMouseEvent press(QEvent::MouseButtonPress, at, dialog.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &press);
    });
    for (int g = 0; g < kGroupCount; ++g)
        EXPECT_EQ(m_record.groups[g].LedColor, g == 2 ? expected : kDefaultLedColor[g]) << g;

    // Escape keeps the old colour.
    ClickAndAnswer<CColorDlg>(Button(PerformancePage::kFirstColour + 4), [](CColorDlg& dialog) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
    });
    EXPECT_EQ(m_record.groups[4].LedColor, kDefaultLedColor[4]);
}

TEST_F(LeftDlgTest, TheSlidersSetTheCurrentGroupAndTheDoubleClickTimeAtOnce)
{
    ShowPerformancePage();
    m_record.Profile = 1;
    struct Row
    {
        int id;
        platform::WParam value;
        unsigned stored;
        int shown;
    };
    const Row rows[] = {
        {PerformancePage::kDoubleClickSliderId, 10, 10, 10},
        {PerformancePage::kDoubleClickSliderId, 1, 1, 1},
        {PerformancePage::kDoubleClickSliderId, 0, 1, 1},
        {PerformancePage::kDoubleClickSliderId, 12, 10, 10},
        {PerformancePage::kLiftSliderId, 5, 5, 5},
        {PerformancePage::kLiftSliderId, 2, 2, 2},
        {PerformancePage::kLiftSliderId, 8, 5, 5},
        {PerformancePage::kLiftSliderId, 0, 1, 1},
    };
    for (const Row& row : rows) {
        PostWindowMessage(&Panel(), WM_MARKER_CHANGED, row.value, row.id);
        QCoreApplication::sendPostedEvents(&Panel());
        const SettingsGroup& g = m_record.groups[1];
        const bool doubleClick = row.id == PerformancePage::kDoubleClickSliderId;
        EXPECT_EQ(doubleClick ? g.DoubleClickSpeed : g.LiftDetectValue, row.stored) << row.value;
        CDMarker* slider =
            Page().Slider(doubleClick ? PerformancePage::kDoubleClickSlider : PerformancePage::kLiftSlider);
        EXPECT_EQ(slider->GetValue(), row.shown) << row.value;
    }
    // 900 - 70 * step, written the moment the slider moved.
    EXPECT_EQ(m_pointer.doubleClickTimes, (std::vector<int>{200, 830, 830, 200}));
    EXPECT_EQ(m_record.groups[0].DoubleClickSpeed, 6u) << "only the current group";
    EXPECT_EQ(m_record.groups[0].LiftDetectValue, 3u);

    // Dragged to its right end, the lift slider gives its highest value, 5.
    CDMarker* lift = Page().Slider(PerformancePage::kLiftSlider);
    const QPoint left(1, lift->height() / 2);
    const QPoint right(lift->width() + 40, lift->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, left, lift->mapToGlobal(left), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(lift, &press);
    QMouseEvent move(QEvent::MouseMove, right, lift->mapToGlobal(right), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(lift, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, right, lift->mapToGlobal(right), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lift, &release);
    ASSERT_TRUE(WaitFor([&] { return m_record.groups[1].LiftDetectValue == 5; }));

    // A refresh shows the current group's values.
    m_record.groups[1].DoubleClickSpeed = 4;
    m_record.groups[1].LiftDetectValue = 2;
    Panel().RefreshPanel();
    EXPECT_EQ(Page().Slider(PerformancePage::kDoubleClickSlider)->GetValue(), 4);
    EXPECT_EQ(lift->GetValue(), 2);
}

TEST_F(LeftDlgTest, PollingRateButtonsActLikeRadioButtons)
{
    ShowPerformancePage();
    for (int rate : {3, 0, 2}) {
        UserClick(Button(PerformancePage::kFirstPolling + rate));
        EXPECT_EQ(m_record.PollingRate, unsigned(rate));
        for (int n = 0; n < PerformancePage::kPollingRates; ++n)
            EXPECT_EQ(Button(PerformancePage::kFirstPolling + n)->IsPressed(), n == rate) << rate << " " << n;
    }
    // Clicking the pressed one keeps it pressed.
    UserClick(Button(PerformancePage::kFirstPolling + 2));
    EXPECT_TRUE(Button(PerformancePage::kFirstPolling + 2)->IsPressed());
    m_record.PollingRate = 1;
    Panel().RefreshPanel();
    EXPECT_TRUE(Button(PerformancePage::kFirstPolling + 1)->IsPressed());
    EXPECT_FALSE(Button(PerformancePage::kFirstPolling + 2)->IsPressed());
}

// ---------------------------------------------------------------------------
// The macro page

TEST_F(LeftDlgTest, TheMacroListShowsTheSavedMacrosAndHandsAPickToTheMainWindow)
{
    ASSERT_TRUE(SaveMacroNames(MacroNameList{S("Combo"), S("Reload"), S("Dash")}, DataFolder(m_data.root())));
    Panel().RefreshPanel();
    CListBoxEx* list = Panel().macroPage().List();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), S("Reload"));

    Panel().show();
    const QRect second = list->visualItemRect(list->item(1));
    QMouseEvent press(QEvent::MouseButtonPress, second.center(),
                      list->viewport()->mapToGlobal(second.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &press);
    ASSERT_TRUE(WaitFor([&] { return !m_owner.Of(WM_MACRO_PICKED).empty(); }));
    EXPECT_EQ(m_owner.Of(WM_MACRO_PICKED), (std::vector<test::ReceivedMessage>{{WM_MACRO_PICKED, 1, 0}}));

    // A macro saved elsewhere shows up when the list is told it changed.
    ASSERT_TRUE(SaveMacroNames(MacroNameList{S("Combo"), S("Reload"), S("Dash"), S("Heal")},
                               DataFolder(m_data.root())));
    PostWindowMessage(&Panel(), WM_MACROLIST_CHANGED);
    ASSERT_TRUE(WaitFor([&] { return list->count() == 4; }));
}

} // namespace
