#pragma once

// What the guest-side checker needs of the kernel's input layer: a gaming
// mouse made through uinput, readers of event nodes, the nodes found by
// device name through sysfs (no udev runs in the guest), and child processes.
// Plain C++ and libevdev, so the checker links statically.

#include "scenario.h"

#include <linux/input.h>
#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct libevdev;
struct libevdev_uinput;

namespace q5k {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// A mouse with the ten buttons of the real one (left, right, middle, side,
// extra, forward, back, task), a high-resolution wheel and a marker event
// (MSC_SCAN) the readers of its own node can wait for.
class GamingMouse
{
public:
    static constexpr const char* kName = "Q5 Kernel Rig Gaming Mouse";
    static constexpr const char* kPhys = "q5-kernel-rig/input0";

    GamingMouse();
    ~GamingMouse();
    GamingMouse(const GamingMouse&) = delete;
    GamingMouse& operator=(const GamingMouse&) = delete;

    bool Create(std::string& error);
    void Destroy();
    bool Exists() const { return m_uinput != nullptr; }
    // /dev/input/eventN of the device.
    const std::string& Node() const { return m_node; }

    void Button(int code, bool down);
    void Click(int code);
    void Move(int dx, int dy);
    void Wheel(int notches);
    void Marker(int value);
    // Each of the above ends with a SYN_REPORT; Raw does not.
    void Raw(int type, int code, int value);
    void Sync();

private:
    libevdev* m_template = nullptr;
    libevdev_uinput* m_uinput = nullptr;
    int m_fd = -1;
    std::string m_node;
};

// A non-blocking reader of one event node, with the kernel's time stamps on
// CLOCK_MONOTONIC so they compare with clock_gettime in this process.
class EventReader
{
public:
    EventReader() = default;
    ~EventReader();
    EventReader(const EventReader&) = delete;
    EventReader& operator=(const EventReader&) = delete;

    bool Open(const std::string& node, std::string& error);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // The next event, waiting up to `timeout`; nothing on timeout. Once the
    // device is gone, Gone() is true and nothing more comes.
    std::optional<input_event> Next(Millis timeout);
    // An event without waiting, if one is queued.
    std::optional<input_event> Pending() { return Next(Millis(0)); }
    bool Gone() const { return m_gone; }

    bool Grab(bool on);

private:
    int m_fd = -1;
    bool m_gone = false;
};

// The input device named `name`, found through /sys/class/input: its
// /dev/input/eventN, waiting up to `timeout` for it to appear. Empty when it
// does not.
std::string FindNodeByName(const std::string& name, Millis timeout);
// The sysfs attribute folder (…/inputN) of an event node.
std::string SysfsInputFolder(const std::string& node);
std::string ReadTrimmed(const std::string& path);
std::vector<std::string> EventNodes();

// Whether a key is down on any input device now (EVIOCGKEY).
bool KeyDownAnywhere(int code);

// A child process with its stderr sent to a file.
class ChildProcess
{
public:
    ~ChildProcess();
    // `uid` >= 0 drops to that user (and group) first.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& logPath, int uid, std::string& error);
    pid_t Pid() const { return m_pid; }
    bool Running();
    // SIGKILL and reap; true when it had to be killed.
    bool Kill();
    // SIGTERM, then SIGKILL after `grace`.
    void Stop(Millis grace);
    int ExitStatus() const { return m_status; }
    // CPU time used so far (user + system), from /proc.
    Millis CpuTime() const;

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& text);
// The value of `key` in `[section]` of a small INI file; nothing when missing.
std::optional<std::string> IniValue(const std::string& path, const std::string& section,
                                    const std::string& key);

// Polls `done` every few milliseconds until it holds or `timeout` passes.
template <typename F> bool WaitFor(F done, Millis timeout)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= end)
            return false;
        struct timespec ts = {0, 5'000'000};
        nanosleep(&ts, nullptr);
    }
    return true;
}

} // namespace q5k
