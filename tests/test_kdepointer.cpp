// KDE Plasma's pointer settings: the line editor of its configuration files
// on a table of files, and the writer against a temporary configuration
// folder with the change signal seen on a private session bus.
#include "desktop/kdeconfigtext.h"
#include "desktop/kdepointerwriter.h"
#include "desktop/kwinpointerdevices.h"
#include "desktop/pointerwriterchoice.h"
#include "public/mousesettings.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>

using q5::platform::KdeConfigValue;
using q5::platform::KdePointerSettingsWriter;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// A session bus of the test's own, so no signal reaches the real desktop:
// started before anything in the process asks for the session bus, ended
// with the test (and with the test process, should it crash).
class PrivateSessionBus : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_kdepointer";
        static char* argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
        m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(S("dbus-daemon"), {S("--session"), S("--nofork"), S("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted()) << "dbus-daemon is installed by the scripts";
        for (QDeadlineTimer t(10000); !m_daemon.canReadLine() && !t.hasExpired();)
            m_daemon.waitForReadyRead(100);
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);
    }
    void TearDown() override
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    static inline QString address;

private:
    QProcess m_daemon;
    QCoreApplication* m_app = nullptr;
};
const auto* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

} // namespace

// Hears notifyChange on the private bus through a connection of its own.
class ChangeListener : public QObject
{
    Q_OBJECT

public:
    ChangeListener() : m_bus(QDBusConnection::connectToBus(PrivateSessionBus::address, S("listener")))
    {
        connected = m_bus.connect(QString(), S(KdePointerSettingsWriter::kNotifyPath),
                                  S(KdePointerSettingsWriter::kNotifyInterface),
                                  S(KdePointerSettingsWriter::kNotifySignal), this, SLOT(Heard(int, int)));
    }
    ~ChangeListener() override { QDBusConnection::disconnectFromBus(S("listener")); }

    // Waits for `count` signals at most a few seconds; the bus is local.
    bool WaitFor(std::size_t count)
    {
        for (QDeadlineTimer t(5000); heard.size() < count && !t.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return heard.size() >= count;
    }
    // Lets signals already on their way arrive.
    void Settle()
    {
        for (QDeadlineTimer t(300); !t.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    bool connected = false;
    std::vector<std::pair<int, int>> heard;

public slots:
    void Heard(int type, int arg) { heard.emplace_back(type, arg); }

private:
    QDBusConnection m_bus;
};

// KWin's input devices as its Wayland session shows them on the bus: the
// device list, and devices that say whether they are a pointer or a
// touchpad and take the speed and profile.
class StandInDevice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDevice")
    Q_PROPERTY(bool pointer MEMBER pointer CONSTANT)
    Q_PROPERTY(bool touchpad MEMBER touchpad CONSTANT)
    Q_PROPERTY(double pointerAcceleration MEMBER pointerAcceleration)
    Q_PROPERTY(bool pointerAccelerationProfileFlat MEMBER pointerAccelerationProfileFlat)

public:
    StandInDevice(bool pointer_, bool touchpad_) : pointer(pointer_), touchpad(touchpad_) {}
    bool pointer;
    bool touchpad;
    double pointerAcceleration = 0.25;
    bool pointerAccelerationProfileFlat = false;
};

class StandInDeviceManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDeviceManager")
    Q_PROPERTY(QStringList devicesSysNames MEMBER devicesSysNames CONSTANT)

public:
    QStringList devicesSysNames;
};

// The stand-in answers from a thread of its own, as KWin answers from its
// process: the writer waits for each answer.
class StandInKWin
{
public:
    StandInKWin() : m_bus(QDBusConnection::connectToBus(PrivateSessionBus::address, S("kwin")))
    {
        m_thread.start();
        m_manager.devicesSysNames = {S("event3"), S("event5"), S("event7")};
        m_devices[S("event3")] = std::make_unique<StandInDevice>(false, false); // a keyboard
        m_devices[S("event5")] = std::make_unique<StandInDevice>(true, false);  // the mouse
        m_devices[S("event7")] = std::make_unique<StandInDevice>(true, true);   // a touchpad
        m_manager.moveToThread(&m_thread);
        registered = m_bus.registerService(S(q5::platform::KWinPointerDevices::kService)) &&
                     m_bus.registerObject(S(q5::platform::KWinPointerDevices::kManagerPath), &m_manager,
                                          QDBusConnection::ExportAllProperties);
        for (auto& [name, device] : m_devices) {
            device->moveToThread(&m_thread);
            registered = registered &&
                         m_bus.registerObject(S(q5::platform::KWinPointerDevices::kManagerPath) + u'/' + name,
                                              device.get(), QDBusConnection::ExportAllProperties);
        }
    }
    ~StandInKWin()
    {
        QDBusConnection::disconnectFromBus(S("kwin"));
        m_thread.quit();
        m_thread.wait();
    }
    // Read once the writer has returned: every call was answered by then.
    const StandInDevice& Device(const char* name) { return *m_devices.at(S(name)); }

    bool registered = false;

private:
    QDBusConnection m_bus;
    QThread m_thread;
    StandInDeviceManager m_manager;
    std::map<QString, std::unique_ptr<StandInDevice>> m_devices;
};

namespace {

TEST(KdeConfigText, ChangesOnlyTheKeysItSets)
{
    const std::vector<KdeConfigValue> dbl{{S("KDE"), S("DoubleClickInterval"), S("550")}};
    const struct
    {
        const char* what;
        QByteArray before;
        std::vector<KdeConfigValue> values;
        QByteArray after;
        QStringList locked = {};
    } cases[] = {
        {"a new file", "", dbl, "[KDE]\nDoubleClickInterval=550\n"},
        {"the key replaced in place, spaces and all",
         "[General]\nfont=Noto Sans,10\n\n[KDE]\nSingleClick=false\nDoubleClickInterval = "
         "400\nwidgetStyle=Breeze\n",
         dbl,
         "[General]\nfont=Noto "
         "Sans,10\n\n[KDE]\nSingleClick=false\nDoubleClickInterval=550\nwidgetStyle=Breeze\n"},
        {"added to the group before its blank lines",
         "[KDE]\nSingleClick=false\n\n# the next group\n[WM]\nactiveBackground=49,54,59\n", dbl,
         "[KDE]\nSingleClick=false\nDoubleClickInterval=550\n\n# the next "
         "group\n[WM]\nactiveBackground=49,54,59\n"},
        {"a missing group at the end, a missing last line end kept apart",
         "[General]\nXftHintStyle=hintslight", dbl,
         "[General]\nXftHintStyle=hintslight\n\n[KDE]\nDoubleClickInterval=550\n"},
        {"nested groups and localised keys are other keys",
         "[Libinput][1133][49291][G502]\nPointerAcceleration=0.2\n[Mouse][Extra]\nX=1\n[Mouse]\ncursorTheme="
         "breeze\n"
         "XLbInptPointerAcceleration[de]=0.1\n",
         {{S("Mouse"), S("XLbInptPointerAcceleration"), S("0.5")}},
         "[Libinput][1133][49291][G502]\nPointerAcceleration=0.2\n[Mouse][Extra]\nX=1\n[Mouse]\ncursorTheme="
         "breeze\n"
         "XLbInptPointerAcceleration[de]=0.1\nXLbInptPointerAcceleration=0.5\n"},
        {"every block of a repeated group",
         "[KDE]\nDoubleClickInterval=1\n[X]\n[KDE]\nDoubleClickInterval=2\n", dbl,
         "[KDE]\nDoubleClickInterval=550\n[X]\n[KDE]\nDoubleClickInterval=550\n"},
        {"a CRLF file keeps its other lines", "[A]\r\nx=1\r\n[KDE]\r\nDoubleClickInterval=3\r\n", dbl,
         "[A]\r\nx=1\r\n[KDE]\r\nDoubleClickInterval=550\n"},
        {"an immutable key stays",
         "[KDE]\nDoubleClickInterval[$i]=400\n",
         dbl,
         "[KDE]\nDoubleClickInterval[$i]=400\n",
         {S("KDE/DoubleClickInterval")}},
        {"an immutable group stays",
         "[KDE][$i]\nSingleClick=true\n",
         dbl,
         "[KDE][$i]\nSingleClick=true\n",
         {S("KDE/DoubleClickInterval")}},
        {"an immutable file stays",
         "[$i]\n[General]\nx=1\n",
         dbl,
         "[$i]\n[General]\nx=1\n",
         {S("KDE/DoubleClickInterval")}},
    };
    for (const auto& c : cases) {
        const q5::platform::KdeConfigEdit edit = q5::platform::SetKdeConfigValues(c.before, c.values);
        EXPECT_EQ(edit.text, c.after) << c.what;
        EXPECT_EQ(edit.locked, c.locked) << c.what;
    }
}

TEST(KdePointerChoice, PlasmaSessionsAreToldByTheirDesktopName)
{
    using q5::platform::PointerDesktop;
    const std::pair<const char*, PointerDesktop> cases[] = {
        {"KDE", PointerDesktop::Kde},      {"ubuntu:KDE", PointerDesktop::Kde}, {"kde", PointerDesktop::Kde},
        {"GNOME", PointerDesktop::Gnome},  {"XFCE", PointerDesktop::Gnome},     {"", PointerDesktop::Gnome},
        {"KDEish", PointerDesktop::Gnome},
    };
    for (const auto& [desktop, expected] : cases)
        EXPECT_EQ(q5::platform::PointerDesktopOf(S(desktop)), expected) << desktop;
}

class KdePointerWriterTest : public ::testing::Test
{
protected:
    QString File(const char* name) const { return m_home.path() + u'/' + S(name); }
    QByteArray Read(const char* name) const { return q5::test::ReadFile(File(name)); }

    QTemporaryDir m_home;
    ChangeListener m_listener;
};

TEST_F(KdePointerWriterTest, AppliesTheGroupAndTellsKdePrograms)
{
    ASSERT_TRUE(m_listener.connected);
    q5::test::WriteFile(File("kdeglobals"),
                        "[General]\nColorScheme=BreezeDark\n\n[KDE]\nSingleClick=false\n");
    q5::test::WriteFile(File("kcminputrc"), "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorTheme=breeze_cursors\n"
                                            "XLbInptPointerAcceleration=0\n\n[Libinput][1][2][Mouse]\n"
                                            "PointerAcceleration=0.3\n");
    q5::SettingsRecord r = q5::test::FullRecord();
    r.Profile = 2;
    r.groups[2].DoubleClickSpeed = 6;
    r.groups[2].MouseSensitivity = 8;
    r.groups[2].AccelerationEnabled = 0;
    r.groups[2].WheelScrollLines = 7;
    r.groups[2].UniversalScrollEnabled = 0;
    KdePointerSettingsWriter writer(m_home.path());
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
    EXPECT_TRUE(writer.lastWriteComplete());

    EXPECT_EQ(Read("kdeglobals"), "[General]\nColorScheme=BreezeDark\n\n[KDE]\nSingleClick=false\n"
                                  "DoubleClickInterval=550\nWheelScrollLines=7\n");
    EXPECT_EQ(Read("kcminputrc"), "[Keyboard]\nNumLock=0\n\n[Mouse]\ncursorTheme=breeze_cursors\n"
                                  "XLbInptPointerAcceleration=0.6\nXLbInptAccelProfileFlat=true\n"
                                  "X11LibInputXAccelProfileFlat=true\n\n[Libinput][1][2][Mouse]\n"
                                  "PointerAcceleration=0.3\n");
    ASSERT_TRUE(m_listener.WaitFor(1));
    EXPECT_EQ(m_listener.heard.front(), std::make_pair(3, 0)) << "SettingsChanged, mouse";

    // Acceleration on, a wheel of one screen per notch: the wheel lines stay.
    r.groups[2].AccelerationEnabled = 1;
    r.groups[2].MouseSensitivity = 1;
    r.groups[2].UniversalScrollEnabled = 1;
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
    EXPECT_TRUE(Read("kcminputrc")
                    .contains("XLbInptPointerAcceleration=-0.8\nXLbInptAccelProfileFlat=false\n"
                              "X11LibInputXAccelProfileFlat=false\n"));
    EXPECT_TRUE(Read("kdeglobals").contains("WheelScrollLines=7\n"));
}

// As for GNOME: a profile that never set speed, acceleration or wheel leaves
// the user's own.
TEST_F(KdePointerWriterTest, AFactoryProfileWritesOnlyTheDoubleClickTime)
{
    q5::SettingsRecord r = q5::test::FullRecord();
    q5::ResetGroup(r, q5::CurrentGroupIndex(r));
    KdePointerSettingsWriter writer(m_home.path() + S("/new/config"));
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
    EXPECT_EQ(q5::test::ReadFile(m_home.path() + S("/new/config/kdeglobals")),
              "[KDE]\nDoubleClickInterval=550\n");
    EXPECT_FALSE(QFile::exists(m_home.path() + S("/new/config/kcminputrc")));
    EXPECT_TRUE(m_listener.WaitFor(1));
}

TEST_F(KdePointerWriterTest, ImmediateDoubleClickTimeReachesKdeAndTheProgram)
{
    int own = 0;
    KdePointerSettingsWriter writer(m_home.path(), [&own](int ms) { own = ms; });
    writer.SetDoubleClickTime(q5::ImmediateDoubleClickTime(6));
    EXPECT_EQ(own, 480);
    EXPECT_EQ(Read("kdeglobals"), "[KDE]\nDoubleClickInterval=480\n");
    ASSERT_TRUE(m_listener.WaitFor(1));
    EXPECT_EQ(m_listener.heard.front(), std::make_pair(3, 0));
}

TEST_F(KdePointerWriterTest, AFolderThatCannotBeWrittenIsReportedAndNothingIsSaid)
{
    q5::test::WriteFile(File("kdeglobals"), "[KDE]\nDoubleClickInterval=400\n");
    q5::test::WriteFile(File("occupied"), "a file where a folder should be");
    const q5::SettingsRecord r = q5::test::FullRecord();

    q5::test::ReadOnlyFolder readOnly(m_home.path());
    if (readOnly.active()) {
        int own = 0;
        KdePointerSettingsWriter writer(m_home.path(), [&own](int ms) { own = ms; });
        EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), -1);
        writer.SetDoubleClickTime(700);
        EXPECT_EQ(own, 700) << "the program's own interval follows anyway";
        EXPECT_EQ(Read("kdeglobals"), "[KDE]\nDoubleClickInterval=400\n");
    }
    KdePointerSettingsWriter underAFile(File("occupied") + S("/config"));
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, underAFile), -1);
    m_listener.Settle();
    EXPECT_TRUE(m_listener.heard.empty()) << "nothing changed, nothing to re-read";
    if (!readOnly.active())
        GTEST_SKIP() << "no read-only mount here; the folder under a file was tested";
}

TEST_F(KdePointerWriterTest, AFileThatCannotBeReplacedLeavesItsValuesAndSaysSo)
{
    // A folder where kdeglobals should be: the double-click time cannot go
    // there, the pointer speed still reaches kcminputrc.
    ASSERT_TRUE(QDir().mkpath(File("kdeglobals")));
    q5::SettingsRecord r = q5::test::FullRecord();
    r.groups[q5::CurrentGroupIndex(r)].MouseSensitivity = 5;
    r.groups[q5::CurrentGroupIndex(r)].AccelerationEnabled = 1;
    KdePointerSettingsWriter writer(m_home.path());
    q5::WriteWindowsMouseSettings(r, writer);
    EXPECT_FALSE(writer.lastWriteComplete());
    EXPECT_TRUE(Read("kcminputrc").contains("XLbInptPointerAcceleration=0\n"));
    EXPECT_TRUE(QFileInfo(File("kdeglobals")).isDir());
}

// Plasma's Wayland session: KWin's mice take the speed and the profile, its
// touchpads and keyboards are left alone; without KWin the files are all.
TEST_F(KdePointerWriterTest, KWinsMiceTakeTheSpeedAndProfile)
{
    q5::SettingsRecord r = q5::test::FullRecord();
    q5::SettingsGroup& group = r.groups[q5::CurrentGroupIndex(r)];
    group.MouseSensitivity = 8;
    group.AccelerationEnabled = 0;
    {
        KdePointerSettingsWriter writer(m_home.path());
        EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1) << "no KWin on the bus: the files only";
        EXPECT_FALSE(q5::platform::KWinPointerDevices::Apply(0.1, true).has_value());
    }
    StandInKWin kwin;
    ASSERT_TRUE(kwin.registered);
    KdePointerSettingsWriter writer(m_home.path());
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
    EXPECT_DOUBLE_EQ(kwin.Device("event5").pointerAcceleration, 0.6);
    EXPECT_TRUE(kwin.Device("event5").pointerAccelerationProfileFlat);
    for (const char* other : {"event3", "event7"}) {
        EXPECT_DOUBLE_EQ(kwin.Device(other).pointerAcceleration, 0.25) << other;
        EXPECT_FALSE(kwin.Device(other).pointerAccelerationProfileFlat) << other;
    }
    EXPECT_TRUE(Read("kcminputrc").contains("XLbInptPointerAcceleration=0.6\n")) << "the files as well";

    // A factory profile leaves KWin's values as the user set them.
    q5::ResetGroup(r, q5::CurrentGroupIndex(r));
    EXPECT_EQ(q5::WriteWindowsMouseSettings(r, writer), 1);
    EXPECT_DOUBLE_EQ(kwin.Device("event5").pointerAcceleration, 0.6);
}

} // namespace

#include "test_kdepointer.moc"
