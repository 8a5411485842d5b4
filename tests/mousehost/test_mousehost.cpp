// The real device host as a process, on a machine without mice: the bus
// contract, what device-state.ini says, hotplug of event nodes, and the way
// it stops. Grabbing real nodes and the virtual devices are proven on a real
// kernel (tests/kernel).
#include "mousehost/q5ctlrun.h"
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "public/devicestate.h"
#include "public/hostsettings.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kHost = platform::bus::DeviceHostTitle();

class MouseHostTest : public ::testing::Test
{
protected:
    MouseHostTest()
    {
        test::EnsureApplication();
        test::WriteFile(m_data.file(S("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Default\n[CURRENT_PROFILE]\n1=Default\n");
        NullPointerSettingsWriter w;
        SettingsRecord r = test::FullRecord();
        EXPECT_EQ(SaveProfile(r, S("Default"), DataFolder(m_data.root()), w), ProfileSaveResult::Saved);
    }

    ~MouseHostTest() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
    }

    void StartHost()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(S(Q5_BIN_DIR "/q5-mousehost"),
                     {S("--data"), m_data.root(), S("--input"), m_input.path(), S("--record-output"),
                      m_output.filePath(S("events.txt"))});
        ASSERT_TRUE(m_host.waitForStarted());
        ASSERT_TRUE(test::WaitFor([] { return platform::WindowBus::Find(kHost); }))
            << "the host publishes its title";
    }

    int PlugState() { return IsMousePlugged(DataFolder(m_data.root())); }
    HostReport Report() { return ReadHostReport(m_data.file(devicestate::FileName())); }

    // q5ctl against the same data folder and bus; its output, both streams.
    QString Q5ctl(const QStringList& args, int* exitCode = nullptr)
    {
        return test::RunQ5ctl(m_runtime.path(), m_data.root(), args, exitCode);
    }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    QTemporaryDir m_input;
    QTemporaryDir m_output;
    QProcess m_host;
};

} // namespace

TEST_F(MouseHostTest, AnswersEveryRequestAndSaysWhyNothingWasApplied)
{
    test::MessageRecorder loading;
    platform::BusEndpoint endpoint(platform::bus::LoadingTitle(), &loading);
    ASSERT_TRUE(endpoint.isPublished());
    StartHost();
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 0; })) << "no mouse, so none plugged in";

    ASSERT_TRUE(platform::WindowBus::Post(kHost, platform::bus::kApplyRequest, 0, 0));
    ASSERT_TRUE(test::WaitFor([&] { return !loading.received.empty(); }));
    EXPECT_EQ(loading.received[0].message, platform::bus::kDeviceDone);

    const HostReport report = Report();
    EXPECT_EQ(report.kind, S("mousehost"));
    EXPECT_FALSE(report.applied);
    EXPECT_TRUE(report.reason.startsWith(S("no mouse found in "))) << report.reason.toStdString();
    EXPECT_EQ(report.notApplied.size(), 3)
        << "polling rate, LED and lift-off distance are said not to be done";
    const CIniFile state(m_data.file(devicestate::FileName()));
    EXPECT_EQ(state.GetString(devicestate::kDevice, S("Profile")), S("Default"));

    int rc = -1;
    const QString status = Q5ctl({S("device"), S("status")}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(status.contains(S("Nothing applied: no mouse found"))) << status.toStdString();
    EXPECT_TRUE(status.contains(S("Not applied: PollingRate"))) << status.toStdString();
}

TEST_F(MouseHostTest, ADamagedProfileIsTakenAsDefaultsAndSaidSo)
{
    test::WriteFile(m_data.file(S("Profiles/Default.ini")),
                    "[PROFILE_SETTING]\nProfile=77\nPollingRate=3\n[BUTTON_SETTING]\nnonsense\n");
    test::MessageRecorder loading;
    platform::BusEndpoint endpoint(platform::bus::LoadingTitle(), &loading);
    StartHost();
    ASSERT_TRUE(platform::WindowBus::Post(kHost, platform::bus::kApplyRequest, 0, 0));
    ASSERT_TRUE(test::WaitFor([&] { return !loading.received.empty(); }));
    const HostReport report = Report();
    ASSERT_FALSE(report.problems.isEmpty());
    EXPECT_TRUE(report.problems.join(u'\n').contains(S("defaults used")))
        << report.problems.join(u'\n').toStdString();
    EXPECT_EQ(CIniFile(m_data.file(devicestate::FileName())).GetInt(devicestate::kDevice, S("Group"), 0), 1)
        << "a group out of range reads as the first";
}

TEST_F(MouseHostTest, NodesThatComeAndGoAreSeenAtOnceAndOnesItCannotReadAreNamedWithTheError)
{
    StartHost();
    ASSERT_TRUE(test::WaitFor([&] { return Report().kind == S("mousehost"); }));
    EXPECT_TRUE(Report().mice.isEmpty());

    // Not a device: opening it works, asking what it is does not.
    test::WriteFile(m_input.filePath(S("event7")), "not a device");
    ASSERT_TRUE(test::WaitFor([&] { return Report().mice.size() == 1; })) << "noticed without polling";
    const SeenMouse seen = Report().mice.front();
    EXPECT_EQ(seen.node, m_input.filePath(S("event7")));
    EXPECT_FALSE(seen.taken);
    EXPECT_TRUE(seen.why.startsWith(S("cannot be opened: "))) << seen.why.toStdString();
    const QString list = Q5ctl({S("device"), S("list")});
    EXPECT_TRUE(list.contains(S("not taken\tcannot be opened"))) << list.toStdString();

    ASSERT_TRUE(QFile::remove(m_input.filePath(S("event7"))));
    EXPECT_TRUE(test::WaitFor([&] { return Report().mice.isEmpty(); }));
    EXPECT_EQ(PlugState(), 0);
}

TEST_F(MouseHostTest, StoppingLeavesThePlugStateUnknownNotUnplugged)
{
    StartHost();
    ASSERT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));
    ::kill(static_cast<pid_t>(m_host.processId()), SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(10000));
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(PlugState(), -1) << "reads like a missing key: the program starts";
    EXPECT_TRUE(MouseConnected(PlugState()));
    EXPECT_FALSE(platform::WindowBus::Find(kHost));
}

TEST_F(MouseHostTest, TheMouseChoiceIsStoredAndTheRunningHostLooksAgain)
{
    int rc = -1;
    QString out = Q5ctl({S("device"), S("list")}, &rc);
    EXPECT_EQ(rc, 1) << "no host has reported yet";
    EXPECT_TRUE(out.contains(S("is q5-mousehost running?"))) << out.toStdString();

    out = Q5ctl({S("device"), S("use"), S("Desk Mouse")}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains(S("No device host is running"))) << out.toStdString();
    EXPECT_EQ(HostSettings(DataFolder(m_data.root())).Use(), S("Desk Mouse"));

    StartHost();
    ASSERT_TRUE(test::WaitFor([&] { return Report().kind == S("mousehost"); }));
    out = Q5ctl({S("device"), S("use"), S("auto")}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(out.contains(S("No device host is running"))) << out.toStdString();
    EXPECT_EQ(HostSettings(DataFolder(m_data.root())).Use(), S("auto"));
    out = Q5ctl({S("device"), S("dpi"), S("800"), S("1234:5678")}, &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_EQ(HostSettings(DataFolder(m_data.root())).Mouse(S("1234:5678")).dpi, 800);
    out = Q5ctl({S("device"), S("learn"), S("4")}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(out.contains(S("no mouse is taken"))) << out.toStdString();
}
