// q5ctl profile use, link, unlink and links, against the real device-host
// stand-in and real files.
#include "platform/busaddresses.h"
#include "platform/platformtest.h"
#include "platform/windowbus.h"
#include "public/applinks.h"
#include "public/inifile.h"
#include "public/profilemanage.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Each test gets a fresh data folder holding the profiles Default (current) and Arena, and drives
// the real q5ctl program on it. The device host is not started here; a test that needs it calls
// StartHost, so the absent-host case is simply a test that has not called it yet.
class Q5ctlApps : public ::testing::Test
{
protected:
    Q5ctlApps() : folder(m_dir.root())
    {
        test::EnsureApplication();
        // The starting state the tests count on: two listed profiles with number 1, Default, as
        // the current one. A message such as "it was 'Default'" and each check that nothing was
        // switched rest on it.
        test::WriteFile(
            m_dir.file(S("profile_manage.ini")),
            "[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=Default\n2=Arena\n[CURRENT_PROFILE]\n1=Default\n"
            "[MOUSE_PLUG_IN]\n1=1\n");
        test::WriteFile(m_dir.file(S("Profiles/Arena.ini")), "[Setting]\nProfile=1\n");
    }
    ~Q5ctlApps() override
    {
        // This body runs before the members are destroyed, so the host is asked to end and given
        // up to 10 seconds while its data folder still exists.
        if (m_host.state() != QProcess::NotRunning) {
            m_host.terminate();
            m_host.waitForFinished(10000);
        }
    }

    // The extra arguments come after the defaults. A failed ASSERT_TRUE returns from this function
    // only, so the calling test goes on and fails at its own checks.
    void StartHost(const QStringList& extra = {})
    {
        m_host.setProcessChannelMode(QProcess::ForwardedChannels);
        m_host.start(S(Q5_BIN_DIR "/devicehost"),
                     QStringList{S("--data"), m_dir.root(), S("--answer-delay"), S("0")} + extra);
        // A started process is not yet a reachable one. Waiting until the host's title can be
        // found on the bus keeps a following q5ctl run from reporting that no host is running.
        ASSERT_TRUE(m_host.waitForStarted());
        ASSERT_TRUE(
            test::WaitFor([] { return platform::WindowBus::Find(platform::bus::DeviceHostTitle()); }));
    }

    // Runs q5ctl on the test's data folder to its end, pumping our event loop
    // meanwhile so our endpoints receive.
    int Run(const QStringList& args, QString* err = nullptr, QString* out = nullptr)
    {
        QProcess p;
        p.start(S(Q5_BIN_DIR "/q5ctl"), QStringList{S("--data"), m_dir.root()} + args);
        EXPECT_TRUE(p.waitForStarted());
        // The wait has to run our event loop: an AnsweringProgram lives in this process and can
        // only reply to q5ctl while the loop turns. A blocking waitForFinished would leave q5ctl's
        // question unanswered.
        test::WaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000);
        // Both texts are overwritten, not appended to, so a string reused over several runs holds
        // the output of the last one only.
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        // A crash gives -1, which matches neither the 0 nor the 1 the tests expect, whatever exit
        // code the system reported.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Opens the state file anew on each call, so the result is what is on disk at that moment and
    // not an earlier reading.
    QString DeviceProfile() const
    {
        return CIniFile(m_dir.file(S("device-state.ini"))).GetString(S("Device"), S("Profile"));
    }

    test::ScopedRuntimeDir m_runtime;
    // Must stay above folder, which the constructor builds from m_dir.root(); members are
    // initialised in the order of declaration.
    test::TempDataFolder m_dir;
    DataFolder folder;
    QProcess m_host;
};

// A configuration program that answers whether it holds unsaved changes, the
// way the main window answers q5ctl.
class AnsweringProgram
{
public:
    explicit AnsweringProgram(bool unsaved) : m_endpoint(platform::bus::MainWindowTitle(), &recorder)
    {
        // The reply goes out only for a query whose wParam asks for an answer to q5ctl, and
        // carries 1 for unsaved changes or 0 for none. The flag is captured by value because the
        // handler outlives the constructor's parameter.
        recorder.onMessage = [unsaved](const test::ReceivedMessage& m) {
            if (m.message == platform::bus::kQueryUnsaved && m.wParam == platform::bus::kAnswerToCtl)
                platform::WindowBus::Post(platform::bus::CtlTitle(), platform::bus::kUnsavedState,
                                          unsaved ? 1 : 0);
        };
    }
    bool published() const { return m_endpoint.isPublished(); }

    // Declared before m_endpoint, which is given its address: the recorder exists before the
    // endpoint is made and is destroyed after it.
    test::MessageRecorder recorder;

private:
    platform::BusEndpoint m_endpoint;
};

TEST_F(Q5ctlApps, UseWaitsForTheHostAndTellsTheProgram)
{
    StartHost();
    AnsweringProgram program(false);
    ASSERT_TRUE(program.published());

    QString err;
    QString out;
    EXPECT_EQ(Run({S("profile"), S("use"), S("Arena")}, &err, &out), 0) << err.toStdString();
    EXPECT_EQ(out, S("'Arena' is the current profile now (it was 'Default'); the device host took it over\n"))
        << "it says what it did";
    EXPECT_EQ(CurrentProfileName(folder), S("Arena"));
    // Read straight after the run with no wait in between, so it holds only if q5ctl stayed until
    // the host had recorded the profile.
    EXPECT_EQ(DeviceProfile(), S("Arena")) << "the host had answered before q5ctl ended";
    // q5ctl may end before its last message is read here, hence the wait. It is an ASSERT because
    // the next lines index the first two messages. Those are compared with plain numbers, so a
    // changed value of a bus constant shows up here.
    ASSERT_TRUE(test::WaitFor([&] { return program.recorder.received.size() >= 2; }));
    // First the question about unsaved changes, then the switch.
    EXPECT_EQ(program.recorder.received[0].message, 13333u);
    EXPECT_EQ(program.recorder.received[1].message, 13332u);
}

// Exit code 1 here does not mean that nothing happened: in both cases the profile has become
// current, and the error tells only that the host did not confirm it.
TEST_F(Q5ctlApps, UseSaysWhyWhenTheHostIsAbsentOrSilent)
{
    QString err;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Run({S("profile"), S("use"), S("Arena")}, &err), 1);
    // Staying under 2 seconds shows that a missing host is noticed at once, without sitting
    // through the 2 second wait for an answer that the second half of the test runs into.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(err.contains(S("no device host is running"))) << err.toStdString();
    // The profile is current all the same: the host takes it when it starts.
    EXPECT_EQ(CurrentProfileName(folder), S("Arena"));

    StartHost({S("--never-answer")});
    EXPECT_EQ(Run({S("profile"), S("use"), S("Default")}, &err), 1);
    EXPECT_TRUE(err.contains(S("did not answer within 2 seconds"))) << err.toStdString();
    EXPECT_EQ(CurrentProfileName(folder), S("Default"));
}

TEST_F(Q5ctlApps, NamesThatCannotBeProfilesAreRefused)
{
    // Each row is one command line and a piece of the error it must give. The rows differ in the
    // check they hit: "exe:game" lacks the .exe ending, "steam:12x" has a letter in its number,
    // and "bin/true" is a relative path.
    const struct
    {
        QStringList args;
        const char* says;
    } rows[] = {
        {{S("profile"), S("use"), S("../Arena")}, "cannot be a profile name"},
        {{S("profile"), S("use"), S("Missing")}, "there is no profile 'Missing'"},
        {{S("profile"), S("link"), S("../../x"), S("/usr/bin/true")}, "cannot be a profile name"},
        {{S("profile"), S("link"), S("Missing"), S("/usr/bin/true")}, "there is no profile"},
        {{S("profile"), S("link"), S("Arena"), S("bin/true")}, "neither a full path"},
        {{S("profile"), S("link"), S("Arena"), S("exe:game")}, "exe:NAME.exe, steam:APPID or class:NAME"},
        {{S("profile"), S("link"), S("Arena"), S("steam:12x")}, "neither a full path"},
        {{S("profile"), S("unlink"), S("Arena"), S("/usr/bin/true")}, "is not linked"},
        {{S("profile"), S("links"), S("a/b")}, "cannot be a profile name"},
        // Names the list file would give back without their blanks or quotes.
        {{S("profile"), S("use"), S(" Arena")}, "begins or ends with a blank"},
        {{S("profile"), S("link"), S("Arena "), S("/usr/bin/true")}, "cannot be a profile name"},
        {{S("profile"), S("show"), S("\"Arena\"")}, "is in double quotes"},
    };
    for (const auto& row : rows) {
        QString err;
        EXPECT_EQ(Run(row.args, &err), 1) << row.args.join(u' ').toStdString();
        EXPECT_TRUE(err.contains(S(row.says))) << err.toStdString();
    }
    // Checked once after all rows: no refused command may have moved the current profile or even
    // created the links file.
    EXPECT_EQ(CurrentProfileName(folder), S("Default"));
    EXPECT_FALSE(QFile::exists(m_dir.file(S("app_profiles.ini"))));
}

TEST_F(Q5ctlApps, LinkUnlinkAndList)
{
    const QString game = m_dir.file(S("arena-game"));
    test::WriteFile(game, "x");
    QString err, out;
    EXPECT_EQ(Run({S("profile"), S("link"), S("Arena"), game}, &err), 0) << err.toStdString();
    // A path that does not exist is still linked, with exit code 0; the error stream carries just
    // a note about it.
    EXPECT_EQ(Run({S("profile"), S("link"), S("Default"), S("/opt/not/installed")}, &err), 0);
    EXPECT_TRUE(err.contains(S("does not exist"))) << err.toStdString();

    EXPECT_EQ(Run({S("profile"), S("links"), S("Arena")}, &err, &out), 0);
    EXPECT_EQ(out, game + u'\n');
    EXPECT_EQ(Run({S("profile"), S("links")}, &err, &out), 0);
    // Without a profile name each line is the profile, a tab and the program. With a name, as
    // above, the profile column is left out.
    EXPECT_EQ(out, S("Arena\t") + game + S("\nDefault\t/opt/not/installed\n"));

    EXPECT_EQ(Run({S("profile"), S("unlink"), S("Arena"), game}, &err), 0);
    EXPECT_EQ(Run({S("profile"), S("links"), S("Arena")}, &err, &out), 0);
    EXPECT_TRUE(out.isEmpty());
}

// Games under Wine and Proton are linked by rule, printed back in the form
// the file keeps and given to unlink in any letter case q5ctl took.
TEST_F(Q5ctlApps, LinkRulesForGamesAndList)
{
    QString err, out;
    // An exe rule takes a bare file name; one with a directory in front is refused.
    EXPECT_EQ(Run({S("profile"), S("link"), S("Arena"), S("exe:Z:\\games\\Arena.exe")}, &err), 1);
    EXPECT_EQ(Run({S("profile"), S("link"), S("Arena"), S("exe:Arena.EXE")}, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << "no note that a file is missing: " << err.toStdString();
    EXPECT_EQ(Run({S("profile"), S("link"), S("Default"), S("steam:1245620")}, &err), 0) << err.toStdString();
    EXPECT_EQ(Run({S("profile"), S("link"), S("Arena"), S("class:steam_app_440")}, &err), 0);
    // The same rule as exe:Arena.EXE above, since letter case does not count. The link moves from
    // Arena to Default, and the message names the profile that lost it.
    EXPECT_EQ(Run({S("profile"), S("link"), S("Default"), S("exe:arena.exe")}, &err), 0);
    EXPECT_TRUE(err.contains(S("exe:arena.exe was linked to 'Arena'"))) << err.toStdString();

    EXPECT_EQ(Run({S("profile"), S("links")}, &err, &out), 0);
    // The moved link keeps its place at the top, so relinking changes the entry instead of
    // removing it and adding a new one. The name is listed in lower case although it was first
    // given as Arena.EXE.
    EXPECT_EQ(out, S("Default\texe:arena.exe\nDefault\tsteam:1245620\nArena\tclass:steam_app_440\n"));
    EXPECT_EQ(Run({S("profile"), S("unlink"), S("Default"), S("EXE:ARENA.exe")}, &err), 0)
        << err.toStdString();
    EXPECT_EQ(Run({S("profile"), S("links"), S("Default")}, &err, &out), 0);
    EXPECT_EQ(out, S("steam:1245620\n"));
}

// A full file refuses one more link with a message and keeps every link.
TEST_F(Q5ctlApps, LinkBeyondTheLimitIsRefused)
{
    // Writes the links file by hand, with COUNT and sections numbered from 1 to kMaxLinks, since
    // adding that many links through q5ctl would take one process each.
    QByteArray text = "[APP_PROFILES]\nCOUNT=" + QByteArray::number(AppLinks::kMaxLinks) + "\n";
    for (int i = 1; i <= AppLinks::kMaxLinks; ++i)
        text += "[LINK_" + QByteArray::number(i) + "]\nProgram=\"/opt/p" + QByteArray::number(i) +
                "\"\nProfile=\"Arena\"\n";
    const QString path = m_dir.file(AppLinks::FileName());
    test::WriteFile(path, text);
    QString err;
    // /usr/bin/true is none of the /opt/pN programs in the file, so this would be a new entry and
    // not a relink of an existing one.
    EXPECT_EQ(Run({S("profile"), S("link"), S("Default"), S("/usr/bin/true")}, &err), 1);
    EXPECT_TRUE(err.contains(S("10000 links, the most it can"))) << err.toStdString();
    // Compares the whole text, so even a rewrite of the file with the same links in another layout
    // would fail.
    EXPECT_EQ(test::ReadFile(path), text);
}

// Switching would load the profile into the running program and drop what
// the user has not applied there: refused unless --force.
TEST_F(Q5ctlApps, UseRefusesWhileTheProgramHoldsUnsavedChanges)
{
    StartHost();
    {
        // The block ends this program before the next one is made, as both publish the main
        // window's title.
        AnsweringProgram program(true);
        ASSERT_TRUE(program.published());
        QString err;
        EXPECT_EQ(Run({S("profile"), S("use"), S("Arena")}, &err), 1);
        EXPECT_TRUE(err.contains(S("holds unsaved changes"))) << err.toStdString();
        EXPECT_EQ(CurrentProfileName(folder), S("Default"));
        // The refusal comes before anything is sent: the program saw the question but no order to
        // load a profile.
        EXPECT_TRUE(program.recorder.Of(platform::bus::kProfileSelected).empty());

        EXPECT_EQ(Run({S("profile"), S("use"), S("Arena"), S("--force")}, &err), 0) << err.toStdString();
        EXPECT_EQ(CurrentProfileName(folder), S("Arena"));
        ASSERT_TRUE(
            test::WaitFor([&] { return !program.recorder.Of(platform::bus::kProfileSelected).empty(); }));
    }
    AnsweringProgram program(false);
    QString err;
    EXPECT_EQ(Run({S("profile"), S("use"), S("Default")}, &err), 0) << err.toStdString();
    EXPECT_EQ(CurrentProfileName(folder), S("Default"));
    EXPECT_EQ(DeviceProfile(), S("Default"));
}

// A program whose queue is full (frozen, stopped) can neither be asked nor
// told to load the profile: nothing is switched, --force or not.
TEST_F(Q5ctlApps, UseMakesNoSwitchAProgramThatTakesNoMessagesCannotFollow)
{
    StartHost();
    test::MessageRecorder program;
    platform::BusEndpoint endpoint(platform::bus::MainWindowTitle(), &program);
    ASSERT_TRUE(endpoint.isPublished());
    // Nothing here reads the queue until the event loop runs again.
    int posted = 0;
    // Posts until the bus no longer accepts a message, counting those it took. The limit of 10000
    // ends the loop if the queue never fills, and the ASSERT below then stops the test.
    while (platform::WindowBus::TryPost(platform::bus::MainWindowTitle(), platform::bus::kSwitchGroup, 1) ==
               platform::WindowBus::PostResult::Delivered &&
           posted < 10000)
        ++posted;
    ASSERT_LT(posted, 10000);

    // Unlike Run, this blocks in waitForFinished without turning our event loop. Run would read
    // the queue while waiting and so free the very space this test needs to stay full.
    const auto runBlocked = [&](const QStringList& args, QString& err) {
        QProcess p;
        p.start(S(Q5_BIN_DIR "/q5ctl"), QStringList{S("--data"), m_dir.root()} + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString err;
    EXPECT_EQ(runBlocked({S("profile"), S("use"), S("Arena")}, err), 1);
    EXPECT_TRUE(err.contains(S("does not say whether it holds unsaved changes"))) << err.toStdString();
    EXPECT_EQ(CurrentProfileName(folder), S("Default"));
    // With --force the unsaved changes no longer matter, so the run gets past the first error and
    // fails on the switch message itself.
    EXPECT_EQ(runBlocked({S("profile"), S("use"), S("Arena"), S("--force")}, err), 1);
    EXPECT_TRUE(err.contains(S("takes no messages"))) << err.toStdString();
    EXPECT_EQ(CurrentProfileName(folder), S("Default"));
    EXPECT_NE(DeviceProfile(), S("Arena"));

    // Its queue read, the program takes the switch again.
    ASSERT_TRUE(test::WaitFor([&] { return int(program.received.size()) >= posted; }));
    // The condition is never true, so this just turns the event loop for 200 ms to read whatever
    // is still queued.
    test::WaitFor([] { return false; }, 200);
    // The command that failed above now succeeds with the same endpoint. It still needs --force,
    // because this plain recorder never answers the question about unsaved changes.
    EXPECT_EQ(Run({S("profile"), S("use"), S("Arena"), S("--force")}, &err), 0) << err.toStdString();
    EXPECT_EQ(CurrentProfileName(folder), S("Arena"));
}

} // namespace
