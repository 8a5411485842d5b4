// The real device host's device side on recorded devices: umockdev answers
// libevdev's questions about each node from the recordings in
// tests/mousehost/umockdev and plays the mouse's recorded events, so which
// nodes are taken, the grab, the way events come out of the engine and
// hotplug are proven without a mouse. umockdev answers every grab with
// success, so a second grabber and uinput itself are proven on a real kernel
// (tests/kernel).
#include "mousehost/q5ctlrun.h"
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "public/devicestate.h"
#include "public/functioncode.h"
#include "public/hostsettings.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GIO names a struct member after Qt's `signals` keyword.
#pragma push_macro("signals")
#undef signals
#include <umockdev.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <csignal>
#include <optional>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kHost = platform::bus::DeviceHostTitle();
const QString kFixtures = S(Q5_UMOCKDEV_FIXTURES);

// A recorded device: its description, ioctl answers and event node.
struct Recorded
{
    const char* file;
    const char* node;
    const char* name;
    const char* syspath; // the input device, parent of the event node
};

const Recorded kGamingMouse{
    "gaming-mouse", "/dev/input/event10", "Q5 Gaming Mouse",
    "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:5135:0005.000A/input/input10"};
const Recorded kTouchpad{"touchpad", "/dev/input/event11", "Desk Touchpad",
                         "/sys/devices/platform/i8042/serio1/input/input11"};
const Recorded kKeyboard{"keyboard", "/dev/input/event12", "Desk Keyboard with Pointer", nullptr};
const Recorded kPlainMouse{"plain-mouse", "/dev/input/event13", "Desk Optical Mouse", nullptr};
const Recorded kOwnDevice{"own-virtual-mouse", "/dev/input/event14", "Q5 Gaming Mouse virtual mouse",
                          nullptr};

QString Fixture(const Recorded& d, const char* suffix)
{
    return kFixtures + u'/' + S(d.file) + S(suffix);
}

// EVIOCGRAB as the preload logs it when umockdev answers it.
const QString kGrabAnswered = S("request 40044590: emulated, result 0");

class MouseHostUmockdevTest : public ::testing::Test
{
protected:
    MouseHostUmockdevTest()
    {
        test::EnsureApplication();
        test::WriteFile(m_data.file(S("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Default\n[CURRENT_PROFILE]\n1=Default\n");
        SaveDefault(FactoryProfile());
    }

    ~MouseHostUmockdevTest() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_host.processId()), SIGTERM);
            if (!m_host.waitForFinished(10000)) {
                m_host.kill();
                m_host.waitForFinished();
            }
        }
        if (m_testbed)
            g_object_unref(m_testbed);
    }

    static SettingsRecord FactoryProfile()
    {
        SettingsRecord raw{};
        InitSettings(raw);
        SettingsRecord valid{};
        CheckSettings(valid, raw);
        return valid;
    }

    void SaveDefault(const SettingsRecord& r)
    {
        NullPointerSettingsWriter w;
        ASSERT_EQ(SaveProfile(r, S("Default"), DataFolder(m_data.root()), w), ProfileSaveResult::Saved);
    }

    QProcessEnvironment HostEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
        // The reason each node is left alone, and the preload's word that
        // the grab reached the node.
        env.insert(S("QT_LOGGING_RULES"), S("q5.mousehost.debug=true"));
        env.insert(S("UMOCKDEV_DEBUG"), S("ioctl"));
        return env;
    }

    QStringList HostArguments()
    {
        return {S(Q5_BIN_DIR "/q5-mousehost"), S("--data"), m_data.root(), S("--input"), S("/dev/input"),
                S("--record-output"),          RecordPath()};
    }

    // The host under umockdev-run with `devices`; the gaming mouse, when
    // among them, plays its recorded events.
    void StartUnderUmockdevRun(const QList<Recorded>& devices)
    {
        QStringList args;
        for (const Recorded& d : devices) {
            args << S("--device") << Fixture(d, ".umockdev") << S("--ioctl")
                 << S(d.node) + u'=' + Fixture(d, ".ioctl");
            if (QFile::exists(Fixture(d, ".evemu")))
                args << S("--evemu-events") << S(d.node) + u'=' + Fixture(d, ".evemu");
        }
        args << S("--") << HostArguments();
        Launch(S("umockdev-run"), args, HostEnvironment());
    }

    // A testbed owned by the test, so devices can come and go while the host
    // runs under its preload library.
    void MakeTestbed()
    {
        m_testbed = umockdev_testbed_new();
        ASSERT_NE(m_testbed, nullptr);
    }

    void StartUnderTestbed()
    {
        QProcessEnvironment env = HostEnvironment();
        gchar* root = umockdev_testbed_get_root_dir(m_testbed);
        env.insert(S("UMOCKDEV_DIR"), QString::fromUtf8(root));
        g_free(root);
        env.insert(S("LD_PRELOAD"), S("libumockdev-preload.so.0"));
        const QStringList args = HostArguments();
        Launch(args.front(), args.mid(1), env);
    }

    // The mouse plays `events` (its own recording unless given) once it is
    // there.
    void Plug(const Recorded& d, QString events = {})
    {
        if (events.isEmpty() && QFile::exists(Fixture(d, ".evemu")))
            events = Fixture(d, ".evemu");
        GError* error = nullptr;
        // The answers first: the host opens the node as soon as it appears.
        ASSERT_TRUE(
            umockdev_testbed_load_ioctl(m_testbed, d.node, Fixture(d, ".ioctl").toUtf8().constData(), &error))
            << (error ? error->message : "");
        ASSERT_TRUE(
            umockdev_testbed_add_from_file(m_testbed, Fixture(d, ".umockdev").toUtf8().constData(), &error))
            << (error ? error->message : "");
        if (!events.isEmpty()) {
            ASSERT_TRUE(
                umockdev_testbed_load_evemu_events(m_testbed, d.node, events.toUtf8().constData(), &error))
                << (error ? error->message : "");
        }
    }

    // umockdev keeps a removed node's name for good, so the mouse comes back
    // as event`number` beside input`number`.
    void PlugAgainAs(const Recorded& d, int number)
    {
        const QByteArray node = QStringLiteral("/dev/input/event%1").arg(number).toUtf8();
        QString text = QString::fromUtf8(test::ReadFile(Fixture(d, ".umockdev")));
        text.replace(QFileInfo(S(d.node)).fileName(), QStringLiteral("event%1").arg(number));
        text.replace(QFileInfo(S(d.syspath)).fileName(), QStringLiteral("input%1").arg(number));
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_load_ioctl(m_testbed, node.constData(),
                                                Fixture(d, ".ioctl").toUtf8().constData(), &error))
            << (error ? error->message : "");
        ASSERT_TRUE(umockdev_testbed_add_from_string(m_testbed, text.toUtf8().constData(), &error))
            << (error ? error->message : "");
    }

    void Unplug(const Recorded& d)
    {
        const QString input = S(d.syspath);
        const QString event = input + u'/' + QFileInfo(S(d.node)).fileName();
        umockdev_testbed_remove_device(m_testbed, event.toUtf8().constData());
        umockdev_testbed_remove_device(m_testbed, input.toUtf8().constData());
    }

    void Launch(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.start(program, args);
        ASSERT_TRUE(m_host.waitForStarted());
        ASSERT_TRUE(test::WaitFor([] { return platform::WindowBus::Find(kHost); }))
            << "the host publishes its title\n"
            << Log().toStdString();
    }

    QString RecordPath() const { return m_output.filePath(S("events.txt")); }
    // Empty until the host has written its first event.
    QString RecordText() const
    {
        QFile f(RecordPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int PlugState() { return IsMousePlugged(DataFolder(m_data.root())); }
    HostReport Report() { return ReadHostReport(m_data.file(devicestate::FileName())); }

    // What the host and umockdev have said so far.
    QString Log()
    {
        m_host.waitForReadyRead(0);
        m_log += QString::fromUtf8(m_host.readAll());
        return m_log;
    }

    std::optional<SeenMouse> Seen(const char* node)
    {
        for (const SeenMouse& m : Report().mice)
            if (m.node == S(node))
                return m;
        return std::nullopt;
    }
    std::optional<SeenMouse> Seen(const Recorded& d) { return Seen(d.node); }

    bool Taken(const Recorded& d)
    {
        const std::optional<SeenMouse> m = Seen(d);
        return m && m->taken;
    }

    QString Q5ctl(const QStringList& args, int* exitCode = nullptr)
    {
        return test::RunQ5ctl(m_runtime.path(), m_data.root(), args, exitCode);
    }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    QTemporaryDir m_output;
    QProcess m_host;
    QString m_log;
    UMockdevTestbed* m_testbed = nullptr;
};

} // namespace

TEST_F(MouseHostUmockdevTest, TakesTheGamingMouseAndLeavesEveryOtherKindOfNodeAlone)
{
    StartUnderUmockdevRun({kGamingMouse, kTouchpad, kKeyboard, kPlainMouse, kOwnDevice});
    ASSERT_TRUE(test::WaitFor([&] { return Taken(kGamingMouse) && Seen(kPlainMouse); }))
        << Log().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 1; }));

    const HostReport report = Report();
    ASSERT_EQ(report.mice.size(), 2) << "only mice are listed";
    const SeenMouse gaming = *Seen(kGamingMouse);
    EXPECT_EQ(gaming.name, S(kGamingMouse.name));
    EXPECT_EQ(gaming.id, S("5135:0005"));
    EXPECT_EQ(gaming.why, S("a mouse with side buttons"));
    const SeenMouse plain = *Seen(kPlainMouse);
    EXPECT_FALSE(plain.taken);
    EXPECT_TRUE(plain.why.startsWith(S("no side buttons"))) << plain.why.toStdString();
    const CIniFile state(m_data.file(devicestate::FileName()));
    int gamingIndex = 0;
    while (report.mice[gamingIndex].node != S(kGamingMouse.node))
        ++gamingIndex;
    EXPECT_EQ(state.GetInt(devicestate::MouseSection(gamingIndex), devicestate::kTaken, 0), 1);

    const QString list = Q5ctl({S("device"), S("list")});
    EXPECT_TRUE(
        list.contains(S("Q5 Gaming Mouse\t5135:0005\ttaken\ta mouse with side buttons\t/dev/input/event10")))
        << list.toStdString();
    EXPECT_TRUE(list.contains(S("Desk Optical Mouse\t0f02:0202\tnot taken\tno side buttons")))
        << list.toStdString();

    // The nodes that are no mice are never listed; the log says why.
    const struct
    {
        const Recorded* device;
        const char* why;
    } leftAlone[] = {
        {&kTouchpad, "a touchpad or tablet"},
        {&kKeyboard, "a keyboard"},
        {&kOwnDevice, "the host's own virtual device"},
    };
    for (const auto& c : leftAlone) {
        SCOPED_TRACE(c.device->file);
        EXPECT_FALSE(Seen(*c.device));
        const QString line = S(c.device->node) + u' ' + S(c.device->name) + S(" left alone: ") + S(c.why);
        EXPECT_TRUE(test::WaitFor([&] { return Log().contains(line); })) << Log().toStdString();
        EXPECT_FALSE(list.contains(S(c.device->name) + u'\t'));
    }
    ASSERT_TRUE(test::WaitFor([&] { return Log().contains(kGrabAnswered); })) << Log().toStdString();
    EXPECT_EQ(Log().count(kGrabAnswered), 1) << "the gaming mouse, and only it, was grabbed";
}

TEST_F(MouseHostUmockdevTest, NoMouseWithSideButtonsMeansNoneIsPluggedIn)
{
    StartUnderUmockdevRun({kTouchpad, kKeyboard, kPlainMouse, kOwnDevice});
    ASSERT_TRUE(test::WaitFor([&] { return Seen(kPlainMouse).has_value(); })) << Log().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));
    EXPECT_FALSE(Taken(kPlainMouse));
    EXPECT_FALSE(Log().contains(kGrabAnswered)) << "nothing grabbed";
}

TEST_F(MouseHostUmockdevTest, TheMouseTheUserChoseIsTakenInsteadOfTheOneWithSideButtons)
{
    HostSettings(DataFolder(m_data.root())).SetUse(S(kPlainMouse.name));
    StartUnderUmockdevRun({kGamingMouse, kPlainMouse});
    ASSERT_TRUE(test::WaitFor([&] { return Taken(kPlainMouse); })) << Log().toStdString();
    EXPECT_EQ(Seen(kPlainMouse)->why, S("chosen by the user"));
    ASSERT_TRUE(Seen(kGamingMouse));
    EXPECT_FALSE(Seen(kGamingMouse)->taken);
    EXPECT_EQ(Seen(kGamingMouse)->why, S("another mouse is chosen"));
}

TEST_F(MouseHostUmockdevTest, RecordedEventsComeOutThroughTheEngine)
{
    const struct
    {
        const char* title;
        bool remapped;
        QStringList expected;
    } cases[] = {
        {"factory function",
         false,
         {S("mouse EV_KEY BTN_SIDE 1"), S("mouse EV_KEY BTN_SIDE 0"), S("mouse EV_REL REL_X 3"),
          S("mouse EV_REL REL_Y -2"), S("mouse EV_REL REL_WHEEL 1")}},
        {"button 4 types A",
         true,
         {S("keyboard EV_KEY KEY_A 1"), S("keyboard EV_KEY KEY_A 0"), S("mouse EV_REL REL_X 3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.remapped) {
            SettingsRecord r = FactoryProfile();
            ButtonAssignment& b = r.groups[CurrentGroupIndex(r)].buttons[3];
            b.ButtonFunc = FUNC_SINGLE_KEY;
            b.ButtonID = 0x04; // the HID usage of A
            SaveDefault(r);
        }
        StartUnderUmockdevRun({kGamingMouse});
        ASSERT_TRUE(test::WaitFor([&] { return RecordText().contains(c.expected.back()); }))
            << RecordText().toStdString() << Log().toStdString();
        const QString out = RecordText();
        qsizetype at = 0;
        for (const QString& line : c.expected) {
            const qsizetype next = out.indexOf(line, at);
            EXPECT_GE(next, at) << line.toStdString() << " in order in\n" << out.toStdString();
            at = std::max(at, next);
        }
        if (c.remapped) {
            EXPECT_FALSE(out.contains(S("BTN_SIDE"))) << "the button itself never reaches the desktop";
        }
        ::kill(static_cast<pid_t>(m_host.processId()), SIGTERM);
        ASSERT_TRUE(m_host.waitForFinished(10000));
        QFile::remove(RecordPath());
        m_log.clear();
    }
}

TEST_F(MouseHostUmockdevTest, AMousePluggedInAndOutIsTakenAndDroppedAndThePlugStateFollows)
{
    // The preload shows the testbed's /dev/input only while it exists, so
    // the machine has a touchpad from the start.
    MakeTestbed();
    Plug(kTouchpad);
    StartUnderTestbed();
    ASSERT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));

    Plug(kGamingMouse);
    ASSERT_TRUE(test::WaitFor([&] { return Taken(kGamingMouse); })) << Log().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 1; }));
    EXPECT_TRUE(test::WaitFor([&] { return RecordText().contains(S("mouse EV_KEY BTN_SIDE 1")); }))
        << RecordText().toStdString();

    Unplug(kGamingMouse);
    EXPECT_TRUE(test::WaitFor([&] { return !Seen(kGamingMouse); })) << Log().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));

    // Plugged in again, it comes back on the next free node, as with the kernel.
    PlugAgainAs(kGamingMouse, 15);
    EXPECT_TRUE(test::WaitFor([&] {
        const std::optional<SeenMouse> m = Seen("/dev/input/event15");
        return m && m->taken && PlugState() == 1;
    })) << Log().toStdString();
}

TEST_F(MouseHostUmockdevTest, AButtonHeldWhenTheMouseIsUnpluggedIsLetGo)
{
    // The kernel sends no release for a mouse that is gone; the desktop must
    // not keep a button held down.
    const QString pressOnly = m_output.filePath(S("press-only.evemu"));
    test::WriteFile(pressOnly, "# device /dev/input/event10\n"
                               "E: 0.000000 0001 0113 0001\t# EV_KEY / BTN_SIDE 1\n"
                               "E: 0.000000 0000 0000 0000\t# SYN_REPORT\n");
    MakeTestbed();
    Plug(kTouchpad);
    StartUnderTestbed();
    ASSERT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));
    Plug(kGamingMouse, pressOnly);
    ASSERT_TRUE(test::WaitFor([&] { return RecordText().contains(S("mouse EV_KEY BTN_SIDE 1")); }))
        << RecordText().toStdString() << Log().toStdString();
    EXPECT_FALSE(RecordText().contains(S("mouse EV_KEY BTN_SIDE 0")));

    Unplug(kGamingMouse);
    EXPECT_TRUE(test::WaitFor([&] { return RecordText().contains(S("mouse EV_KEY BTN_SIDE 0")); }))
        << RecordText().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));
}
