#include "devicehost/devicehost.h"
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "public/inifile.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

using namespace q5;
using platform::WindowMessageEvent;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kHost = platform::bus::DeviceHostTitle();

class DeviceHostTest : public ::testing::Test
{
protected:
    DeviceHostTest()
    {
        test::EnsureApplication();
        test::WriteFile(m_data.file(S("profile_manage.ini")),
                        "[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Default\n[CURRENT_PROFILE]\n1=Default\n");
    }

    ~DeviceHostTest() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
    }

    void StartHost(const QStringList& extra)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_host.start(S(Q5_BIN_DIR "/devicehost"), QStringList{S("--data"), m_data.root()} + extra);
        ASSERT_TRUE(m_host.waitForStarted());
        ASSERT_TRUE(test::WaitFor([] { return platform::WindowBus::Find(kHost); }))
            << "the host publishes its title";
    }

    int PlugState()
    {
        return CIniFile(m_data.file(S("profile_manage.ini"))).GetInt(S("MOUSE_PLUG_IN"), S("1"), -1);
    }

    test::ScopedRuntimeDir m_runtime;
    test::TempDataFolder m_data;
    QProcess m_host;
};

} // namespace

TEST_F(DeviceHostTest, AnswersAnApplyWithTheProfileItProgrammed)
{
    SettingsRecord r = test::FullRecord();
    r.Profile = 2;
    r.groups[2].buttons[4].ButtonFunc = FUNC_RUN_PROGRAM;
    NullPointerSettingsWriter w;
    ASSERT_EQ(SaveProfile(r, S("Default"), DataFolder(m_data.root()), w), ProfileSaveResult::Saved);

    test::MessageRecorder loading;
    platform::BusEndpoint endpoint(platform::bus::LoadingTitle(), &loading);
    ASSERT_TRUE(endpoint.isPublished());
    StartHost({S("--answer-delay"), S("0")});
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 1; }));

    ASSERT_TRUE(platform::WindowBus::Post(kHost, platform::bus::kApplyRequest, 0, 0));
    ASSERT_TRUE(test::WaitFor([&] { return !loading.received.empty(); }));
    EXPECT_EQ(loading.received[0].message, platform::bus::kDeviceDone);

    SettingsRecord v{};
    CheckSettings(v, r);
    const QByteArray state = test::ReadFile(m_data.file(S("device-state.ini")));
    EXPECT_EQ(state, DeviceHost::DeviceStateText(v, S("Default")));
    CIniFile ini(m_data.file(S("device-state.ini")));
    EXPECT_EQ(ini.GetInt(S("Device"), S("Group"), 0), 3);
    EXPECT_EQ(ini.GetInt(S("Button5"), S("Function"), 0), FUNC_RUN_PROGRAM);
    EXPECT_EQ(ini.GetString(S("Button5"), S("Program")), S("/opt/games/tool 2/run-4.sh"));
    EXPECT_EQ(ini.GetInt(S("Button1"), S("Function"), 0), r.groups[2].buttons[0].ButtonFunc);

    // The acknowledgement is taken without an answer.
    ASSERT_TRUE(platform::WindowBus::Post(kHost, platform::bus::kDeviceDone, platform::bus::kAcknowledge, 0));
    m_host.terminate();
    ASSERT_TRUE(m_host.waitForFinished(10000));
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 0);
    EXPECT_EQ(loading.received.size(), 1u);
    EXPECT_EQ(PlugState(), -1) << "a stopped host leaves the plug state unknown";
    EXPECT_TRUE(
        CIniFile(m_data.file(S("profile_manage.ini"))).GetString(S("MOUSE_PLUG_IN"), S("1")).isEmpty());
    EXPECT_TRUE(MouseConnected(IsMousePlugged(DataFolder(m_data.root()))));
    EXPECT_FALSE(platform::WindowBus::Find(kHost));
}

TEST_F(DeviceHostTest, NeverAnswerMeansNoAnswer)
{
    test::MessageRecorder loading;
    platform::BusEndpoint endpoint(platform::bus::LoadingTitle(), &loading);
    StartHost({S("--never-answer"), S("--answer-delay"), S("0")});
    ASSERT_TRUE(platform::WindowBus::Post(kHost, platform::bus::kApplyRequest, 0, 0));
    // Give the host ample time to (wrongly) answer.
    test::WaitFor([&] { return !loading.received.empty(); }, 1500);
    EXPECT_TRUE(loading.received.empty());
}

TEST_F(DeviceHostTest, ACurrentProfileNameThatIsNoFileNameIsNotApplied)
{
    // The factory defaults it would read must not reach the mouse, and the
    // file the name points at outside the folder is never read.
    NullPointerSettingsWriter w;
    ASSERT_EQ(SaveProfile(test::FullRecord(), S("Default"), DataFolder(m_data.root()), w),
              ProfileSaveResult::Saved);
    test::WriteFile(m_data.file(S("outside.ini")), "[Setting]\nProfile=4\n");
    CIniFile(m_data.file(S("profile_manage.ini"))).WriteString(S("CURRENT_PROFILE"), S("1"), S("../outside"));

    test::MessageRecorder loading;
    platform::BusEndpoint endpoint(platform::bus::LoadingTitle(), &loading);
    m_host.setProcessChannelMode(QProcess::SeparateChannels);
    m_host.setReadChannel(QProcess::StandardError);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
    m_host.setProcessEnvironment(env);
    m_host.start(S(Q5_BIN_DIR "/devicehost"), {S("--data"), m_data.root(), S("--answer-delay"), S("0")});
    ASSERT_TRUE(m_host.waitForStarted());
    ASSERT_TRUE(test::WaitFor([] { return platform::WindowBus::Find(kHost); }));

    ASSERT_TRUE(platform::WindowBus::Post(kHost, platform::bus::kApplyRequest, 0, 0));
    QByteArray log;
    EXPECT_TRUE(test::WaitFor([&] {
        log += m_host.readAllStandardError();
        return log.contains("cannot be a file name");
    })) << log.toStdString();
    EXPECT_TRUE(log.contains("../outside")) << log.toStdString();
    test::WaitFor([&] { return !loading.received.empty(); }, 500);
    EXPECT_TRUE(loading.received.empty()) << "nothing was applied, so nothing is reported done";
    EXPECT_FALSE(QFile::exists(m_data.file(S("device-state.ini"))));
}

TEST_F(DeviceHostTest, UnpluggedAndLateManagementFile)
{
    QFile::remove(m_data.file(S("profile_manage.ini")));
    StartHost({S("--unplugged")});
    // The host never makes the management file itself: that is the program's
    // first run.
    test::WaitFor([&] { return QFile::exists(m_data.file(S("profile_manage.ini"))); }, 700);
    EXPECT_FALSE(QFile::exists(m_data.file(S("profile_manage.ini"))));
    test::WriteFile(m_data.file(S("profile_manage.ini")), "[CURRENT_PROFILE]\n1=Default\n");
    EXPECT_TRUE(test::WaitFor([&] { return PlugState() == 0; }));
}

TEST_F(DeviceHostTest, OnlyOneHostRuns)
{
    StartHost({});
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("XDG_RUNTIME_DIR"), m_runtime.path());
    second.setProcessEnvironment(env);
    second.start(S(Q5_BIN_DIR "/devicehost"), {S("--data"), m_data.root()});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(platform::WindowBus::Find(kHost)) << "the first keeps running";
}
