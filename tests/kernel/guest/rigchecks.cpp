/*
 * Checks a virtual mouse and the kernel's grab behaviour directly, without the host taking part.
 * One mouse is created and shared by the checks, which run in turn; each opens its own readers on
 * the mouse's event node, writes events through the mouse and looks at which reader receives them.
 * A check returns an empty string on success or the reason for failure, which goes to the report.
 * The checks must leave the device ungrabbed and its button released for the next one.
 */
#include "checker.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

namespace q5k {

namespace {

bool HasCode(int fd, int type, int code)
{
    unsigned char bits[KEY_MAX / 8 + 1] = {};
    // The kernel fills a bitmap with one bit per code. BTN_SIDE is 275, so it sits in byte 34, bit
    // 3. The buffer is sized for KEY_MAX, which also covers the smaller EV_REL range.
    return ioctl(fd, EVIOCGBIT(type, sizeof bits), bits) >= 0 && (bits[code / 8] & (1u << (code % 8))) != 0;
}

std::string CheckUinputNode(GamingMouse& mouse)
{
    const std::string sysfs = SysfsInputFolder(mouse.Node());
    EventReader reader;
    std::string error;
    if (!reader.Open(mouse.Node(), error))
        return error;
    // The host tells its own devices by their phys: it must reach the kernel.
    char phys[256] = {};
    // One byte less than the buffer is offered, so the text stays zero-terminated; if the call
    // fails, phys stays empty and the comparison below fails.
    ioctl(reader.Fd(), EVIOCGPHYS(sizeof phys - 1), phys);
    if (ReadTrimmed(sysfs + "/name") != GamingMouse::kName ||
        ReadTrimmed(sysfs + "/phys") != GamingMouse::kPhys || std::string(phys) != GamingMouse::kPhys)
        return "the node's name and phys are \"" + ReadTrimmed(sysfs + "/name") + "\" and \"" + phys + "\"";
    for (int code : {BTN_LEFT, BTN_SIDE, BTN_EXTRA, BTN_TASK}) {
        if (!HasCode(reader.Fd(), EV_KEY, code))
            return "the node lacks button " + std::to_string(code);
    }
    if (!HasCode(reader.Fd(), EV_REL, REL_WHEEL_HI_RES))
        return "the node lacks the high-resolution wheel";
    mouse.Button(BTN_SIDE, true);
    const auto ev = reader.Pending();
    // Released before the result is judged, so a failing return does not leave the button held
    // down for later checks.
    mouse.Button(BTN_SIDE, false);
    if (!ev || ev->type != EV_KEY || ev->code != BTN_SIDE || ev->value != 1)
        return "a button press written through uinput was not read from " + mouse.Node();
    return {};
}

std::string CheckGrabSilencesOthers(GamingMouse& mouse)
{
    EventReader grabber;
    EventReader other;
    std::string error;
    // Both readers are open before the grab, so the silence of the second one comes from the grab
    // and not from a late open.
    if (!grabber.Open(mouse.Node(), error) || !other.Open(mouse.Node(), error))
        return error;
    if (!grabber.Grab(true))
        return "EVIOCGRAB failed";
    if (!MarkerReaches(mouse, grabber, 11))
        return "the grabbing reader did not get the marker";
    if (MarkerReaches(mouse, other, 12))
        return "another reader got an event of a grabbed device";
    // The ungrab result is not checked here; the next marker shows whether events flow to the
    // other reader again.
    grabber.Grab(false);
    if (!MarkerReaches(mouse, other, 13))
        return "the device stayed silent after the grab ended";
    return {};
}

// A forked child takes the grab and is then killed without releasing it, which shows that the
// kernel itself drops the grab when the holder's descriptors close.
std::string CheckKilledGrabberGivesBack(GamingMouse& mouse)
{
    int ready[2];
    if (pipe(ready) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(mouse.Node().c_str(), O_RDONLY);
        const char ok = fd >= 0 && ioctl(fd, EVIOCGRAB, 1) == 0 ? '1' : '0';
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        // Keeps the descriptor, and with it the grab, until the parent's SIGKILL.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies early ends the read below, and ok
    // keeps its '0'.
    close(ready[1]);
    char ok = '0';
    // Blocks until the child has tried to grab, so the silence test cannot run too early.
    [[maybe_unused]] ssize_t n = read(ready[0], &ok, 1);
    close(ready[0]);
    EventReader reader;
    std::string error;
    std::string failure;
    if (!reader.Open(mouse.Node(), error))
        failure = error;
    else if (ok != '1')
        failure = "the child could not grab the device";
    else if (MarkerReaches(mouse, reader, 21))
        failure = "the device was not silent while the child held it";
    kill(child, SIGKILL);
    // Waiting for the child's end ensures its descriptors are closed before the device is tested
    // again.
    waitpid(child, nullptr, 0);
    if (failure.empty() && !MarkerReaches(mouse, reader, 22))
        failure = "the device stayed silent after its grabber was killed";
    return failure;
}

// For the record: what writing through uinput and reading the event node
// costs without the host, so the host's figures can be told apart from it.
std::string MeasureUinputLatency(Report& report, GamingMouse& mouse, int presses)
{
    EventReader reader;
    std::string error;
    if (!reader.Open(mouse.Node(), error))
        return error;
    std::vector<long long> samples;
    for (int i = 0; i < presses; ++i) {
        for (bool down : {true, false}) {
            const long long sent = NowMicros();
            mouse.Button(BTN_SIDE, down);
            std::optional<input_event> ev;
            // Skips the sync events that follow each button change; an empty result means a second
            // passed without an event.
            while ((ev = reader.Next(Millis(1000))) && ev->type != EV_KEY) {
            }
            if (!ev)
                return "press " + std::to_string(i + 1) + " was not read back";
            // Only presses are timed, but releases are read back too, or the next press would pick
            // up the old release.
            if (down)
                samples.push_back(Micros(*ev) - sent);
        }
    }
    ReportLatency(report, "rig_latency", samples);
    return {};
}

} // namespace

void RunRigChecks(Report& report, const Settings& settings)
{
    GamingMouse mouse;
    std::string error;
    if (!mouse.Create(error)) {
        // Without a mouse none of the checks can run, so each name is reported as failed rather
        // than missing from the output.
        for (const char* name : {"rig_uinput_node", "rig_grab", "rig_killed_grabber", "rig_latency"})
            report.Result(name, error);
        return;
    }
    report.Result("rig_uinput_node", CheckUinputNode(mouse));
    report.Result("rig_grab", CheckGrabSilencesOthers(mouse));
    report.Result("rig_killed_grabber", CheckKilledGrabberGivesBack(mouse));
    report.Result("rig_latency", MeasureUinputLatency(report, mouse, Presses(settings)));
}

} // namespace q5k
