// The device host on a real Linux kernel: Debian's own kernel boots under
// qemu with a small initramfs (busybox, the host and the checker), the
// checker runs every scenario in the one boot and prints a line for each,
// and each test here reads its own line.

#include "guestvm.h"
#include "initramfs.h"
#include "scenario.h"

#include "platform/busaddresses.h"
#include "public/datafolder.h"
#include "public/dpiresolution.h"
#include "public/functioncode.h"
#include "public/hostsettings.h"
#include "public/mousesettings.h"
#include "public/profilefile.h"
#include "public/settingsrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace q5;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

struct Line
{
    QString status; // PASS, FAIL or SKIP
    QString detail;
};

// Everything the one boot said.
struct Boot
{
    QString error;
    std::map<QString, Line> results;
    QStringList infos;
    QStringList console;
    qint64 elapsedMs = 0;
};

Boot* g_boot = nullptr;

// Buttons are numbered from 1 in the profile's terms; the record counts from 0.
ButtonAssignment& Button(SettingsRecord& r, int group, int button)
{
    return r.groups[group].buttons[button - 1];
}

ButtonAssignment Function(FunctionCode code, int id = 0)
{
    ButtonAssignment b{};
    b.ButtonFunc = code;
    b.ButtonID = id;
    return b;
}

ButtonAssignment Macro()
{
    ButtonAssignment b{};
    b.ButtonFunc = FUNC_MACRO;
    int n = 0;
    for (const q5k::MacroStep& step : q5k::kMacro) {
        b.KeySequence[n++] = static_cast<std::uint8_t>((step.release ? 0x80 : 0) | step.pauseUnits);
        b.KeySequence[n++] = static_cast<std::uint8_t>(step.key.hid);
    }
    b.KeyNumber = static_cast<std::uint8_t>(n);
    b.RepeatType = 2;
    b.ButtonID = q5k::kMacroRepeats;
    const char16_t name[] = u"Rig macro";
    std::copy(std::begin(name), std::end(name), b.MacroName);
    return b;
}

// The data folder the guest's host works on: one profile, current, as the
// factory makes it except for the buttons and the DPI stage the scenarios use,
// and the mouse's own resolution.
QString PrepareDataFolder(const QString& root)
{
    QDir().mkpath(root + S("Profiles"));
    QDir().mkpath(root + S("Macros"));
    const QString current = S(q5k::kDefaultProfile);
    const QString other = S(q5k::kOtherProfile);
    QFile manage(root + S("profile_manage.ini"));
    const QString list = S("[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=%1\n2=%2\n[CURRENT_PROFILE]\n1=%1\n");
    if (!manage.open(QIODevice::WriteOnly) || manage.write(list.arg(current, other).toUtf8()) < 0)
        return S("cannot write ") + manage.fileName();
    manage.close();

    // The mouse's own resolution is told to the host; the stage is twice it.
    if (!HostSettings(DataFolder(root)).SetDpi(S(q5k::kMouseId), q5k::kMouseDpi))
        return S("cannot write mousehost.ini in ") + root;
    const int stageDpi = q5k::kMouseDpi * q5k::kStageRatio.num / q5k::kStageRatio.den;
    const auto stage = std::find_if(kDpiResolutions.begin(), kDpiResolutions.end(),
                                    [&](const DpiResolution& r) { return r.dpi == stageDpi; });
    if (stage == kDpiResolutions.end())
        return S("no DPI stage has %1 DPI").arg(stageDpi);

    SettingsRecord unread{};
    InitSettings(unread);
    SettingsRecord r{};
    CheckSettings(r, unread);
    r.Profile = 0;
    for (int g = 0; g < kGroupCount; ++g)
        Button(r, g, 8) = Function(FUNC_NEXT_GROUP);
    Button(r, 0, 4) = Function(FUNC_SINGLE_KEY, q5k::kGroup1Button4.hid);
    Button(r, 0, 5) = Macro();
    Button(r, 1, 4) = Function(FUNC_SINGLE_KEY, q5k::kGroup2Button4.hid);
    SettingsGroup& first = r.groups[0];
    first.DPIStageValue[first.DPI - 1] = {1, stage->step, stage->step};
    NullPointerSettingsWriter pointer;
    if (SaveProfile(r, current, DataFolder(root), pointer) != ProfileSaveResult::Saved)
        return S("cannot save the profile in ") + root;
    Button(r, 0, 4) = Function(FUNC_SINGLE_KEY, q5k::kOtherButton4.hid);
    if (SaveProfile(r, other, DataFolder(root), pointer) != ProfileSaveResult::Saved)
        return S("cannot save the profile in ") + root;
    return {};
}

QString Settings(bool withHost)
{
    QString text;
    if (withHost)
        text += S("host=%1/q5-mousehost\nq5ctl=%1/q5ctl\n").arg(S(q5k::kGuestBin));
    else
        text += S("host_missing=q5-mousehost is not built in this tree yet\n");
    namespace bus = platform::bus;
    text += S("bus_host=%1\nbus_loading=%2\nbus_apply=%3\nbus_done=%4\n")
                .arg(bus::DeviceHostTitle(), bus::LoadingTitle())
                .arg(bus::kApplyRequest)
                .arg(bus::kDeviceDone);
    const int presses = qEnvironmentVariableIntValue("Q5K_PRESSES");
    text += S("presses=%1\n").arg(presses > 0 ? presses : 1000);
    if (qEnvironmentVariableIsSet("Q5K_QT_LOGGING_RULES"))
        text += S("qt_logging_rules=") + qEnvironmentVariable("Q5K_QT_LOGGING_RULES") + S("\n");
    return text;
}

// Adds every file under `hostRoot` at the same place under `guestRoot`.
void AddTree(q5k::Initramfs& initramfs, const QString& hostRoot, const QString& guestRoot)
{
    QDir dir(hostRoot);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            initramfs.AddFolder(guestRoot + info.fileName(), 0700);
            AddTree(initramfs, info.filePath() + S("/"), guestRoot + info.fileName() + S("/"));
        } else {
            initramfs.CopyFile(info.filePath(), guestRoot + info.fileName(), 0600);
        }
    }
}

QString BuildInitramfs(const QString& cache, const QString& path)
{
    q5k::Initramfs initramfs;
    QString error;
    if (!initramfs.CopyFile(S("/bin/busybox"), S("/bin/busybox"), 0755))
        return S("no /bin/busybox (package busybox-static)");
    if (!initramfs.CopyFile(S(Q5K_SOURCE_DIR "/guest/init.sh"), S("/init"), 0755))
        return S("no guest/init.sh");
    for (const char* module : {"evdev.ko", "uinput.ko"}) {
        if (!initramfs.CopyFile(cache + S(module), S("/lib/modules/") + S(module), 0644))
            return S("no ") + S(module) + S(" in ") + cache;
    }
    const QString bin = S(q5k::kGuestBin) + S("/");
    if (!initramfs.CopyProgram(S(Q5K_CHECKER), bin + S("q5-kernelcheck"), error))
        return error;
    // Q5K_HOST tries the scenarios on another build of the host.
    const QString host = qEnvironmentVariableIsSet("Q5K_HOST") ? qEnvironmentVariable("Q5K_HOST")
                                                               : S(Q5K_PROGRAM_DIR "/q5-mousehost");
    const bool withHost = QFileInfo::exists(host);
    if (withHost) {
        if (!initramfs.CopyProgram(host, bin + S("q5-mousehost"), error) ||
            !initramfs.CopyProgram(S(Q5K_PROGRAM_DIR "/q5ctl"), bin + S("q5ctl"), error))
            return error;
    }

    QTemporaryDir data;
    if (QString e = PrepareDataFolder(data.path() + S("/")); !e.isEmpty())
        return e;
    AddTree(initramfs, data.path() + S("/"), S(q5k::kGuestDataFolder));
    initramfs.AddFile(S(q5k::kGuestSettings), Settings(withHost).toUtf8());
    if (!initramfs.Write(path))
        return S("cannot write ") + path;
    return {};
}

Boot RunBoot()
{
    Boot boot;
    const QString work = S(Q5K_WORK_DIR "/");
    const QString cache = work + S("cache/");
    QDir().mkpath(cache);

    QProcess fetch;
    fetch.setProcessChannelMode(QProcess::ForwardedChannels);
    fetch.start(S(Q5K_SOURCE_DIR "/fetch-kernel.sh"), {cache});
    if (!fetch.waitForFinished(110000) || fetch.exitStatus() != QProcess::NormalExit ||
        fetch.exitCode() != 0) {
        fetch.kill();
        boot.error = S("the kernel could not be fetched into ") + cache;
        return boot;
    }
    const QString initrd = work + S("initramfs.cpio");
    if (QString e = BuildInitramfs(cache, initrd); !e.isEmpty()) {
        boot.error = e;
        return boot;
    }

    q5k::GuestRun run;
    run.kernel = cache + S("vmlinux");
    run.initrd = initrd;
    run.append = S("console=ttyS0 quiet panic=-1");
    if (qEnvironmentVariableIsSet("Q5K_APPEND"))
        run.append += S(" ") + qEnvironmentVariable("Q5K_APPEND");
    run.timeoutMs = 90000;
    run.doneLine = S(q5k::kLinePrefix) + S("END");
    const q5k::GuestRun::Result result = run.Run();
    boot.console = result.lines;
    boot.elapsedMs = result.elapsedMs;

    QFile log(work + S("console.log"));
    if (log.open(QIODevice::WriteOnly))
        log.write(result.lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!result.error.isEmpty())
        boot.error = result.error;
    else if (result.timedOut)
        boot.error = S("the guest did not finish within %1 s").arg(run.timeoutMs / 1000);
    else if (!result.sawDone)
        boot.error = S("qemu ended before the guest was done");

    const QString prefix = S(q5k::kLinePrefix);
    for (const QString& raw : result.lines) {
        const qsizetype at = raw.indexOf(prefix);
        if (at < 0)
            continue;
        const QString line = raw.mid(at + prefix.size());
        const QString status = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        const QString name = rest.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString detail = rest.section(QLatin1Char(':'), 1).trimmed();
        if (status == S("INFO"))
            boot.infos << rest;
        else if (status == S("PASS") || status == S("FAIL") || status == S("SKIP"))
            boot.results[name] = {status, detail};
    }
    return boot;
}

class KernelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (g_boot)
            return;
        static int argc = 1;
        static char arg0[] = "test_kernel";
        static char* argv[] = {arg0, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        g_boot = new Boot(RunBoot());
        std::printf("guest run: %lld ms\n", g_boot->elapsedMs);
        for (const QString& info : g_boot->infos)
            std::printf("  %s\n", qPrintable(info));
    }

    // Passes, fails or skips as the guest's line for `name` says.
    static void Expect(const char* name)
    {
        // A scenario that printed its line before the run went wrong keeps it.
        const auto found = g_boot->results.find(S(name));
        ASSERT_NE(found, g_boot->results.end())
            << "the guest printed no line for " << name << ": " << qPrintable(g_boot->error) << "\nconsole:\n"
            << qPrintable(g_boot->console.mid(std::max<qsizetype>(0, g_boot->console.size() - 40))
                              .join(QLatin1Char('\n')));
        if (found->second.status == S("SKIP"))
            GTEST_SKIP() << qPrintable(found->second.detail);
        EXPECT_EQ(found->second.status, S("PASS")) << qPrintable(found->second.detail);
        for (const QString& info : g_boot->infos) {
            if (info.startsWith(S(name) + S(":")))
                std::printf("  %s\n", qPrintable(info));
        }
    }
};

} // namespace

TEST_F(KernelTest, BootsAndLoadsTheInputModules)
{
    ASSERT_TRUE(g_boot->error.isEmpty()) << qPrintable(g_boot->error);
    // The firmware's last message shares the line.
    const auto said = [](const QString& text) {
        return std::any_of(g_boot->console.begin(), g_boot->console.end(),
                           [&](const QString& line) { return line.endsWith(S(q5k::kLinePrefix) + text); });
    };
    EXPECT_TRUE(said(S("BOOTED")));
    EXPECT_EQ(g_boot->results.count(S("boot")), 0u) << qPrintable(g_boot->results[S("boot")].detail);
    EXPECT_TRUE(said(S("END status 0"))) << "the checker did not end normally";
}

// The rig itself, without the host: what the host's scenarios stand on.
TEST_F(KernelTest, UinputDeviceIsAnEventNode)
{
    Expect("rig_uinput_node");
}

TEST_F(KernelTest, GrabSilencesOtherReaders)
{
    Expect("rig_grab");
}

TEST_F(KernelTest, KilledGrabberGivesTheNodeBack)
{
    Expect("rig_killed_grabber");
}

// For the record: uinput to the event node without the host.
TEST_F(KernelTest, UinputLatencyIsMeasured)
{
    Expect("rig_latency");
}

TEST_F(KernelTest, HostGrabsTheGamingMouse)
{
    Expect("host_grab");
}

TEST_F(KernelTest, HostSendsKeyAndMacroWithPauses)
{
    Expect("host_key_and_macro");
}

TEST_F(KernelTest, HostScalesMotionByTheDpiStageExactly)
{
    Expect("host_dpi");
}

TEST_F(KernelTest, NextGroupChangesWhatButton4Does)
{
    Expect("host_next_group");
}

TEST_F(KernelTest, ReplugUpdatesPlugStateAndReappliesProfile)
{
    Expect("host_replug");
}

TEST_F(KernelTest, HostTakesOverAnotherProfileOnRequest)
{
    Expect("host_apply");
}

TEST_F(KernelTest, HostLatencyIsMeasured)
{
    Expect("host_latency");
}

TEST_F(KernelTest, KilledHostReleasesKeysAndGivesTheMouseBack)
{
    Expect("host_kill");
}

TEST_F(KernelTest, UserWithoutAccessIsToldWhichDeviceAndWhy)
{
    Expect("host_no_access");
}
