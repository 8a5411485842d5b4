#include "checker.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace q5k {

namespace {

const char* const kScenarios[] = {"host_grab",       "host_key_and_macro", "host_dpi",
                                  "host_next_group", "host_replug",        "host_apply",
                                  "host_latency",    "host_kill",          "host_no_access"};
const std::string kLog = "/tmp/q5-mousehost.log";
const std::string kUserLog = "/tmp/q5-mousehost-user.log";
// Generous: the host is a Qt program started under emulation.
constexpr Millis kStartTimeout(15000);
constexpr Millis kEventTimeout(5000);

std::string ProfileManage()
{
    return std::string(kGuestDataFolder) + "profile_manage.ini";
}

std::optional<std::string> PlugState()
{
    return IniValue(ProfileManage(), "MOUSE_PLUG_IN", "1");
}

bool IsKey(const input_event& ev, int code, int value)
{
    return ev.type == EV_KEY && ev.code == code && ev.value == value;
}

std::string Describe(const std::vector<input_event>& keys)
{
    std::string text;
    for (const input_event& ev : keys)
        text += " " + std::to_string(ev.code) + (ev.value ? "v" : "^");
    return text.empty() ? " nothing" : text;
}

// One host, the gaming mouse it takes, and readers of the host's virtual
// devices, shared by the scenarios in the order they run.
class HostChecks
{
public:
    HostChecks(Report& report, const Settings& settings) : m_report(report), m_settings(settings) {}

    void Run();

private:
    std::string StartHost();
    std::string FindVirtualDevices();
    // Waits until the host holds the gaming mouse: a marker no longer reaches
    // a reader of its node.
    std::string WaitUntilTaken();
    // Clicks `button` and expects exactly `expected` on the virtual keyboard.
    std::string ExpectKeysFor(int button, const std::vector<std::pair<int, int>>& expected);

    // Starts the host and waits until it holds the mouse; what the other
    // scenarios need.
    std::string Take();
    std::string Grab();
    std::string KeyAndMacro();
    std::string Dpi();
    std::string NextGroup();
    std::string Replug();
    std::string Apply();
    // Makes `profile` current with q5ctl, asks the host to take it over and
    // waits for its answer to the loading window.
    std::string ApplyProfile(const std::string& profile);
    // Runs q5ctl to its end; its output in `output`.
    std::string RunTool(const std::vector<std::string>& args, std::string* output = nullptr);
    std::string Latency();
    std::string Kill();
    std::string NoAccess();

    void Record(const char* name, const std::string& failure);

    Report& m_report;
    const Settings& m_settings;
    std::string m_host;
    GamingMouse m_mouse;
    ChildProcess m_process;
    std::string m_mouseNode;
    std::string m_keyboardNode;
    Collector m_virtualMouse;
    Collector m_keyboard;
    // When ExpectKeysFor last clicked, on the clock of the kernel's stamps.
    long long m_clickedAt = 0;
};

void HostChecks::Record(const char* name, const std::string& failure)
{
    m_report.Result(name, failure);
    if (!failure.empty())
        m_report.LogTail(name, kLog, 15);
}

std::string HostChecks::StartHost()
{
    mkdir("/run/q5", 0700);
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=/run/q5",
                                    std::string("XDG_CONFIG_HOME=") + kGuestConfigHome, "HOME=/root",
                                    "PATH=/bin"};
    if (auto rules = m_settings.find("qt_logging_rules"); rules != m_settings.end())
        env.push_back("QT_LOGGING_RULES=" + rules->second);
    std::string error;
    if (!m_process.Start({m_host, "--data", kGuestDataFolder, "--input", "/dev/input"}, env, kLog, -1, error))
        return error;
    return {};
}

std::string HostChecks::FindVirtualDevices()
{
    m_mouseNode = FindNodeByName(kVirtualMouseName, kStartTimeout);
    m_keyboardNode = FindNodeByName(kVirtualKeyboardName, kStartTimeout);
    if (m_mouseNode.empty() || m_keyboardNode.empty())
        return m_process.Running() ? "the host made no virtual mouse and keyboard"
                                   : "the host ended at start";
    std::string error;
    if (!m_virtualMouse.Start(m_mouseNode, error) || !m_keyboard.Start(m_keyboardNode, error))
        return error;
    return {};
}

std::string HostChecks::WaitUntilTaken()
{
    EventReader reader;
    std::string error;
    if (!reader.Open(m_mouse.Node(), error))
        return error;
    int marker = 100;
    if (!WaitFor([&] { return !MarkerReaches(m_mouse, reader, ++marker); }, kStartTimeout))
        return "the host did not grab " + m_mouse.Node();
    return {};
}

std::string HostChecks::ExpectKeysFor(int button, const std::vector<std::pair<int, int>>& expected)
{
    const size_t from = m_keyboard.Count();
    m_clickedAt = NowMicros();
    m_mouse.Click(button);
    const bool seen = m_keyboard.WaitUntil(
        [&](const std::vector<input_event>& events) {
            return KeyEvents(events, from).size() >= expected.size();
        },
        kEventTimeout);
    const auto keys = KeyEvents(m_keyboard.Events(), from);
    bool same = seen && keys.size() == expected.size();
    for (size_t i = 0; same && i < keys.size(); ++i)
        same = IsKey(keys[i], expected[i].first, expected[i].second);
    if (!same)
        return "button " + std::to_string(button) + " gave" + Describe(keys);
    return {};
}

// 1: the host finds and grabs the gaming mouse, and what the mouse does comes
// out of the host's virtual mouse, which carries the mouse's identity. The
// phys comes last: the other checks still run when only it is wrong.
std::string HostChecks::Take()
{
    std::string error;
    if (!m_mouse.Create(error))
        return error;
    if (std::string e = StartHost(); !e.empty())
        return e;
    if (std::string e = FindVirtualDevices(); !e.empty())
        return e;
    return WaitUntilTaken();
}

std::string HostChecks::Grab()
{
    const std::string own = SysfsInputFolder(m_mouseNode);
    const std::string id = ReadTrimmed(own + "/id/bustype") + ":" + ReadTrimmed(own + "/id/vendor") + ":" +
                           ReadTrimmed(own + "/id/product");
    const std::string want = "0003:" + std::string(kMouseId);
    if (id != want)
        return "the virtual mouse is " + id + ", not the gaming mouse's " + want;
    std::string error;
    EventReader own_reader;
    if (!own_reader.Open(m_mouse.Node(), error))
        return error;
    const size_t from = m_virtualMouse.Count();
    m_mouse.Move(6, -4);
    m_mouse.Wheel(1);
    m_mouse.Click(BTN_LEFT);
    if (!m_virtualMouse.WaitUntil(
            [&](const std::vector<input_event>& events) {
                return std::any_of(events.begin() + from, events.end(),
                                   [](const input_event& ev) { return IsKey(ev, BTN_LEFT, 0); });
            },
            kEventTimeout))
        return "a left click did not come out of the virtual mouse";
    if (own_reader.Pending())
        return "another reader of the grabbed mouse's node still gets its events";
    const auto events = m_virtualMouse.Events();
    int dx = 0, dy = 0, wheel = 0;
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i].type == EV_REL && events[i].code == REL_X)
            dx += events[i].value;
        if (events[i].type == EV_REL && events[i].code == REL_Y)
            dy += events[i].value;
        if (events[i].type == EV_REL && events[i].code == REL_WHEEL)
            wheel += events[i].value;
    }
    const int wantX = 6 * kStageRatio.num / kStageRatio.den;
    const int wantY = -4 * kStageRatio.num / kStageRatio.den;
    if (dx != wantX || dy != wantY)
        return "motion (6, -4) came out as (" + std::to_string(dx) + ", " + std::to_string(dy) + "), not (" +
               std::to_string(wantX) + ", " + std::to_string(wantY) + ")";
    if (wheel <= 0)
        return "a wheel notch up did not scroll up";
    for (const std::string& node : {m_mouseNode, m_keyboardNode}) {
        const std::string phys = ReadTrimmed(SysfsInputFolder(node) + "/phys");
        if (phys != kHostPhys)
            return node + " has phys \"" + phys + "\", not \"" + kHostPhys + "\"";
    }
    return {};
}

// 2: button 4 a key, button 5 a macro with pauses, played twice.
std::string HostChecks::KeyAndMacro()
{
    const int a = kGroup1Button4.evdev;
    if (std::string e = ExpectKeysFor(BTN_SIDE, {{a, 1}, {a, 0}}); !e.empty())
        return e;

    std::vector<std::pair<int, int>> expected;
    std::vector<int> pauses;
    for (int r = 0; r < kMacroRepeats; ++r) {
        for (const MacroStep& step : kMacro) {
            expected.emplace_back(step.key.evdev, step.release ? 0 : 1);
            pauses.push_back(step.pauseUnits * kMacroPauseUnitMs);
        }
    }
    const size_t from = m_keyboard.Count();
    if (std::string e = ExpectKeysFor(BTN_EXTRA, expected); !e.empty())
        return e;
    const auto keys = KeyEvents(m_keyboard.Events(), from);
    // Measured from the click: the host cannot start before it, so no event
    // may come before its pauses are over, however the host keeps time
    // (timers of millisecond resolution aside); a busy emulator only makes
    // events later.
    constexpr long long kEarlyUs = 1000;
    constexpr long long kLateUs = 750000;
    long long due = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const long long at = Micros(keys[i]) - m_clickedAt;
        if (at < due - kEarlyUs || at > due + kLateUs)
            return "macro event " + std::to_string(i + 1) + " came " + std::to_string(at / 1000) +
                   " ms after the click, not " + std::to_string(due / 1000) + " ms";
        due += pauses[i] * 1000LL;
    }
    return {};
}

// 3: the profile's DPI stage scales the motion; no remainder is lost over a
// long run.
std::string HostChecks::Dpi()
{
    const int num = kStageRatio.num;
    const int den = kStageRatio.den;
    constexpr int kMoves = 1000;
    // A real mouse reports at most every millisecond; written all at once,
    // the reports would overrun the kernel's queue for the host's reader
    // under emulation. Each report scaled still moves, so each gives one
    // report out: keep a few in flight.
    constexpr size_t kInFlight = 8;
    const size_t from = m_virtualMouse.Count();
    const auto reportsOut = [from](const std::vector<input_event>& events) {
        return static_cast<size_t>(
            std::count_if(events.begin() + from, events.end(),
                          [](const input_event& ev) { return ev.type == EV_SYN && ev.code == SYN_REPORT; }));
    };
    for (size_t i = 0; i < kMoves; ++i) {
        if (i >= kInFlight &&
            !m_virtualMouse.WaitUntil(
                [&](const std::vector<input_event>& events) { return reportsOut(events) + kInFlight > i; },
                kEventTimeout))
            return "report " + std::to_string(i - kInFlight + 1) + " of the motion did not come out";
        m_mouse.Move(3, -1);
    }
    m_mouse.Click(BTN_LEFT);
    if (!m_virtualMouse.WaitUntil(
            [&](const std::vector<input_event>& events) {
                return std::any_of(events.begin() + from, events.end(),
                                   [](const input_event& ev) { return IsKey(ev, BTN_LEFT, 0); });
            },
            kEventTimeout))
        return "the motion did not come out of the virtual mouse";
    long long dx = 0, dy = 0;
    const auto events = m_virtualMouse.Events();
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i].type == EV_SYN && events[i].code == SYN_DROPPED)
            return "the reader of the virtual mouse fell behind";
        if (events[i].type == EV_REL && events[i].code == REL_X)
            dx += events[i].value;
        if (events[i].type == EV_REL && events[i].code == REL_Y)
            dy += events[i].value;
    }
    const long long wantX = 3LL * kMoves * num / den;
    const long long wantY = -1LL * kMoves * num / den;
    if (dx != wantX || dy != wantY)
        return "motion (" + std::to_string(3 * kMoves) + ", " + std::to_string(-kMoves) + ") at " +
               std::to_string(num) + "/" + std::to_string(den) + " came out as (" + std::to_string(dx) +
               ", " + std::to_string(dy) + "), not (" + std::to_string(wantX) + ", " + std::to_string(wantY) +
               ")";
    return {};
}

// 4: button 8 switches to the next group, where button 4 sends another key;
// four more switches come round to the first group again.
std::string HostChecks::NextGroup()
{
    const int a = kGroup1Button4.evdev;
    const int b = kGroup2Button4.evdev;
    const size_t from = m_keyboard.Count();
    m_mouse.Click(BTN_TASK);
    if (std::string e = ExpectKeysFor(BTN_SIDE, {{b, 1}, {b, 0}}); !e.empty())
        return "after next group: " + e;
    for (int i = 0; i < 4; ++i)
        m_mouse.Click(BTN_TASK);
    if (std::string e = ExpectKeysFor(BTN_SIDE, {{a, 1}, {a, 0}}); !e.empty())
        return "after five group switches: " + e;
    if (KeyEvents(m_keyboard.Events(), from).size() != 4)
        return "the group switches sent keys of their own";
    return {};
}

// 5: unplugged and plugged again, the mouse is taken back with the profile
// applied, without any request.
std::string HostChecks::Replug()
{
    m_mouse.Destroy();
    if (!WaitFor([] { return PlugState() == "0"; }, kEventTimeout))
        return "MOUSE_PLUG_IN stayed " + PlugState().value_or("missing") + " with the mouse removed";
    std::string error;
    if (!m_mouse.Create(error))
        return error;
    if (!WaitFor([] { return PlugState() == "1"; }, kStartTimeout))
        return "MOUSE_PLUG_IN stayed " + PlugState().value_or("missing") + " with the mouse back";
    if (std::string e = WaitUntilTaken(); !e.empty())
        return e;
    // The host may make its virtual devices anew for the mouse.
    if (std::string e = FindVirtualDevices(); !e.empty())
        return e;
    const int a = kGroup1Button4.evdev;
    return ExpectKeysFor(BTN_SIDE, {{a, 1}, {a, 0}});
}

std::string HostChecks::RunTool(const std::vector<std::string>& args, std::string* output)
{
    const std::string log = "/tmp/q5ctl.out";
    std::vector<std::string> argv = {m_settings.at("q5ctl")};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess tool;
    std::string error;
    if (!tool.Start(argv, {"XDG_RUNTIME_DIR=/run/q5", "HOME=/root", "PATH=/bin"}, log, -1, error))
        return error;
    if (!WaitFor([&] { return !tool.Running(); }, kStartTimeout)) {
        tool.Kill();
        return "q5ctl " + args[0] + " did not end";
    }
    if (output)
        *output = ReadFile(log);
    if (!WIFEXITED(tool.ExitStatus()) || WEXITSTATUS(tool.ExitStatus()) != 0)
        return "q5ctl " + args[0] + " failed: " + ReadFile(log);
    return {};
}

std::string HostChecks::ApplyProfile(const std::string& profile)
{
    if (std::string e = RunTool({"ini", "set", ProfileManage(), "CURRENT_PROFILE", "1", profile}); !e.empty())
        return e;
    const std::string& loading = m_settings.at("bus_loading");
    const std::string answers = "/tmp/q5ctl-listen.out";
    ChildProcess listener;
    std::string error;
    if (!listener.Start({m_settings.at("q5ctl"), "listen", loading, "--count", "1", "--timeout", "20"},
                        {"XDG_RUNTIME_DIR=/run/q5", "HOME=/root", "PATH=/bin"}, answers, -1, error))
        return error;
    if (!WaitFor([&] { return RunTool({"find", loading}).empty(); }, kStartTimeout))
        return "q5ctl listen did not publish " + loading;
    if (std::string e = RunTool({"post", m_settings.at("bus_host"), m_settings.at("bus_apply")}); !e.empty())
        return e;
    if (!WaitFor([&] { return !listener.Running(); }, kStartTimeout))
        return "the host did not answer the request to take " + profile + " over";
    const std::string answer = ReadFile(answers);
    if (answer.compare(0, m_settings.at("bus_done").size() + 1, m_settings.at("bus_done") + " ") != 0)
        return "the host answered \"" + answer + "\" to the request to take " + profile + " over";
    return {};
}

// Another profile made current and taken over on request changes what the
// buttons do; the first one back restores them.
std::string HostChecks::Apply()
{
    if (std::string e = ApplyProfile(kOtherProfile); !e.empty())
        return e;
    const int c = kOtherButton4.evdev;
    if (std::string e = ExpectKeysFor(BTN_SIDE, {{c, 1}, {c, 0}}); !e.empty())
        return "with " + std::string(kOtherProfile) + ": " + e;
    if (std::string e = ApplyProfile(kDefaultProfile); !e.empty())
        return e;
    const int a = kGroup1Button4.evdev;
    if (std::string e = ExpectKeysFor(BTN_SIDE, {{a, 1}, {a, 0}}); !e.empty())
        return "with " + std::string(kDefaultProfile) + " again: " + e;
    return {};
}

// For the record only: the time from writing a press of button 4 to the
// kernel's stamp on the key the host writes.
std::string HostChecks::Latency()
{
    const int presses = Presses(m_settings);
    const int a = kGroup1Button4.evdev;
    std::vector<long long> latencies;
    for (int i = 0; i < presses; ++i) {
        for (int value : {1, 0}) {
            const size_t from = m_keyboard.Count();
            const long long sent = NowMicros();
            m_mouse.Button(BTN_SIDE, value == 1);
            long long stamp = -1;
            m_keyboard.WaitUntil(
                [&](const std::vector<input_event>& events) {
                    for (size_t k = from; k < events.size(); ++k) {
                        if (IsKey(events[k], a, value)) {
                            stamp = Micros(events[k]);
                            return true;
                        }
                    }
                    return false;
                },
                kEventTimeout);
            if (stamp < 0)
                return "press " + std::to_string(i + 1) + " of button 4 gave no key";
            if (value == 1)
                latencies.push_back(stamp - sent);
        }
    }
    ReportLatency(m_report, "host_latency", latencies);
    return {};
}

// 6: the host killed while a key is held: nothing stays held, and the mouse
// is the desktop's again.
std::string HostChecks::Kill()
{
    const int a = kGroup1Button4.evdev;
    const size_t from = m_keyboard.Count();
    m_mouse.Button(BTN_SIDE, true);
    if (!m_keyboard.WaitUntil(
            [&](const std::vector<input_event>& events) {
                return std::any_of(events.begin() + from, events.end(),
                                   [&](const input_event& ev) { return IsKey(ev, a, 1); });
            },
            kEventTimeout))
        return "button 4 held gave no key press";
    m_process.Kill();
    // Either the host's keyboard says the key is up, or it is gone, and the
    // kernel releases what a removed device held.
    const bool released = m_keyboard.WaitUntil(
        [&](const std::vector<input_event>& events) {
            return std::any_of(events.begin() + from, events.end(),
                               [&](const input_event& ev) { return IsKey(ev, a, 0); });
        },
        kEventTimeout);
    if (!released && !m_keyboard.Gone())
        return "the key stayed pressed on the host's virtual keyboard";
    m_report.Info("host_kill", released ? "the virtual keyboard released the key"
                                        : "the virtual keyboard was removed with the key held");
    if (KeyDownAnywhere(a))
        return "a device still holds the key down";
    EventReader reader;
    std::string error;
    if (!reader.Open(m_mouse.Node(), error))
        return error;
    const bool back = MarkerReaches(m_mouse, reader, 61);
    m_mouse.Button(BTN_SIDE, false);
    if (!back)
        return "the mouse's own node stayed silent after the host was killed";
    return {};
}

// 7: a user who may not open the mouse's node: the host names the node and
// the reason, and then ends or waits without using the processor.
std::string HostChecks::NoAccess()
{
    constexpr int kUser = 1000;
    const std::string data = "/tmp/user-data/";
    const std::string runtime = "/tmp/user-runtime";
    mkdir(data.c_str(), 0700);
    mkdir((data + "Profiles").c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    WriteFile(data + "profile_manage.ini", ReadFile(ProfileManage()));
    for (const std::string& path : {data, data + "Profiles", data + "profile_manage.ini", runtime}) {
        if (chown(path.c_str(), kUser, kUser) != 0)
            return "chown " + path + " failed";
    }
    // Only the mouse is out of reach: the host could make its own devices.
    chmod("/dev/uinput", 0666);
    ChildProcess host;
    std::string error;
    const bool started =
        host.Start({m_host, "--data", data, "--input", "/dev/input"},
                   {"XDG_RUNTIME_DIR=" + runtime, "HOME=/tmp", "PATH=/bin"}, kUserLog, kUser, error);
    std::string failure;
    if (!started) {
        failure = error;
    } else {
        const std::string node = m_mouse.Node();
        const bool told = WaitFor(
            [&] {
                const std::string log = ReadFile(kUserLog);
                return log.find(node) != std::string::npos &&
                       log.find(std::strerror(EACCES)) != std::string::npos;
            },
            kStartTimeout);
        if (!told) {
            failure = "the host did not say it could not open " + node + " (" + std::strerror(EACCES) + ")";
        } else if (host.Running()) {
            const Millis before = host.CpuTime();
            const auto start = Clock::now();
            WaitFor([&] { return !host.Running(); }, Millis(2000));
            const auto wall = std::chrono::duration_cast<Millis>(Clock::now() - start);
            const Millis used = host.Running() ? host.CpuTime() - before : Millis(0);
            m_report.Info("host_no_access", "while waiting: " + std::to_string(used.count()) +
                                                " ms of processor in " + std::to_string(wall.count()) +
                                                " ms");
            if (used * 5 > wall)
                failure = "the host keeps the processor busy while it cannot open the mouse";
        }
    }
    host.Kill();
    chmod("/dev/uinput", 0600);
    if (!failure.empty())
        m_report.LogTail("host_no_access", kUserLog, 15);
    return failure;
}

void HostChecks::Run()
{
    auto host = m_settings.find("host");
    if (host == m_settings.end() || access(host->second.c_str(), X_OK) != 0) {
        const std::string why = m_settings.count("host_missing")
                                    ? m_settings.at("host_missing")
                                    : std::string("q5-mousehost is not in the guest");
        for (const char* name : kScenarios)
            m_report.Skip(name, why);
        return;
    }
    m_host = host->second;
    const std::string taken = Take();
    if (!taken.empty()) {
        Record("host_grab", taken);
        for (const char* name : kScenarios) {
            if (std::strcmp(name, "host_grab") != 0 && std::strcmp(name, "host_no_access") != 0)
                m_report.Result(name, "the host did not take the mouse");
        }
    } else {
        Record("host_grab", Grab());
        Record("host_key_and_macro", KeyAndMacro());
        Record("host_dpi", Dpi());
        Record("host_next_group", NextGroup());
        Record("host_replug", Replug());
        Record("host_apply", Apply());
        Record("host_latency", Latency());
        Record("host_kill", Kill());
    }
    m_process.Kill();
    m_keyboard.Stop();
    m_virtualMouse.Stop();
    if (!m_mouse.Exists()) {
        std::string error;
        m_mouse.Create(error);
    }
    Record("host_no_access", NoAccess());
}

} // namespace

void RunHostChecks(Report& report, const Settings& settings)
{
    HostChecks(report, settings).Run();
}

} // namespace q5k
