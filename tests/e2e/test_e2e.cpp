// The whole program on a private X server: the real executable, the
// device-host stand-in and the key-hook library, driven with XTest through
// xdotool the way a user would drive them.
#include "macros/keytables.h"
#include "macros/macromodel.h"
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/singleinstance.h"
#include "platform/windowbus.h"
#include "public/datafolder.h"
#include "public/inifile.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"
#include "skin/imageprocess.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include "support/xvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace q5::test {
namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kMain = platform::bus::MainWindowTitle();
const QString kHost = platform::bus::DeviceHostTitle();
const QString kTray = platform::bus::TrayTitle();
const QString kBin = S(Q5_BIN_DIR);
const QString kEditMenu = S("CEditMenuDialog");

// Runs xdotool and returns what it printed; empty when it failed.
QString Xdotool(const QStringList& args)
{
    QProcess p;
    p.start(S("xdotool"), args);
    if (!p.waitForFinished(15000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The screen rectangle of the visible top-level window with this exact title.
std::optional<QRect> WindowRect(const QString& title)
{
    const QString out = Xdotool({S("search"), S("--onlyvisible"), S("--name"), u'^' + title + u'$',
                                 S("getwindowgeometry"), S("--shell")});
    if (out.isEmpty())
        return std::nullopt;
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : out.split(u'\n')) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(S("X=")))
            x = value.toInt();
        else if (line.startsWith(S("Y=")))
            y = value.toInt();
        else if (line.startsWith(S("WIDTH=")))
            w = value.toInt();
        else if (line.startsWith(S("HEIGHT=")))
            h = value.toInt();
    }
    return QRect(x, y, w, h);
}

QRect WaitForWindow(const QString& title)
{
    std::optional<QRect> rect;
    EXPECT_TRUE(WaitFor([&] { return (rect = WindowRect(title)).has_value(); })) << title.toStdString();
    return rect.value_or(QRect());
}

// A control's rectangle in its window, from the built skin.
QRect SkinRect(const QString& skin, const QString& section, int number)
{
    const ButtonInfo info = ParseButtonInfo(
        CIniFile(kBin + S("/skins/") + skin + S(".ini")).GetString(section, QString::number(number)));
    return info.rect.toQRect();
}

// The settings panel's width once it is out, from the built skin.
int PanelWidth()
{
    return QImage(kBin + S("/skins/") +
                  CIniFile(kBin + S("/skins/skin_left.ini")).GetString(S("Screen_0"), S("Main")))
        .width();
}

void Click(QPoint p, int button = 1)
{
    ASSERT_TRUE(RunXdotool({S("mousemove"), QString::number(p.x()), QString::number(p.y())}));
    ASSERT_TRUE(RunXdotool({S("click"), QString::number(button)}));
}

// Makes the profile folder unwritable until Restore() or the end of the
// object. As root a folder's mode stops no write: a read-only bind mount of
// the folder on itself does, where the machine allows mounts; elsewhere a
// folder put in the profile file's place makes its rewrite fail all the same.
class UnwritableProfile
{
public:
    UnwritableProfile(const QString& folder, const QString& profile) : m_folder(folder)
    {
        if (QProcess::execute(S("mount"), {S("--bind"), S("-o"), S("ro"), folder, folder}) == 0) {
            m_mounted = true;
            QFile probe(folder + S("/probe"));
            if (!probe.open(QIODevice::WriteOnly))
                return;
            // A mount that takes no "ro" with "--bind" is no help.
            probe.remove();
            Restore();
        }
        if (QFile::rename(profile, profile + S(".kept")) && QDir().mkpath(profile))
            m_profile = profile;
    }
    ~UnwritableProfile() { Restore(); }
    UnwritableProfile(const UnwritableProfile&) = delete;
    UnwritableProfile& operator=(const UnwritableProfile&) = delete;

    bool isActive() const { return m_mounted || !m_profile.isEmpty(); }

    void Restore()
    {
        if (m_mounted && QProcess::execute(S("umount"), {m_folder}) == 0)
            m_mounted = false;
        if (!m_profile.isEmpty()) {
            QDir(m_profile).removeRecursively();
            QFile::rename(m_profile + S(".kept"), m_profile);
            m_profile.clear();
        }
    }

private:
    QString m_folder;
    QString m_profile;
    bool m_mounted = false;
};

class EndToEnd : public ::testing::Test
{
protected:
    EndToEnd() : m_display(m_server.display())
    {
        EnsureApplication();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    ~EndToEnd() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            platform::WindowBus::Post(kMain, platform::bus::kCloseAsCancel);
            if (!m_program.waitForFinished(10000))
                m_program.kill();
            m_program.waitForFinished();
        }
        // Closing the program starts the tray program; end it by its title.
        WaitFor([] { return platform::WindowBus::Find(kTray); }, 2000);
        platform::WindowBus::Post(kTray, platform::bus::kClose);
        WaitFor([] { return !platform::WindowBus::Find(kTray); }, 5000);
        if (m_host.state() != QProcess::NotRunning) {
            m_host.terminate();
            if (!m_host.waitForFinished(10000))
                m_host.kill();
        }
    }

    DataFolder Data() const { return DataFolder(m_config.path() + S("/Q5/Gaming Mouse/")); }

    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("DISPLAY"), m_server.display());
        env.insert(S("QT_QPA_PLATFORM"), S("xcb"));
        env.insert(S("XDG_CONFIG_HOME"), m_config.path());
        env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
        // The desktop's pointer settings go to a private key file, never to
        // the settings of the user running the tests.
        env.insert(S("GSETTINGS_BACKEND"), S("keyfile"));
        return env;
    }

    // The factory files in place, as the program's first run leaves them.
    void PrepareData()
    {
        PrepareDataFolder(DataFolders{kBin + u'/', Data()});
        ASSERT_TRUE(QFile::exists(Data().profileManagePath()));
    }

    void StartHost(const QStringList& extra = {})
    {
        m_host.setProcessEnvironment(Env());
        m_host.setProcessChannelMode(QProcess::ForwardedChannels);
        m_host.start(kBin + S("/devicehost"),
                     QStringList{S("--data"), Data().root(), S("--answer-delay"), S("0")} + extra);
        ASSERT_TRUE(m_host.waitForStarted());
        ASSERT_TRUE(WaitFor([] { return platform::WindowBus::Find(kHost); }));
    }

    void StartProgram(QProcess& program)
    {
        QProcessEnvironment env = Env();
        if (m_programLog.isEmpty()) {
            program.setProcessChannelMode(QProcess::ForwardedChannels);
        } else {
            // Which warning the box shows, and when the window made a group
            // current, are only in the log.
            env.insert(S("QT_LOGGING_RULES"),
                       S("q5.dialogs.warning.info=true;q5.mainwindow.debug=true;q5.catalogue.debug=true;"
                         "q5.profiles.menu.info=true"));
            program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            program.setStandardErrorFile(m_programLog);
        }
        program.setProcessEnvironment(env);
        program.start(kBin + S("/q5-gaming-config"), {});
        ASSERT_TRUE(program.waitForStarted());
    }

    // Starts the program and waits for its main window on the screen.
    QRect StartMainWindow()
    {
        StartProgram(m_program);
        EXPECT_TRUE(WaitFor([] { return platform::WindowBus::Find(kMain); }));
        return WaitForWindow(kMain);
    }

    QPoint MainControl(const QRect& window, const QString& section, int number)
    {
        return window.topLeft() + SkinRect(S("skin_main"), section, number).center();
    }

    // From the next start on, the program's log goes to a file the test reads.
    void LogToFile() { m_programLog = m_logs.filePath(S("program.log")); }

    // q5ctl only posts the switch, and the window makes it in its turn: a
    // click sent right after may be handled first, since input and another
    // program's message have no order between them. Waits until the window
    // has made the group current (the program's log must go to a file).
    void SwitchGroupFromOutside(int group)
    {
        ASSERT_FALSE(m_programLog.isEmpty());
        const QByteArray made = "making group index " + QByteArray::number(group - 1) + " current";
        const qsizetype before = ReadFile(m_programLog).count(made);
        ASSERT_EQ(QProcess::execute(kBin + S("/q5ctl"), {S("group"), QString::number(group)}), 0);
        ASSERT_TRUE(WaitFor([&] { return ReadFile(m_programLog).count(made) > before; }))
            << ReadFile(m_programLog).toStdString();
    }

    // Centred on the small test screen the window leaves no room on its left,
    // where the panel comes out; a user on a desktop moves it, and so does
    // this. The window's place, empty when it did not move.
    QRect MakeRoomForThePanel()
    {
        const QPoint to(300, 40);
        if (!RunXdotool({S("search"), S("--onlyvisible"), S("--name"), u'^' + kMain + u'$', S("windowmove"),
                         QString::number(to.x()), QString::number(to.y())}))
            return {};
        QRect main;
        WaitFor([&] {
            main = WindowRect(kMain).value_or(QRect());
            return main.topLeft() == to;
        });
        return main.topLeft() == to ? main : QRect();
    }

    // Slides the panel out with its handle and waits until it is docked at
    // the window's left edge: only then are its controls where the skin puts
    // them. Its place, none when it did not dock.
    std::optional<QRect> SlideThePanelOut(const QRect& main)
    {
        Click(MainControl(main, S("BUTTONPOS"), 15));
        const int width = PanelWidth();
        std::optional<QRect> panel;
        const bool docked = width > 0 && WaitFor([&] {
                                panel = WindowRect(S("CLeftDlg"));
                                return panel && panel->width() == width && panel->x() == main.x() - width + 7;
                            });
        return docked ? panel : std::nullopt;
    }

    QString ProfileText() { return QString::fromUtf8(ReadFile(*Data().profilePath(S("Default")))); }
    CIniFile DeviceState() { return CIniFile(Data().root() + S("device-state.ini")); }

    // Where the program's log goes; empty: to the test's own.
    QString m_programLog;
    QTemporaryDir m_logs;
    XvfbServer m_server;
    ScopedDisplay m_display;
    ScopedRuntimeDir m_runtime;
    QTemporaryDir m_config;
    QProcess m_host;
    QProcess m_program;
};

TEST_F(EndToEnd, AssignAFunctionFromASubMenuAndApply)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    const QRect main = StartMainWindow();
    ASSERT_FALSE(main.isEmpty());

    // Button 2's label, then the second main entry (a sub-menu), then its first entry.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 1));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    ASSERT_TRUE(RunXdotool(
        {S("mousemove"), QString::number(menu.x() + menu.width() / 2), QString::number(menu.y() + 16 + 8)}));
    const QRect sub = WaitForWindow(S("subBmpMenu"));
    Click(QPoint(sub.x() + sub.width() / 2, sub.y() + 8));
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("bmpMenu")); }));

    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    ASSERT_TRUE(WaitFor([&] { return DeviceState().GetInt(S("Button2"), S("Function"), -1) == 8; }, 20000))
        << ReadFile(Data().root() + S("device-state.ini")).toStdString();
    EXPECT_EQ(CIniFile(*Data().profilePath(S("Default"))).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1),
              8);
}

TEST_F(EndToEnd, AssignASingleKeyByPressingIt)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    const QRect main = StartMainWindow();

    Click(MainControl(main, S("MOUSEBUTTONPOS"), 2));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    Click(QPoint(menu.x() + menu.width() / 2, menu.y() + 6 * 16 + 8)); // the single-key entry
    const QRect dialog = WaitForWindow(S("CSingleKeyDlg"));
    ASSERT_TRUE(RunXdotool({S("key"), S("a")}));
    Click(dialog.topLeft() + SkinRect(S("skin_singleKey"), S("BUTTONPOS"), 1).center()); // OK
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CSingleKeyDlg")); }));

    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    ASSERT_TRUE(WaitFor([&] { return DeviceState().GetInt(S("Button3"), S("Function"), -1) == 48; }, 20000));
    EXPECT_EQ(DeviceState().GetString(S("Button3"), S("Key")), S("0x04")) << "the HID usage of A";
}

TEST_F(EndToEnd, ASecondInstanceEndsAtOnce)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    StartMainWindow();
    QProcess second;
    StartProgram(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(platform::WindowBus::Find(kMain)) << "the first keeps running";
}

TEST_F(EndToEnd, AnUnpluggedMouseShowsWarning12AndEnds)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    // Only a running host that says so counts: with none, a stored 0 is stale.
    StartHost({S("--unplugged")});
    ASSERT_TRUE(WaitFor(
        [&] { return CIniFile(Data().profileManagePath()).GetInt(S("MOUSE_PLUG_IN"), S("1"), -1) == 0; }));
    StartProgram(m_program);
    const QRect warning = WaitForWindow(S("CWarningDlg"));
    EXPECT_EQ(warning.topLeft(), QPoint(0, 0));
    EXPECT_FALSE(platform::WindowBus::Find(kMain)) << "the main window never appears";
    Click(warning.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_1"), 1).center());
    ASSERT_TRUE(m_program.waitForFinished(15000));
    EXPECT_EQ(m_program.exitCode(), 0);
}

TEST_F(EndToEnd, CloseFromOutsideSavesNothingAndGroupSwitchesFromOutside)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    LogToFile();
    PrepareData();
    StartHost();
    StartMainWindow();
    const QString before = ProfileText();
    SwitchGroupFromOutside(3);
    ASSERT_EQ(QProcess::execute(kBin + S("/q5ctl"), {S("close")}), 0);
    ASSERT_TRUE(m_program.waitForFinished(15000));
    EXPECT_EQ(ProfileText(), before) << "closed as Cancel: nothing saved";

    const QRect main = StartMainWindow();
    SwitchGroupFromOutside(3);
    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    ASSERT_TRUE(WaitFor([&] { return DeviceState().GetInt(S("Device"), S("Group"), -1) == 3; }, 20000));
    EXPECT_EQ(CIniFile(*Data().profilePath(S("Default"))).GetInt(S("Setting"), S("Profile"), -1), 2);
}

TEST_F(EndToEnd, ApplyWithoutADeviceHostSavesAndSaysSo)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    LogToFile();
    PrepareData();
    // What a host that stopped long ago may have left: stale, the program starts.
    ASSERT_TRUE(CIniFile(Data().profileManagePath()).WriteInt(S("MOUSE_PLUG_IN"), S("1"), 0));
    const QRect main = StartMainWindow();
    SwitchGroupFromOutside(2);
    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    // The loading window gives up at the one-second mark; warning 17 follows.
    const QRect warning = WaitForWindow(S("CWarningDlg"));
    EXPECT_FALSE(WindowRect(platform::bus::LoadingTitle()).has_value());
    EXPECT_EQ(CIniFile(*Data().profilePath(S("Default"))).GetInt(S("Setting"), S("Profile"), -1), 1)
        << "the settings are saved all the same";
    Click(warning.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_1"), 1).center());
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CWarningDlg")); }));
}

TEST_F(EndToEnd, ThePanelSetsTheSensorLightAndPollingRateAndApplyTakesThemOver)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    StartMainWindow();
    const QRect main = MakeRoomForThePanel();
    ASSERT_FALSE(main.isEmpty()) << "the window did not move";
    Click(MainControl(main, S("BUTTONPOS"), 12)); // group 3
    const std::optional<QRect> panel = SlideThePanelOut(main);
    ASSERT_TRUE(panel) << "the panel did not dock at the window's left edge";
    const auto control = [&](int key) {
        return panel->topLeft() + SkinRect(S("skin_left"), S("BUTTON_INFO"), key).center();
    };

    Click(control(2));  // the performance tab
    Click(control(20)); // DPI stage 5
    Click(control(21)); // stage 1's X resolution
    const QRect dpi = WaitForWindow(S("CDPIDlg"));
    Click(dpi.topLeft() + SkinRect(S("skin_DPI"), S("BUTTONPOS"), 6).center()); // 4000 DPI
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CDPIDlg")); }));

    Click(control(6)); // group 3's LED colour
    const QRect colours = WaitForWindow(S("CColorDlg"));
    const QRect cell = SkinRect(S("skin_color"), S("BUTTON_INFO"), 40);
    const QImage palette(kBin + S("/skins/") +
                         CIniFile(kBin + S("/skins/skin_color.ini")).GetString(S("Screen"), S("Main")));
    const QRgb shown = palette.pixel((cell.left() + cell.left() + cell.width()) / 2,
                                     (cell.top() + cell.top() + cell.height()) / 2);
    const std::uint32_t colour =
        std::uint32_t(qRed(shown)) | std::uint32_t(qGreen(shown)) << 8 | std::uint32_t(qBlue(shown)) << 16;
    ASSERT_TRUE(RunXdotool({S("mousemove"), QString::number(colours.x() + cell.center().x()),
                            QString::number(colours.y() + cell.center().y())}));
    Click(colours.topLeft() + cell.center());
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CColorDlg")); }));

    Click(control(45)); // polling rate 3
    // The double-click slider dragged past its right end: its fastest step, 200 ms.
    const QRect slider = SkinRect(S("skin_left"), S("BUTTON_INFO"), 41).translated(panel->topLeft());
    ASSERT_TRUE(RunXdotool(
        {S("mousemove"), QString::number(slider.center().x()), QString::number(slider.center().y())}));
    ASSERT_TRUE(RunXdotool({S("mousedown"), S("1")}));
    ASSERT_TRUE(RunXdotool(
        {S("mousemove"), QString::number(slider.right() + 20), QString::number(slider.center().y())}));
    ASSERT_TRUE(RunXdotool({S("mouseup"), S("1")}));

    // The double-click time reaches the desktop the moment the slider moves.
    const QString keyfile = m_config.path() + S("/glib-2.0/settings/keyfile");
    // The settings store writes its file in the background.
    EXPECT_TRUE(WaitFor([&] {
        return QFile::exists(keyfile) && ReadFile(keyfile).contains("double-click=200");
    })) << ReadFile(keyfile).toStdString();

    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    ASSERT_TRUE(WaitFor([&] { return DeviceState().GetInt(S("Device"), S("PollingRate"), -1) == 3; }, 20000))
        << ReadFile(Data().root() + S("device-state.ini")).toStdString();
    EXPECT_EQ(DeviceState().GetInt(S("Device"), S("Group"), -1), 3);
    EXPECT_EQ(DeviceState().GetInt(S("DPI"), S("Selected"), -1), 5);
    EXPECT_TRUE(DeviceState().GetString(S("DPI"), S("Stage1")).contains(S(",44,")))
        << DeviceState().GetString(S("DPI"), S("Stage1")).toStdString();

    SettingsRecord saved{};
    InitSettings(saved);
    ASSERT_TRUE(LoadProfile(saved, S("Default"), Data()));
    EXPECT_EQ(saved.PollingRate, 3u);
    for (const SettingsGroup& g : saved.groups) {
        EXPECT_EQ(g.DPI, 5u);
        EXPECT_EQ(g.DPIStageValue[0].X, 44u);
    }
    EXPECT_EQ(saved.groups[2].LedColor, colour);
    EXPECT_EQ(saved.groups[0].LedColor, kDefaultLedColor[0]);
    EXPECT_EQ(saved.groups[2].DoubleClickSpeed, 10u);

    // Apply writes the group's double-click speed in the pointer settings'
    // own units as well: 970 - 70 * step.
    EXPECT_TRUE(WaitFor([&] { return ReadFile(keyfile).contains("double-click=270"); }))
        << ReadFile(keyfile).toStdString();

    // A second click slides the panel back under the window.
    Click(MainControl(main, S("BUTTONPOS"), 15));
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CLeftDlg")); }));
}

TEST_F(EndToEnd, AMacroIsRecordedAssignedRenamedAndDeleted)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    LogToFile();
    StartMainWindow();
    const QRect main = MakeRoomForThePanel();
    ASSERT_FALSE(main.isEmpty()) << "the window did not move";
    const std::optional<QRect> panel = SlideThePanelOut(main); // on its macro page
    ASSERT_TRUE(panel) << "the panel did not dock at the window's left edge";
    const auto pageControl = [&](int key) {
        return panel->topLeft() + SkinRect(S("skin_left"), S("MACRO_BUTTON_INFO"), key).center();
    };
    const QRect list = SkinRect(S("skin_left"), S("MACRO_BUTTON_INFO"), 3).translated(panel->topLeft());
    const QPoint firstEntry = list.topLeft() + QPoint(40, 7);

    // New, Record, "a", "b", a click outside the editor, Stop.
    Click(pageControl(1));
    const QRect editor = WaitForWindow(S("CMacroEdit"));
    const auto editorControl = [&](int key) {
        return editor.topLeft() + SkinRect(S("skin_macro"), S("BUTTON_POS"), key).center();
    };
    Click(editorControl(14));
    QThread::msleep(200);
    ASSERT_TRUE(RunXdotool({S("key"), S("--delay"), S("150"), S("a"), S("b")}));
    Click(QPoint(20, 740));
    QThread::msleep(200);
    Click(editorControl(15)); // Stop: the click itself is not recorded
    Click(editorControl(33));
    ASSERT_TRUE(RunXdotool({S("type"), S("--delay"), S("50"), S("Combo")}));
    ASSERT_TRUE(RunXdotool({S("key"), S("Return")})); // neither saves nor closes
    QThread::msleep(300);
    ASSERT_TRUE(WindowRect(S("CMacroEdit")).has_value());
    Click(editorControl(4)); // OK
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("CMacroEdit")); }));

    const QString combo = *Data().macroPath(S("Combo"));
    ASSERT_TRUE(QFile::exists(combo));
    MacroNameList names;
    LoadMacroNames(names, Data());
    EXPECT_EQ(names, QStringList{S("Combo")});
    MacroBuffer buffer{};
    ASSERT_TRUE(LoadMacroBlock(buffer, Data(), S("Combo")));
    EXPECT_EQ(CIniFile(combo).GetInt(S("Setting"), S("Count"), -1), 11);
    const MacroEntry expected[] = {{1, 0x14}, {0, 0x14}, {1, 0x2F}, {0, 0x2F}, {1, 0xF0}, {0, 0xF0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buffer.entries[2 * i].param, expected[i].param) << i;
        EXPECT_EQ(buffer.entries[2 * i].code, expected[i].code) << i;
        if (i < 5) {
            EXPECT_EQ(buffer.entries[2 * i + 1].code, 0xFF) << i;
            EXPECT_GE(buffer.entries[2 * i + 1].param, 1) << i;
        }
    }
    EXPECT_EQ(buffer.entries[11].code, 0) << "the click on Stop was recorded";

    // Button 4 waits for a macro; "Combo" is picked from the list; Apply.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 3));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    Click(QPoint(menu.x() + menu.width() / 2, menu.y() + 5 * 16 + 8)); // the macro entry
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("bmpMenu")); }));
    Click(firstEntry);
    // The pick reaches the main window as a message the panel posts it, and
    // a click on Apply sent at once may be handled first: under load both
    // clicks wait in the program's input queue, which it empties before it
    // turns to posted messages. Apply then saved the button without the macro.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(m_programLog).contains("button 4 gets the macro \"Combo\""); }))
        << ReadFile(m_programLog).toStdString();
    Click(MainControl(main, S("BUTTONPOS"), 5));
    ASSERT_TRUE(WaitFor([&] { return DeviceState().GetInt(S("Button4"), S("Function"), -1) == 36; }, 20000))
        << ReadFile(Data().root() + S("device-state.ini")).toStdString();
    EXPECT_EQ(DeviceState().GetString(S("Button4"), S("Macro")), S("Combo"));
    QProcess q5ctl;
    q5ctl.start(kBin + S("/q5ctl"), {S("macro"), S("compile"), S("Combo")});
    ASSERT_TRUE(q5ctl.waitForFinished(15000));
    const QString compiled = QString::fromUtf8(q5ctl.readAllStandardOutput());
    const QString events = DeviceState().GetString(S("Button4"), S("Events"));
    EXPECT_EQ(events.size(), 12 * 2) << "six events of two bytes";
    EXPECT_TRUE(compiled.contains(S("KeySequence=") + events)) << compiled.toStdString();

    // Rename in place: right click, Rename, type, Enter.
    Click(firstEntry, 3);
    QRect edit = WaitForWindow(kEditMenu);
    Click(edit.topLeft() + SkinRect(S("skin_editMenu"), S("BUTTONPOS"), 2).center());
    QThread::msleep(300);
    ASSERT_TRUE(RunXdotool({S("type"), S("--delay"), S("50"), S("Combo2")}));
    ASSERT_TRUE(RunXdotool({S("key"), S("Return")}));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(*Data().macroPath(S("Combo2"))); }));
    EXPECT_TRUE(WaitFor([&] {
        LoadMacroNames(names, Data());
        return names == QStringList{S("Combo2")};
    })) << names.join(u',').toStdString();
    // The old file goes once the list names the new one.
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(combo); }));

    // Delete, confirming in the warning box.
    Click(firstEntry, 3);
    edit = WaitForWindow(kEditMenu);
    Click(edit.topLeft() + SkinRect(S("skin_editMenu"), S("BUTTONPOS"), 3).center());
    const QRect warning = WaitForWindow(S("CWarningDlg"));
    Click(warning.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_2"), 1).center());
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(*Data().macroPath(S("Combo2"))); }));
    EXPECT_TRUE(WaitFor([&] {
        LoadMacroNames(names, Data());
        return names.isEmpty();
    })) << names.join(u',').toStdString();
}

// A user's afternoon with a macro: a question taken back with Escape,
// another profile asked for with changes not yet applied, Escape recorded
// into a macro, the macro given to a button and edited later. Nothing they
// made is lost on the way, and the button sends the edited macro after Apply.
TEST_F(EndToEnd, NothingTheUserMadeIsThrownAway)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    LogToFile();
    const QRect start = StartMainWindow();
    // Keys go to the window with that title, as when the user clicked it.
    const auto keyTo = [](const QString& title, const char* key) {
        return RunXdotool({S("search"), S("--onlyvisible"), S("--name"), u'^' + title + u'$',
                           S("windowfocus"), S("--sync")}) &&
               RunXdotool({S("key"), S(key)});
    };

    // Mend 3 on the main window: a change, Close, Escape at the question:
    // still running with the change.
    SwitchGroupFromOutside(3);
    Click(MainControl(start, S("BUTTONPOS"), 1));
    WaitForWindow(S("CWarningDlg"));
    ASSERT_TRUE(keyTo(S("CWarningDlg"), "Escape"));
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("CWarningDlg")); }));
    QThread::msleep(300);
    ASSERT_EQ(m_program.state(), QProcess::Running) << "the question taken back ended the program";

    // Mend 2: with that change unapplied, New in the profile menu asks
    // first; Escape keeps everything, Yes saves before the new profile comes.
    const auto newProfile = [&] {
        // The first click after a box may only give the window back its
        // activation; the user clicks again.
        std::optional<QRect> opened;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            Click(MainControl(start, S("BUTTONPOS"), 9));
            WaitFor([&] { return (opened = WindowRect(S("CProfileMenu"))).has_value(); }, 3000);
        }
        EXPECT_TRUE(opened) << ReadFile(m_programLog).right(1500).toStdString();
        const QRect profiles = opened.value_or(QRect());
        Click(profiles.topLeft() + SkinRect(S("skin_profile_menu"), S("BUTTONPOS"), 1).center());
        return WaitForWindow(S("CWarningDlg"));
    };
    newProfile();
    ASSERT_TRUE(keyTo(S("CWarningDlg"), "Escape"));
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("CWarningDlg")); }));
    QThread::msleep(300);
    EXPECT_FALSE(WindowRect(S("New profile")).has_value()) << "taken back: no new profile";
    EXPECT_EQ(CIniFile(*Data().profilePath(S("Default"))).GetInt(S("Setting"), S("Profile"), -1), 0)
        << "nothing saved yet";
    const QRect warning = newProfile();
    Click(warning.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_2"), 1).center()); // Yes
    const QRect dialog = WaitForWindow(S("New profile"));
    ASSERT_TRUE(RunXdotool(
        {S("mousemove"), QString::number(dialog.center().x()), QString::number(dialog.center().y())}));
    ASSERT_TRUE(RunXdotool(
        {S("search"), S("--onlyvisible"), S("--name"), S("^New profile$"), S("windowfocus"), S("--sync")}));
    ASSERT_TRUE(RunXdotool({S("type"), S("--delay"), S("50"), S("Second")}));
    ASSERT_TRUE(RunXdotool({S("key"), S("Return")}));
    ASSERT_TRUE(WaitFor([&] {
        return CIniFile(Data().profileManagePath()).GetString(S("CURRENT_PROFILE"), S("1")) == S("Second");
    }));
    EXPECT_EQ(CIniFile(*Data().profilePath(S("Default"))).GetInt(S("Setting"), S("Profile"), -1), 2)
        << "the change was saved before the new profile came";
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CProfileMenu")); }));

    const QRect main = MakeRoomForThePanel();
    ASSERT_FALSE(main.isEmpty()) << "the window did not move";
    const std::optional<QRect> panel = SlideThePanelOut(main); // on its macro page
    ASSERT_TRUE(panel) << "the panel did not dock at the window's left edge";
    const QRect list = SkinRect(S("skin_left"), S("MACRO_BUTTON_INFO"), 3).translated(panel->topLeft());
    const QPoint firstEntry = list.topLeft() + QPoint(40, 7);
    const auto events = [&] { return DeviceState().GetString(S("Button4"), S("Events")); };
    const auto compiled = [&] {
        QProcess q5ctl;
        q5ctl.start(kBin + S("/q5ctl"), {S("macro"), S("compile"), S("Esc")});
        q5ctl.waitForFinished(15000);
        return QString::fromUtf8(q5ctl.readAllStandardOutput());
    };
    const std::uint8_t escape = VkToKeyNumber(0x1B);

    // Mend 1: New, Record, "a" and Escape, Stop; the editor stays open.
    Click(panel->topLeft() + SkinRect(S("skin_left"), S("MACRO_BUTTON_INFO"), 1).center());
    QRect editor = WaitForWindow(S("CMacroEdit"));
    auto editorControl = [&](int key) {
        return editor.topLeft() + SkinRect(S("skin_macro"), S("BUTTON_POS"), key).center();
    };
    Click(editorControl(14));
    QThread::msleep(200);
    ASSERT_TRUE(keyTo(S("CMacroEdit"), "a"));
    ASSERT_TRUE(keyTo(S("CMacroEdit"), "Escape"));
    QThread::msleep(300);
    ASSERT_TRUE(WindowRect(S("CMacroEdit")).has_value()) << "Escape closed the recording editor";
    Click(editorControl(15)); // Stop
    Click(editorControl(33));
    ASSERT_TRUE(RunXdotool({S("type"), S("--delay"), S("50"), S("Esc")}));
    Click(editorControl(4)); // OK
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("CMacroEdit")); }));
    MacroBuffer buffer{};
    ASSERT_TRUE(LoadMacroBlock(buffer, Data(), S("Esc")));
    int escapes = 0;
    for (int i = 0; i < buffer.entryCount; ++i)
        escapes += buffer.entries[i].code == escape ? 1 : 0;
    EXPECT_EQ(escapes, 2) << "Escape pressed and released are in the macro";

    // Button 4 gets it; Apply.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 3));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    Click(QPoint(menu.x() + menu.width() / 2, menu.y() + 5 * 16 + 8)); // the macro entry
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("bmpMenu")); }));
    Click(firstEntry);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(m_programLog).contains("button 4 gets the macro \"Esc\""); }))
        << ReadFile(m_programLog).toStdString();
    Click(MainControl(main, S("BUTTONPOS"), 5));
    ASSERT_TRUE(WaitFor([&] { return DeviceState().GetString(S("Button4"), S("Macro")) == S("Esc"); }, 20000))
        << ReadFile(Data().root() + S("device-state.ini")).toStdString();
    const QString before = events();
    EXPECT_TRUE(compiled().contains(S("KeySequence=") + before));

    // Edit it: Record "b" more, Stop. Escape asks (warning 8), Escape at the
    // question takes it back (mend 3), Escape again and Yes saves it.
    Click(firstEntry, 3);
    const QRect edit = WaitForWindow(kEditMenu);
    Click(edit.topLeft() + SkinRect(S("skin_editMenu"), S("BUTTONPOS"), 1).center());
    editor = WaitForWindow(S("CMacroEdit"));
    Click(editorControl(14));
    QThread::msleep(200);
    ASSERT_TRUE(keyTo(S("CMacroEdit"), "b"));
    QThread::msleep(200);
    Click(editorControl(15));
    ASSERT_TRUE(keyTo(S("CMacroEdit"), "Escape"));
    WaitForWindow(S("CWarningDlg"));
    ASSERT_TRUE(keyTo(S("CWarningDlg"), "Escape"));
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("CWarningDlg")); }));
    QThread::msleep(300);
    ASSERT_TRUE(WindowRect(S("CMacroEdit")).has_value()) << "the question taken back closed the editor";
    ASSERT_TRUE(keyTo(S("CMacroEdit"), "Escape"));
    const QRect question = WaitForWindow(S("CWarningDlg"));
    Click(question.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_2"), 1).center()); // Yes
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("CMacroEdit")); }));

    // Mend 5: the button took the edit; Apply sends it.
    Click(MainControl(main, S("BUTTONPOS"), 5));
    ASSERT_TRUE(WaitFor([&] { return events() != before; }, 20000))
        << ReadFile(Data().root() + S("device-state.ini")).toStdString();
    EXPECT_TRUE(compiled().contains(S("KeySequence=") + events())) << compiled().toStdString();
}

TEST_F(EndToEnd, ProfilesAreCreatedChosenRenamedAndDeletedFromTheMenu)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    PrepareData();
    StartHost();
    const QRect main = StartMainWindow();
    const QString arena = *Data().profilePath(S("Arena"));
    const auto manage = [&] { return CIniFile(Data().profileManagePath()); };
    const auto listed = [&] {
        QStringList names;
        GetProfileList(names, Data());
        return names;
    };
    const auto openMenu = [&] {
        Click(MainControl(main, S("BUTTONPOS"), 9));
        return WaitForWindow(S("CProfileMenu"));
    };
    const auto entry = [](const QRect& menu, int index) {
        const QRect list = SkinRect(S("skin_profile_menu"), S("BUTTONPOS"), 3);
        return menu.topLeft() + list.topLeft() + QPoint(40, 15 * index + 7);
    };
    const auto apply = [&](const QString& profile, int button2) {
        Click(MainControl(main, S("BUTTONPOS"), 5));
        return WaitFor(
            [&] {
                return DeviceState().GetString(S("Device"), S("Profile")) == profile &&
                       DeviceState().GetInt(S("Button2"), S("Function"), -1) == button2;
            },
            20000);
    };

    // New: the real save dialog, the name typed and Enter.
    QRect menu = openMenu();
    Click(menu.topLeft() + SkinRect(S("skin_profile_menu"), S("BUTTONPOS"), 1).center());
    const QRect dialog = WaitForWindow(S("New profile"));
    ASSERT_TRUE(RunXdotool(
        {S("mousemove"), QString::number(dialog.center().x()), QString::number(dialog.center().y())}));
    ASSERT_TRUE(RunXdotool(
        {S("search"), S("--onlyvisible"), S("--name"), S("^New profile$"), S("windowfocus"), S("--sync")}));
    ASSERT_TRUE(RunXdotool({S("type"), S("--delay"), S("50"), S("Arena")}));
    ASSERT_TRUE(RunXdotool({S("key"), S("Return")}));
    ASSERT_TRUE(WaitFor([&] { return manage().GetString(S("CURRENT_PROFILE"), S("1")) == S("Arena"); }));
    EXPECT_TRUE(QFile::exists(arena));
    EXPECT_EQ(listed(), (QStringList{S("Default"), S("Arena")}));
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CProfileMenu")); })) << "the choice closes the menu";

    // Button 2 of the new profile gets the first function of a sub-menu.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 1));
    const QRect functions = WaitForWindow(S("bmpMenu"));
    ASSERT_TRUE(RunXdotool({S("mousemove"), QString::number(functions.x() + functions.width() / 2),
                            QString::number(functions.y() + 16 + 8)}));
    const QRect sub = WaitForWindow(S("subBmpMenu"));
    Click(QPoint(sub.x() + sub.width() / 2, sub.y() + 8));
    ASSERT_TRUE(apply(S("Arena"), 8)) << ReadFile(Data().root() + S("device-state.ini")).toStdString();
    EXPECT_EQ(CIniFile(arena).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1), 8);

    // Back to Default with one click: its own assignment comes back.
    menu = openMenu();
    Click(entry(menu, 0));
    ASSERT_TRUE(WaitFor([&] { return manage().GetString(S("CURRENT_PROFILE"), S("1")) == S("Default"); }));
    ASSERT_TRUE(apply(S("Default"), 3)) << ReadFile(Data().root() + S("device-state.ini")).toStdString();

    // Rename Arena in place: right click, Rename, type, Enter.
    menu = openMenu();
    Click(entry(menu, 1), 3);
    QRect edit = WaitForWindow(kEditMenu);
    Click(edit.topLeft() + SkinRect(S("skin_editMenu"), S("BUTTONPOS"), 1).center());
    QThread::msleep(300);
    ASSERT_TRUE(RunXdotool({S("type"), S("--delay"), S("50"), S("Arena2")}));
    ASSERT_TRUE(RunXdotool({S("key"), S("Return")}));
    ASSERT_TRUE(WaitFor([&] {
        return listed() == QStringList{S("Default"), S("Arena2")};
    })) << listed().join(u',').toStdString();
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(arena); }));
    EXPECT_EQ(CIniFile(*Data().profilePath(S("Arena2"))).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1),
              8);

    // Delete it, confirming in the warning box.
    Click(entry(menu, 1), 3);
    edit = WaitForWindow(kEditMenu);
    Click(edit.topLeft() + SkinRect(S("skin_editMenu"), S("BUTTONPOS"), 2).center());
    const QRect warning = WaitForWindow(S("CWarningDlg"));
    Click(warning.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_2"), 1).center());
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(*Data().profilePath(S("Arena2"))); }));
    EXPECT_TRUE(WaitFor([&] { return listed() == QStringList{S("Default")}; }));
    EXPECT_EQ(manage().GetInt(S("PROILE_COUNT"), S("1"), -1), 1);
    EXPECT_EQ(manage().GetString(S("CURRENT_PROFILE"), S("1")), S("Default"));
}

TEST_F(EndToEnd, ASaveThatFailsSendsNothingAndTheNextApplyAfterTheFixDoes)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    LogToFile();
    PrepareData();
    StartHost();
    const QRect main = StartMainWindow();
    const QString profile = *Data().profilePath(S("Default"));
    const int before = CIniFile(profile).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1);
    const QString state = Data().root() + S("device-state.ini");
    ASSERT_FALSE(QFile::exists(state));

    UnwritableProfile unwritable(Data().profilesDir(), profile);
    ASSERT_TRUE(unwritable.isActive());

    // Button 2 gets the ninth entry of its menu.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 1));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    Click(QPoint(menu.x() + menu.width() / 2, menu.y() + 8 * 16 + 8));
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("bmpMenu")); }));

    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    const QRect warning = WaitForWindow(S("CWarningDlg"));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(m_programLog).contains("warning 19:"); }))
        << ReadFile(m_programLog).toStdString();
    EXPECT_FALSE(WindowRect(platform::bus::LoadingTitle()).has_value()) << "the device host is not asked";
    Click(warning.topLeft() + SkinRect(S("skin_warn"), S("BUTTONPOS_1"), 1).center());
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("CWarningDlg")); }));
    EXPECT_FALSE(QFile::exists(state)) << "the host recorded nothing";

    unwritable.Restore();
    EXPECT_EQ(CIniFile(profile).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1), before)
        << "nothing was written";

    // Writable again: the same changes, still unsaved, go through.
    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(state); }, 20000));
    const int saved = CIniFile(profile).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1);
    EXPECT_NE(saved, before);
    EXPECT_EQ(DeviceState().GetInt(S("Button2"), S("Function"), -1), saved);
    EXPECT_EQ(ReadFile(m_programLog).count("warning 19:"), 1);
}

// SIGTERM and SIGINT end the program as a close request of another program
// does: at once, saving nothing, through the clean-up that withdraws its
// title and lets its single-instance guard go; also with a question open.
struct SignalCase
{
    const char* name;
    int signal;
    bool questionOpen; // the close button's question about unsaved changes
};

class EndBySignal : public EndToEnd, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(EndBySignal, EndsAtOnceSavingNothingAndCleansUp)
{
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    LogToFile();
    PrepareData();
    StartHost();
    const QRect main = StartMainWindow();
    const QString before = ProfileText();
    SwitchGroupFromOutside(3); // unsaved
    if (GetParam().questionOpen) {
        Click(MainControl(main, S("BUTTONPOS"), 1)); // close: asks about the change
        WaitForWindow(S("CWarningDlg"));
    }

    ASSERT_EQ(::kill(pid_t(m_program.processId()), GetParam().signal), 0);
    ASSERT_TRUE(m_program.waitForFinished(10000)) << "still running after the signal";
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    EXPECT_EQ(ProfileText(), before) << "nothing saved";
    EXPECT_FALSE(QFile::exists(m_runtime.busFolder() + u'/' + kMain)) << "the endpoint is removed";
    EXPECT_TRUE(platform::SingleInstance().isHeld()) << "the single-instance guard is let go";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndBySignal,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM, false},
                                           SignalCase{"SigtermWithAQuestionOpen", SIGTERM, true},
                                           SignalCase{"SigintWithAQuestionOpen", SIGINT, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& row) {
                             return std::string(row.param.name);
                         });

// The X server going away under the program (a crashed session, a closed
// remote display) ends it with a message and status 1, never with a crash,
// also while the loading window's animation and the key hook run threads of
// their own.
class DisplayGone : public EndToEnd, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DisplayGone, TheProgramEndsWithAMessageAndNoCrash)
{
    const bool loadingWindowOpen = GetParam();
    ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
    LogToFile();
    PrepareData();
    StartHost(loadingWindowOpen ? QStringList{S("--never-answer")} : QStringList{});
    const QRect main = StartMainWindow();
    if (loadingWindowOpen) {
        SwitchGroupFromOutside(2);
        Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply; the host never answers
        WaitForWindow(platform::bus::LoadingTitle());
    }

    ASSERT_TRUE(m_server.Stop());
    ASSERT_TRUE(m_program.waitForFinished(15000)) << "still running without its display";
    const QString log = QString::fromLocal8Bit(ReadFile(m_programLog));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(m_program.exitCode(), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(S("X server"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, DisplayGone, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "WithTheLoadingWindowOpen"
                                                          : "WithTheMainWindowIdle");
                         });

// Makes `window` the active one the way a window manager announces it: the
// root window's _NET_ACTIVE_WINDOW, type WINDOW, format 32.
::testing::AssertionResult SetActiveWindow(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return ::testing::AssertionFailure() << "no X display";
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* name = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32, 1, &window);
    std::free(atom);
    // A round trip: the server has handled the change when it answers.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return ::testing::AssertionSuccess();
}

using test::ProgramWindow;

class FollowTheProgramInFront : public EndToEnd
{
protected:
    ~FollowTheProgramInFront() override
    {
        platform::WindowBus::Post(kTray, platform::bus::kClose);
        if (!m_tray.waitForFinished(10000))
            m_tray.kill();
        m_tray.waitForFinished();
    }

    // The factory data with a second profile "Arena", linked to the program
    // games/arena-game; the device host and the tray program running.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.errorString().toStdString();
        PrepareData();
        ASSERT_TRUE(QFile::copy(*Data().profilePath(S("Default")), *Data().profilePath(S("Arena"))));
        CIniFile manage(Data().profileManagePath());
        ASSERT_TRUE(manage.WriteInt(S("PROILE_COUNT"), S("1"), 2));
        ASSERT_TRUE(manage.WriteString(S("PROILE_LIST"), S("2"), S("Arena")));
        StartHost();

        m_game = m_config.path() + S("/games/arena-game");
        m_other = m_config.path() + S("/apps/desktop-app");
        ASSERT_TRUE(ProgramWindow::Install(S(Q5_TESTWINDOW), m_game));
        ASSERT_TRUE(ProgramWindow::Install(S(Q5_TESTWINDOW), m_other));
        QProcess q5ctl;
        q5ctl.setProcessEnvironment(Env());
        q5ctl.start(kBin + S("/q5ctl"), {S("profile"), S("link"), S("Arena"), m_game});
        ASSERT_TRUE(q5ctl.waitForFinished(10000));
        ASSERT_EQ(q5ctl.exitCode(), 0) << q5ctl.readAllStandardError().toStdString();

        m_tray.setProcessEnvironment(Env());
        m_tray.setProcessChannelMode(QProcess::ForwardedChannels);
        m_tray.start(kBin + S("/trayicon"), {});
        ASSERT_TRUE(m_tray.waitForStarted());
        ASSERT_TRUE(WaitFor([] { return platform::WindowBus::Find(kTray); }));
    }

    QString DeviceProfile() { return DeviceState().GetString(S("Device"), S("Profile")); }

    QProcess m_tray;
    QString m_game;
    QString m_other;
};

TEST_F(FollowTheProgramInFront, LinkedProgramBringsItsProfileAndAnyOtherTheOneBefore)
{
    ProgramWindow game(m_game, Env());
    ProgramWindow other(m_other, Env());
    ASSERT_NE(game.id(), 0u);
    ASSERT_NE(other.id(), 0u);

    ASSERT_TRUE(SetActiveWindow(game.id()));
    ASSERT_TRUE(WaitFor([&] { return DeviceProfile() == S("Arena"); }, 20000));
    EXPECT_EQ(CurrentProfileName(Data()), S("Arena"));

    ASSERT_TRUE(SetActiveWindow(other.id()));
    ASSERT_TRUE(WaitFor([&] { return DeviceProfile() == S("Default"); }, 20000));
    EXPECT_EQ(CurrentProfileName(Data()), S("Default"));
}

// Two Proton games run the one loader: they are told apart by what Wine and
// Steam put in their command lines and environments, one linked by its Steam
// app id, the other by its Windows executable.
TEST_F(FollowTheProgramInFront, TwoProtonGamesUnderOneLoaderBringTheirOwnProfiles)
{
    ASSERT_TRUE(QFile::copy(*Data().profilePath(S("Default")), *Data().profilePath(S("Hades"))));
    CIniFile manage(Data().profileManagePath());
    ASSERT_TRUE(manage.WriteInt(S("PROILE_COUNT"), S("1"), 3));
    ASSERT_TRUE(manage.WriteString(S("PROILE_LIST"), S("3"), S("Hades")));
    const QString loader = m_config.path() + S("/steam/common/Proton 8.0/dist/bin/wine64-preloader");
    ASSERT_TRUE(ProgramWindow::Install(S(Q5_TESTWINDOW), loader));
    for (const QStringList& link :
         {QStringList{S("Arena"), S("steam:1245620")}, QStringList{S("Hades"), S("exe:hades.exe")},
          QStringList{S("Default"), loader}}) {
        QProcess q5ctl;
        q5ctl.setProcessEnvironment(Env());
        q5ctl.start(kBin + S("/q5ctl"), QStringList{S("profile"), S("link")} + link);
        ASSERT_TRUE(q5ctl.waitForFinished(10000));
        ASSERT_EQ(q5ctl.exitCode(), 0) << q5ctl.readAllStandardError().toStdString();
    }
    const auto game = [&](const char* argv0, const char* appId) {
        QProcessEnvironment env = Env();
        env.insert(S("Q5_TESTWINDOW_ARGV0"), S(argv0));
        env.insert(S("SteamAppId"), S(appId));
        env.insert(S("STEAM_COMPAT_DATA_PATH"), m_config.path() + S("/steam/compatdata/") + S(appId));
        return env;
    };
    ProgramWindow souls(loader, game("Z:\\steam\\common\\ELDEN RING\\Game\\eldenring.exe", "1245620"));
    ProgramWindow hades(loader, game("Z:\\steam\\common\\Hades\\x64\\Hades.exe", "1145360"));
    ASSERT_NE(souls.id(), 0u);
    ASSERT_NE(hades.id(), 0u);

    ASSERT_TRUE(SetActiveWindow(souls.id()));
    ASSERT_TRUE(WaitFor([&] { return DeviceProfile() == S("Arena"); }, 20000));
    ASSERT_TRUE(SetActiveWindow(hades.id()));
    ASSERT_TRUE(WaitFor([&] { return DeviceProfile() == S("Hades"); }, 20000));
    EXPECT_EQ(CurrentProfileName(Data()), S("Hades"));
    ASSERT_TRUE(SetActiveWindow(souls.id()));
    ASSERT_TRUE(WaitFor([&] { return DeviceProfile() == S("Arena"); }, 20000));
    EXPECT_EQ(CurrentProfileName(Data()), S("Arena"));
}

TEST_F(FollowTheProgramInFront, UnsavedChangesHoldTheSwitchUntilApplied)
{
    ProgramWindow game(m_game, Env());
    const QRect main = StartMainWindow();
    ASSERT_FALSE(main.isEmpty());

    // An edit, not applied: button 2 gets the ninth entry of its menu.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 1));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    Click(QPoint(menu.x() + menu.width() / 2, menu.y() + 8 * 16 + 8));
    EXPECT_TRUE(WaitFor([] { return !WindowRect(S("bmpMenu")); }));

    ASSERT_TRUE(SetActiveWindow(game.id()));
    // Well past the debounce and the tray program's question.
    QThread::msleep(1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentProfileName(Data()), S("Default")) << "the edit would have been lost";

    Click(MainControl(main, S("BUTTONPOS"), 5)); // Apply
    ASSERT_TRUE(WaitFor([&] { return CurrentProfileName(Data()) == S("Arena"); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return DeviceProfile() == S("Arena"); }, 20000));
    // The edit was saved to the profile it was made in.
    EXPECT_NE(CIniFile(*Data().profilePath(S("Default"))).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1),
              CIniFile(*Data().profilePath(S("Arena"))).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1));
}

// The program frozen for a while (a long import, a debugger; here SIGSTOP)
// while the user goes back and forth between two linked programs: its queue
// fills, and a question or a reload that cannot be posted must not pass for
// "nothing unsaved". Afterwards the current profile and the window still
// agree, and the edit is still there to apply.
TEST_F(FollowTheProgramInFront, AFrozenProgramKeepsItsProfileAndItsEditThroughFocusChanges)
{
    ASSERT_TRUE(QFile::copy(*Data().profilePath(S("Default")), *Data().profilePath(S("Racing"))));
    CIniFile manage(Data().profileManagePath());
    ASSERT_TRUE(manage.WriteInt(S("PROILE_COUNT"), S("1"), 3));
    ASSERT_TRUE(manage.WriteString(S("PROILE_LIST"), S("3"), S("Racing")));
    ASSERT_EQ(QProcess::execute(kBin + S("/q5ctl"),
                                {S("--data"), Data().root(), S("profile"), S("link"), S("Racing"), m_other}),
              0);
    ProgramWindow game(m_game, Env());
    ProgramWindow racer(m_other, Env());
    ASSERT_NE(game.id(), 0u);
    ASSERT_NE(racer.id(), 0u);

    LogToFile();
    const QRect main = StartMainWindow();
    ASSERT_FALSE(main.isEmpty());
    // An edit, not applied: button 2 gets the ninth entry of its menu.
    Click(MainControl(main, S("MOUSEBUTTONPOS"), 1));
    const QRect menu = WaitForWindow(S("bmpMenu"));
    Click(QPoint(menu.x() + menu.width() / 2, menu.y() + 8 * 16 + 8));
    ASSERT_TRUE(WaitFor([] { return !WindowRect(S("bmpMenu")); }));

    const qint64 pid = m_program.processId();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(SetActiveWindow(i % 2 == 0 ? game.id() : racer.id()));
        // Past the tray program's debounce (300 ms), so every change is decided.
        WaitFor([] { return false; }, 400);
    }
    EXPECT_EQ(CurrentProfileName(Data()), S("Default"));
    ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);

    // The program works through its queue; the tray program asks again.
    WaitFor([] { return false; }, 3000);
    EXPECT_EQ(CurrentProfileName(Data()), S("Default")) << "the edit would have been lost";
    const QByteArray log = ReadFile(m_programLog);
    EXPECT_FALSE(log.contains("loading the chosen profile")) << log.toStdString();
    EXPECT_TRUE(DeviceProfile().isEmpty()) << "the mouse got " << DeviceProfile().toStdString();

    // Apply saves the edit into the profile the window showed; then the held
    // switch goes to the linked program in front.
    Click(MainControl(main, S("BUTTONPOS"), 5));
    ASSERT_TRUE(WaitFor([&] { return CurrentProfileName(Data()) == S("Racing"); }, 20000));
    const auto buttonTwo = [&](const QString& profile) {
        return CIniFile(*Data().profilePath(profile)).GetInt(S("ButtonAssigned0_2"), S("ButtonFunc"), -1);
    };
    EXPECT_NE(buttonTwo(S("Default")), buttonTwo(S("Racing")));
    EXPECT_EQ(buttonTwo(S("Arena")), buttonTwo(S("Racing")));
}

// Without /proc the tray program cannot tell which program is in front; it
// says so once in its log instead of never switching in silence.
TEST_F(FollowTheProgramInFront, WithoutProcTheTrayProgramSaysOnceThatItCannotFollow)
{
    platform::WindowBus::Post(kTray, platform::bus::kClose);
    ASSERT_TRUE(m_tray.waitForFinished(10000));
    ASSERT_TRUE(WaitFor([] { return !platform::WindowBus::Find(kTray); }));

    // A mount namespace of its own, where an empty /proc hides every process.
    m_tray.setProcessEnvironment(Env());
    m_tray.setProcessChannelMode(QProcess::SeparateChannels);
    m_tray.start(S("unshare"), {S("--mount"), S("--propagation"), S("private"), S("sh"), S("-c"),
                                S("mount -t tmpfs none /proc && exec \"$0\""), kBin + S("/trayicon")});
    ASSERT_TRUE(m_tray.waitForStarted());
    if (!WaitFor([] { return platform::WindowBus::Find(kTray); }, 10000))
        GTEST_SKIP() << "no mount namespace here: " << m_tray.readAllStandardError().toStdString();

    ProgramWindow game(m_game, Env());
    ProgramWindow other(m_other, Env());
    for (const std::uint32_t window : {game.id(), other.id(), game.id()}) {
        ASSERT_TRUE(SetActiveWindow(window));
        WaitFor([] { return false; }, 500);
    }
    platform::WindowBus::Post(kTray, platform::bus::kClose);
    ASSERT_TRUE(m_tray.waitForFinished(10000));
    const QString log = QString::fromUtf8(m_tray.readAllStandardError());
    EXPECT_EQ(log.count(S("/proc cannot be read")), 1) << log.toStdString();
    EXPECT_EQ(CurrentProfileName(Data()), S("Default"));
}

} // namespace
} // namespace q5::test
