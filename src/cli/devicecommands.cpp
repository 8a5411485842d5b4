#include "cli/cli.h"

#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "public/devicestate.h"
#include "public/hostsettings.h"

#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <unistd.h>

// The device commands speak with the real device host through the files it
// writes (device-state.ini) and the choices it reads (mousehost.ini), and
// poke it on the window bus to read them again.

namespace q5::cli {
namespace {

std::optional<HostReport> Report(const Invocation& call)
{
    HostReport report = ReadHostReport(call.folder.root() + devicestate::FileName());
    if (report.kind.isEmpty()) {
        Fail(QStringLiteral("no device host has said which mice it sees (no [Host] in %1); is q5-mousehost "
                            "running?")
                 .arg(call.folder.root() + devicestate::FileName()));
        return std::nullopt;
    }
    return report;
}

// Tells a running host to read mousehost.ini again; says so when none runs.
void TellHost()
{
    if (!platform::WindowBus::Post(platform::bus::DeviceHostTitle(), platform::bus::kHostSettingsChanged))
        PrintOut(QStringLiteral("No device host is running; it takes this when it starts.\n"));
}

QString TakenId(const HostReport& report)
{
    for (const SeenMouse& m : report.mice)
        if (m.taken)
            return m.id;
    return {};
}

} // namespace

int DeviceList(const Invocation& call)
{
    const std::optional<HostReport> report = Report(call);
    if (!report)
        return kExitFailed;
    if (report->mice.isEmpty())
        PrintOut(QStringLiteral("No mouse seen.\n"));
    for (const SeenMouse& m : report->mice) {
        QString line =
            QStringLiteral("%1\t%2\t%3\t%4\t%5")
                .arg(m.name.isEmpty() ? QStringLiteral("?") : m.name,
                     m.id.isEmpty() ? QStringLiteral("?") : m.id,
                     m.taken ? QStringLiteral("taken") : QStringLiteral("not taken"), m.why, m.node);
        if (m.hardwareDpi > 0)
            line += QStringLiteral("\thardware database: %1 DPI").arg(m.hardwareDpi);
        PrintOut(line + u'\n');
    }
    PrintOut(QStringLiteral("Choice: %1\n").arg(HostSettings(call.folder).Use()));
    return kExitOk;
}

int DeviceUse(const Invocation& call)
{
    const QString choice = call.args[0].trimmed();
    if (choice.isEmpty())
        throw UsageError{
            QStringLiteral("NAME must not be empty; \"auto\" takes every mouse with side buttons")};
    if (!HostSettings(call.folder).SetUse(choice))
        return Fail(
            QStringLiteral("%1 could not be written").arg(call.folder.root() + hostsettings::FileName()));
    PrintOut(choice == hostsettings::kAuto ? QStringLiteral("Every mouse with side buttons will be taken.\n")
                                           : QStringLiteral("Only \"%1\" will be taken.\n").arg(choice));
    TellHost();
    return kExitOk;
}

int DeviceDpi(const Invocation& call)
{
    const auto dpi = ParseNumber(call.args[0], 0, 100000, QStringLiteral("N"));
    QString id = call.args.value(1);
    if (id.isEmpty()) {
        const std::optional<HostReport> report = Report(call);
        if (!report)
            return kExitFailed;
        id = TakenId(*report);
        if (id.isEmpty())
            return Fail(QStringLiteral("no mouse is taken; name it: q5ctl device dpi N VENDOR:PRODUCT"));
    }
    if (!HostSettings(call.folder).SetDpi(id, static_cast<int>(dpi)))
        return Fail(
            QStringLiteral("%1 could not be written").arg(call.folder.root() + hostsettings::FileName()));
    PrintOut(dpi == 0 ? QStringLiteral("%1: motion is scaled against the factory resolution again.\n").arg(id)
                      : QStringLiteral("%1: motion is scaled against %2 DPI.\n").arg(id).arg(dpi));
    TellHost();
    return kExitOk;
}

int DeviceLearn(const Invocation& call)
{
    const auto button = ParseNumber(call.args[0], 1, 8, QStringLiteral("N"));
    const std::optional<HostReport> report = Report(call);
    if (!report)
        return kExitFailed;
    const QString id = TakenId(*report);
    if (id.isEmpty())
        return Fail(QStringLiteral("no mouse is taken, so no button can be learnt"));
    const HostSettings settings(call.folder);
    const auto before = settings.Mouse(id).learned;
    if (!platform::WindowBus::Post(platform::bus::DeviceHostTitle(), platform::bus::kLearnButton,
                                   static_cast<platform::WParam>(button)))
        return Fail(QStringLiteral("the device host is not running"));
    const double seconds = call.timeout ? ParseNumber(*call.timeout, 1, 3600, QStringLiteral("S")) : 30;
    PrintOut(QStringLiteral("Press the button on the mouse that is to be button %1...\n").arg(button));
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const auto now = settings.Mouse(id).learned;
        if (now != before) {
            for (const auto& [code, n] : now)
                if (n == button)
                    PrintOut(
                        QStringLiteral("Key code %1 is button %2 of %3 now.\n").arg(code).arg(n).arg(id));
            return kExitOk;
        }
        QThread::msleep(100);
    }
    return Fail(QStringLiteral("no button was pressed within %1 seconds").arg(seconds));
}

int DeviceStatus(const Invocation& call)
{
    const std::optional<HostReport> report = Report(call);
    if (!report)
        return kExitFailed;
    QString out;
    out += QStringLiteral("Device host: %1\n").arg(report->kind);
    out += report->applied ? QStringLiteral("Profile applied to the mouse.\n")
                           : QStringLiteral("Nothing applied: %1\n").arg(report->reason);
    for (const QString& n : report->notApplied)
        out += QStringLiteral("Not applied: %1\n").arg(n);
    for (const QString& p : report->problems)
        out += QStringLiteral("Problem: %1\n").arg(p);
    if (report->programsNotStarted > 0)
        out += QStringLiteral("Programs that could not be started: %1\n").arg(report->programsNotStarted);
    out += QStringLiteral("LED: %1\n").arg(report->ledLit ? QStringLiteral("on") : QStringLiteral("off"));
    // What access is missing, said as plainly as the fix.
    bool refused = false;
    for (const SeenMouse& m : report->mice) {
        out += QStringLiteral("Mouse: %1 %2 %3 (%4)\n")
                   .arg(m.name.isEmpty() ? m.node : m.name, m.id,
                        m.taken ? QStringLiteral("taken") : QStringLiteral("not taken"), m.why);
        refused = refused || m.why.contains(QStringLiteral("ermission denied"));
    }
    const bool uinput = ::access("/dev/uinput", W_OK) == 0;
    if (!uinput)
        out +=
            QStringLiteral("Missing: write access to /dev/uinput, which the host needs for its virtual mouse "
                           "and keyboard.\n");
    if (refused)
        out += QStringLiteral("Missing: read access to the mouse's event node.\n");
    if (!uinput || refused)
        out +=
            QStringLiteral("The package's udev rule (70-q5-mousehost.rules) gives the user at the seat both; "
                           "after installing it, unplug the mouse or log in again.\n");
    PrintOut(out);
    return kExitOk;
}

} // namespace q5::cli
