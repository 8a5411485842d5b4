/*
 * Wraps uinput, evdev, sysfs and fork so that callers deal in node paths, events and error texts.
 * The mouse builds its device from a libevdev template and sends its events through Raw, while a
 * reader pulls them from a node against a deadline. Nodes are matched by their name in sysfs, and
 * the small file lookups rest on ReadFile, where a missing file reads as empty text. Mouse, reader
 * and child each give up their kernel resource in the destructor.
 */
#include "evdevio.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/uinput.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace q5k {

GamingMouse::GamingMouse() = default;

GamingMouse::~GamingMouse()
{
    Destroy();
}

bool GamingMouse::Create(std::string& error)
{
    Destroy();
    m_template = libevdev_new();
    libevdev_set_name(m_template, kName);
    libevdev_set_phys(m_template, kPhys);
    libevdev_set_id_bustype(m_template, BUS_USB);
    libevdev_set_id_vendor(m_template, kMouseVendor);
    libevdev_set_id_product(m_template, kMouseProduct);
    for (int code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK, BTN_TASK})
        libevdev_enable_event_code(m_template, EV_KEY, code, nullptr);
    for (int code : {REL_X, REL_Y, REL_WHEEL, REL_WHEEL_HI_RES})
        libevdev_enable_event_code(m_template, EV_REL, code, nullptr);
    libevdev_enable_event_code(m_template, EV_MSC, MSC_SCAN, nullptr);
    // libevdev keeps the phys set above to itself: only UI_SET_PHYS on the
    // uinput descriptor before the device is made gives the device one.
    m_fd = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        error = std::string("cannot open /dev/uinput: ") + std::strerror(errno);
        return false;
    }
    ioctl(m_fd, UI_SET_PHYS, kPhys);
    const int rc = libevdev_uinput_create_from_device(m_template, m_fd, &m_uinput);
    if (rc != 0) {
        error = std::string("cannot make the gaming mouse through /dev/uinput: ") + std::strerror(-rc);
        m_uinput = nullptr;
        return false;
    }
    // libevdev finds the node through sysfs; without sysfs this is null.
    const char* node = libevdev_uinput_get_devnode(m_uinput);
    m_node = node ? node : "";
    if (m_node.empty()) {
        error = "the gaming mouse has no event node (is /sys mounted?)";
        return false;
    }
    return true;
}

void GamingMouse::Destroy()
{
    // The device goes first, while its descriptor is still open. libevdev does not close a
    // descriptor the caller supplied, so that is done here.
    if (m_uinput)
        libevdev_uinput_destroy(m_uinput);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (m_template)
        libevdev_free(m_template);
    m_uinput = nullptr;
    m_template = nullptr;
    m_node.clear();
}

void GamingMouse::Raw(int type, int code, int value)
{
    // Without a device the event is dropped silently, so the senders below may be called after
    // Destroy.
    if (m_uinput)
        libevdev_uinput_write_event(m_uinput, type, code, value);
}

void GamingMouse::Sync()
{
    Raw(EV_SYN, SYN_REPORT, 0);
}

void GamingMouse::Button(int code, bool down)
{
    Raw(EV_KEY, code, down ? 1 : 0);
    Sync();
}

void GamingMouse::Click(int code)
{
    Button(code, true);
    Button(code, false);
}

void GamingMouse::Move(int dx, int dy)
{
    // A zero axis is left out; Move(0, 0) sends just the SYN_REPORT.
    if (dx)
        Raw(EV_REL, REL_X, dx);
    if (dy)
        Raw(EV_REL, REL_Y, dy);
    Sync();
}

void GamingMouse::Wheel(int notches)
{
    Raw(EV_REL, REL_WHEEL, notches);
    // The high-resolution axis counts 120 per notch, so Wheel(-2) sends -2 and -240 in one report.
    Raw(EV_REL, REL_WHEEL_HI_RES, notches * 120);
    Sync();
}

void GamingMouse::Marker(int value)
{
    Raw(EV_MSC, MSC_SCAN, value);
    Sync();
}

EventReader::~EventReader()
{
    Close();
}

bool EventReader::Open(const std::string& node, std::string& error)
{
    Close();
    m_fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = "cannot open " + node + ": " + std::strerror(errno);
        return false;
    }
    int clock = CLOCK_MONOTONIC;
    ioctl(m_fd, EVIOCSCLOCKID, &clock);
    m_gone = false;
    return true;
}

void EventReader::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

std::optional<input_event> EventReader::Next(Millis timeout)
{
    if (m_fd < 0 || m_gone)
        return std::nullopt;
    // The deadline is fixed once, so an interrupted poll does not lengthen the wait. The read
    // comes before the time check, which is how a zero timeout still returns a queued event.
    const auto end = Clock::now() + timeout;
    for (;;) {
        input_event ev{};
        const ssize_t n = read(m_fd, &ev, sizeof ev);
        if (n == static_cast<ssize_t>(sizeof ev))
            return ev;
        // A removed device reads as ENODEV. The flag sticks until Open succeeds again; other hard
        // errors return nothing without setting it.
        if (n < 0 && errno == ENODEV) {
            m_gone = true;
            return std::nullopt;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        pollfd p{m_fd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

bool EventReader::Grab(bool on)
{
    return m_fd >= 0 && ioctl(m_fd, EVIOCGRAB, on ? 1 : 0) == 0;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the state is tested, since a full disk may show only when the buffer is
    // written out.
    return static_cast<bool>(out.flush());
}

std::string ReadTrimmed(const std::string& path)
{
    std::string text = ReadFile(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::vector<std::string> EventNodes()
{
    std::vector<std::string> nodes;
    if (DIR* dir = opendir("/sys/class/input")) {
        while (dirent* entry = readdir(dir)) {
            // The folder also lists entries such as mouse0 and input3, which are not event nodes.
            if (std::strncmp(entry->d_name, "event", 5) == 0)
                nodes.push_back(std::string("/dev/input/") + entry->d_name);
        }
        closedir(dir);
    }
    return nodes;
}

std::string SysfsInputFolder(const std::string& node)
{
    // "/dev/input/event3" gives "/sys/class/input/event3/device". Without a slash, npos + 1 wraps
    // to 0 and the whole name is used.
    const std::string event = node.substr(node.rfind('/') + 1);
    return "/sys/class/input/" + event + "/device";
}

std::string FindNodeByName(const std::string& name, Millis timeout)
{
    std::string found;
    WaitFor(
        [&] {
            for (const std::string& node : EventNodes()) {
                // devtmpfs makes the node a moment after sysfs shows the device.
                if (ReadTrimmed(SysfsInputFolder(node) + "/name") == name &&
                    access(node.c_str(), F_OK) == 0) {
                    found = node;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool KeyDownAnywhere(int code)
{
    for (const std::string& node : EventNodes()) {
        const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened is skipped, so false covers just the readable devices.
        if (fd < 0)
            continue;
        // One bit per key code: code 30 is bit 6 of byte 3. The code must lie within 0 to KEY_MAX.
        unsigned char keys[KEY_MAX / 8 + 1] = {};
        const bool down =
            ioctl(fd, EVIOCGKEY(sizeof keys), keys) >= 0 && (keys[code / 8] & (1u << (code % 8))) != 0;
        close(fd);
        if (down)
            return true;
    }
    return false;
}

ChildProcess::~ChildProcess()
{
    Kill();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& logPath, int uid, std::string& error)
{
    // These pointers borrow the caller's strings and are built before the fork, leaving the child
    // little more than system calls to make. execve needs the closing null in both arrays.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    m_status = -1;
    m_pid = fork();
    if (m_pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (m_pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (log >= 0) {
            // The copies made by dup2 do not inherit O_CLOEXEC, so they survive execve while the
            // original descriptors close.
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        // Groups and gid must change before the uid, because after setuid the process may no
        // longer change them. A failure ends the child rather than running the program with too
        // many rights.
        if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(126);
        // execve does not search PATH, so argv must be non-empty and begin with a usable path.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // True means only that the fork worked; a failed execve shows up later as exit code 127 in the
    // wait status.
    return true;
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // This also reaps the child, so its status is kept here and the pid cleared; a later signal
    // cannot then hit a process that reuses the number.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        m_pid = -1;
        return false;
    }
    return true;
}

bool ChildProcess::Kill()
{
    // A child that has already ended is reaped by this call and keeps its own status instead of
    // one from SIGKILL.
    if (!Running())
        return false;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &m_status, 0);
    m_pid = -1;
    return true;
}

void ChildProcess::Stop(Millis grace)
{
    if (!Running())
        return;
    kill(m_pid, SIGTERM);
    if (!WaitFor([this] { return !Running(); }, grace))
        Kill();
}

Millis ChildProcess::CpuTime() const
{
    if (m_pid <= 0)
        return Millis(0);
    // Fields 14 and 15 of /proc/PID/stat, after the command name in brackets.
    const std::string stat = ReadFile("/proc/" + std::to_string(m_pid) + "/stat");
    // The command name may itself hold brackets or spaces, so the last bracket marks its end.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return Millis(0);
    // Skipping the bracket and the space puts the stream at field 3, which is why the count below
    // starts there.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stoll(field);
    }
    // Multiplied before dividing to keep the fraction: 25 ticks at 100 per second give 250 ms.
    return Millis(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::optional<std::string> IniValue(const std::string& path, const std::string& section,
                                    const std::string& key)
{
    std::istringstream lines(ReadFile(path));
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        // The match is exact and the first one wins: key "1" takes "1=0" and returns "0", but
        // passes over "10=0" and "1 = 0".
        if (inSection && line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

} // namespace q5k
