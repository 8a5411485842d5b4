// "Add running…" on a private X server: test windows of programs of their
// own (a native game, a Proton game under a loader shared by all such games)
// listed with their facts and rules, as a window manager lists them in
// _NET_CLIENT_LIST; the Programs dialog, offscreen, links the window the user
// picks; and without X the list says there is nothing to list.
#include "desktop/x11windowlist.h"
#include "gui/guitest.h"
#include "platform/services.h"
#include "profiles/programsdlg.h"
#include "profiles/runningwindowsdlg.h"
#include "public/applinks.h"
#include "public/apprule.h"
#include "public/inifile.h"
#include "skin/bitmapbtn.h"
#include "skin/listboxex.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

void Mouse(QWidget* target, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

using test::ProgramWindow;

// What a window manager does for the lister: the root window's
// _NET_CLIENT_LIST, and a window of this process's own.
class WindowManagerStandIn
{
public:
    WindowManagerStandIn() : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~WindowManagerStandIn() { xcb_disconnect(m_c); }

    bool connected() const { return m_root != 0; }

    // A window that says it is this process's, as the program's own do.
    std::uint32_t OwnWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::uint32_t pid = std::uint32_t(QCoreApplication::applicationPid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        const char name[] = "Q5 Gaming Config";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof name - 1, name);
        RoundTrip();
        return window;
    }

    void List(const std::vector<std::uint32_t>& windows)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            std::uint32_t(windows.size()), windows.data());
        RoundTrip();
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    // The server has handled every request when it answers.
    void RoundTrip() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
};

class RunningWindowsTest : public test::ScopedBuiltSkinTest
{
protected:
    void SetUp() override
    {
        ScopedBuiltSkinTest::SetUp();
        ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
        m_display.emplace(m_server.display());
        m_wm.emplace();
        ASSERT_TRUE(m_wm->connected());

        CIniFile manage(Data().profileManagePath());
        manage.WriteInt(S("PROILE_COUNT"), S("1"), 2);
        manage.WriteString(S("PROILE_LIST"), S("1"), S("Default"));
        manage.WriteString(S("PROILE_LIST"), S("2"), S("Arena"));
        manage.WriteString(S("CURRENT_PROFILE"), S("1"), S("Default"));
    }

    // A native game with only the old WM_NAME title, and a Proton game whose
    // process is the loader, run under its Windows path with its Steam app
    // id, titled in UTF-8.
    void StartGames()
    {
        m_native = QFileInfo(m_data.file(S("games/arena-game"))).absoluteFilePath();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("DISPLAY"), m_server.display());
        env.insert(S("Q5_TESTWINDOW_CLASS"), S("arena-game"));
        ASSERT_TRUE(ProgramWindow::Install(S(Q5_TESTWINDOW), m_native));
        m_nativeWindow = std::make_unique<ProgramWindow>(m_native, env, QStringList{S("Arena")});

        m_loader = m_data.file(S("steam/Proton 8.0/dist/bin/wine64-preloader"));
        env.insert(S("Q5_TESTWINDOW_CLASS"), S("steam_app_1245620"));
        env.insert(S("Q5_TESTWINDOW_ARGV0"), S("Z:\\steam\\common\\ELDEN RING\\Game\\eldenring.exe"));
        env.insert(S("SteamAppId"), S("1245620"));
        ASSERT_TRUE(ProgramWindow::Install(S(Q5_TESTWINDOW), m_loader));
        m_protonWindow = std::make_unique<ProgramWindow>(m_loader, env,
                                                         QStringList{S("ELDEN RING"), S("ELDEN RING\u2122")});
        ASSERT_NE(m_nativeWindow->id(), 0u);
        ASSERT_NE(m_protonWindow->id(), 0u);
        // As /proc names the executables.
        m_native = QFileInfo(m_native).canonicalFilePath();
        m_loader = QFileInfo(m_loader).canonicalFilePath();
    }

    DataFolder Data() const { return DataFolder(m_data.root()); }

    // Opens the Programs dialog of "Arena", clicks Add running… and lets
    // `act` work the list of windows.
    void AddRunning(CProgramsDlg& programs, const std::function<void(CRunningWindowsDlg&)>& act)
    {
        bool acted = false;
        QTimer::singleShot(0, &programs, [&] {
            auto* picker = qobject_cast<CRunningWindowsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr) << "the list opens modally";
            acted = true;
            act(*picker);
            if (picker->isVisible())
                picker->reject();
        });
        programs.Button(CProgramsDlg::kAddRunning)->click();
        EXPECT_TRUE(acted);
    }

    test::XvfbServer m_server;
    std::optional<test::ScopedDisplay> m_display;
    std::optional<WindowManagerStandIn> m_wm;
    test::TempDataFolder m_data;
    platform::ScriptedFileDialogs m_files;
    QString m_native;
    QString m_loader;
    std::unique_ptr<ProgramWindow> m_nativeWindow;
    std::unique_ptr<ProgramWindow> m_protonWindow;
};

TEST_F(RunningWindowsTest, ListsOtherProgramsWindowsWithTheirFactsAndRules)
{
    ASSERT_NO_FATAL_FAILURE(StartGames());
    const std::uint32_t gone = 0x7fffff; // listed, but no such window
    m_wm->List({m_nativeWindow->id(), m_wm->OwnWindow(), gone, m_protonWindow->id()});

    const auto windows = platform::X11WindowList().Windows();
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 2u) << "the program's own window and a closed one are left out";

    const platform::ScreenWindow& native = (*windows)[0];
    EXPECT_EQ(native.title, S("Arena")) << "WM_NAME when there is no UTF-8 title";
    EXPECT_EQ(native.pid, m_nativeWindow->pid());
    EXPECT_EQ(native.facts.executable, m_native);
    EXPECT_EQ(native.facts.windowClasses, QStringList{S("arena-game")});
    EXPECT_EQ(AppRule::For(native.facts)->Text(), m_native);

    const platform::ScreenWindow& proton = (*windows)[1];
    EXPECT_EQ(proton.title, S("ELDEN RING\u2122"));
    EXPECT_EQ(proton.pid, m_protonWindow->pid());
    EXPECT_EQ(proton.facts.executable, m_loader);
    EXPECT_EQ(proton.facts.commandLine.value(0), S("Z:\\steam\\common\\ELDEN RING\\Game\\eldenring.exe"));
    EXPECT_EQ(proton.facts.environment.value(S("SteamAppId")), S("1245620"));
    EXPECT_EQ(proton.facts.windowClasses, QStringList{S("steam_app_1245620")});
    EXPECT_EQ(AppRule::For(proton.facts)->Text(), S("steam:1245620")) << "not the loader every game shares";
}

TEST_F(RunningWindowsTest, WithoutAWindowManagersListThereIsNoList)
{
    EXPECT_FALSE(platform::X11WindowList().Windows().has_value()) << "no _NET_CLIENT_LIST yet";
    m_wm->List({m_wm->OwnWindow()});
    const auto windows = platform::X11WindowList().Windows();
    ASSERT_TRUE(windows.has_value());
    EXPECT_TRUE(windows->empty());
}

TEST_F(RunningWindowsTest, ThePickedWindowsRuleIsLinkedAndCancelLinksNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartGames());
    m_wm->List({m_wm->OwnWindow(), m_nativeWindow->id(), m_protonWindow->id()});
    CProgramsDlg programs(S("Arena"), Data(), m_files);

    // Cancel, with a row selected.
    AddRunning(programs, [&](CRunningWindowsDlg& picker) {
        ASSERT_EQ(picker.List()->count(), 2);
        EXPECT_EQ(picker.Rules(), (QStringList{m_native, S("steam:1245620")}));
        EXPECT_TRUE(picker.List()->item(1)->text().contains(S("ELDEN RING")));
        EXPECT_TRUE(picker.List()->item(1)->text().contains(S("steam:1245620")));
        EXPECT_FALSE(picker.Button(CRunningWindowsDlg::kOk)->isEnabled()) << "nothing chosen yet";
        picker.List()->setCurrentRow(1);
        picker.Button(CRunningWindowsDlg::kCancel)->click();
    });
    EXPECT_FALSE(QFileInfo::exists(AppLinks(Data()).path()));
    EXPECT_EQ(programs.List()->count(), 0);

    // OK on the Proton game's row.
    AddRunning(programs, [&](CRunningWindowsDlg& picker) {
        picker.List()->setCurrentRow(1);
        ASSERT_TRUE(picker.Button(CRunningWindowsDlg::kOk)->isEnabled());
        picker.Button(CRunningWindowsDlg::kOk)->click();
    });
    EXPECT_EQ(AppLinks(Data()).ProfileOf(S("steam:1245620")), S("Arena"));
    ASSERT_EQ(programs.List()->count(), 1);
    EXPECT_EQ(programs.List()->currentItem()->text(), S("steam:1245620")) << "the new link is selected";

    // A double click on the native game's row takes it.
    AddRunning(programs, [&](CRunningWindowsDlg& picker) {
        const QRect row = picker.List()->visualItemRect(picker.List()->item(0));
        QWidget* viewport = picker.List()->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            Mouse(viewport, type, row.center());
        EXPECT_FALSE(picker.isVisible());
    });
    EXPECT_EQ(AppLinks(Data()).ProgramsOf(S("Arena")), (QStringList{S("steam:1245620"), m_native}));
    const QByteArray file = test::ReadFile(AppLinks(Data()).path());
    EXPECT_TRUE(file.contains("Program=\"steam:1245620\"")) << file.constData();
}

TEST_F(RunningWindowsTest, TheListSaysWhenThereIsNothingToPick)
{
    CProgramsDlg programs(S("Arena"), Data(), m_files);
    const QString noList = S("The desktop lists its windows to no other program");
    const QString noWindows = S("No other program has a window on screen now");
    const auto expectNotice = [&](const QString& notice) {
        AddRunning(programs, [&](CRunningWindowsDlg& picker) {
            EXPECT_TRUE(picker.Notice().startsWith(notice)) << picker.Notice().toStdString();
            EXPECT_TRUE(picker.findChild<QWidget*>(S("notice"))->isVisible());
            EXPECT_FALSE(picker.List()->isVisible());
            EXPECT_FALSE(picker.Button(CRunningWindowsDlg::kOk)->isEnabled());
            picker.accept(); // nothing to take: stays open
            EXPECT_TRUE(picker.isVisible());
        });
    };
    // A window manager that keeps no list.
    expectNotice(noList);
    // Only the program's own window.
    m_wm->List({m_wm->OwnWindow()});
    expectNotice(noWindows);
    // Offscreen without X at all.
    m_wm.reset();
    const test::ScopedDisplay noDisplay{QString()};
    expectNotice(noList);
    EXPECT_FALSE(QFileInfo::exists(AppLinks(Data()).path()));
}

} // namespace
