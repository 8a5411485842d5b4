// startup_probe RUNS PROGRAM TITLE [BARE_PROGRAM BARE_TITLE]
// Starts PROGRAM RUNS times on the X server of $DISPLAY and measures, for each
// run, the time from the start to the moment a top-level window titled TITLE
// is mapped, and the program's resident memory and minor page faults then.
// Each run is closed by posting close-as-Cancel to TITLE on the window bus.
//
// With BARE_PROGRAM, every run also starts that program with the mapped
// window's width and height as its arguments and measures it the same way
// (closed by SIGTERM); the two alternate which goes first, so a change of
// load on the machine weighs on both alike. Prints every run, the medians
// and the ratio of the two.
#include "platform/busaddresses.h"
#include "platform/windowbus.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target
{
    std::string program;
    std::string title;
    bool closeByBus = true;
    std::vector<std::string> args;
};

struct Sample
{
    double ms = 0;
    double residentMB = 0;
    double minorFaults = 0;
    int width = 0;
    int height = 0;
};

bool HasTitle(Display* display, Window w, const char* title)
{
    char* name = nullptr;
    if (!XFetchName(display, w, &name) || !name)
        return false;
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    return match;
}

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Field 10 of /proc/PID/stat; the name in field 2 may hold blanks, so count
// from the closing parenthesis.
long MinorFaults(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int n = 3; n <= 10 && fields >> field; ++n) {
    }
    return std::strtol(field.c_str(), nullptr, 10);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::optional<Sample> Measure(Display* display, const Target& target)
{
    XSync(display, True);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(target.program.c_str()));
    for (const std::string& a : target.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    Window window = 0;
    while (!window) {
        if (Clock::now() - start > std::chrono::seconds(20))
            break;
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapNotify && HasTitle(display, e.xmap.window, target.title.c_str()))
                window = e.xmap.window;
        }
        if (!window)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Sample sample;
    sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.residentMB = ResidentKiB(pid) / 1024.0;
    sample.minorFaults = double(MinorFaults(pid));
    if (!window) {
        std::fprintf(stderr, "no window \"%s\" within 20 s\n", target.title.c_str());
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
        sample.width = attributes.width;
        sample.height = attributes.height;
    }
    if (target.closeByBus) {
        // Close it the way another program would, then wait for the end.
        for (int i = 0; i < 100 && !q5::platform::WindowBus::Post(QString::fromStdString(target.title),
                                                                  q5::platform::bus::kCloseAsCancel);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
        kill(pid, SIGTERM);
    }
    waitpid(pid, nullptr, 0);
    return sample;
}

struct Series
{
    std::vector<double> ms, residentMB, faults;

    void Add(const Sample& s)
    {
        ms.push_back(s.ms);
        residentMB.push_back(s.residentMB);
        faults.push_back(s.minorFaults);
    }
    void Print(const char* name) const
    {
        std::printf("%-12s median over %zu runs: %.1f ms to the mapped window, %.1f MB resident, %.0f minor "
                    "page faults\n",
                    name, ms.size(), Median(ms), Median(residentMB), Median(faults));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: startup_probe RUNS PROGRAM TITLE [BARE_PROGRAM BARE_TITLE]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const Target program{argv[2], argv[3], true, {}};
    const bool withBare = argc == 6;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    // One start that is not counted: it makes the data folder on a fresh
    // account, fills the file cache, and tells the window's size.
    const std::optional<Sample> first = Measure(display, program);
    if (!first)
        return 1;
    Target bare;
    if (withBare) {
        bare = Target{argv[4], argv[5], false, {std::to_string(first->width), std::to_string(first->height)}};
        if (!Measure(display, bare))
            return 1;
        std::printf("main window %dx%d; the bare window is made the same size\n", first->width,
                    first->height);
    }

    Series ours, yardstick;
    for (int run = 0; run < runs; ++run) {
        const bool bareFirst = withBare && run % 2 == 1;
        for (int turn = 0; turn < (withBare ? 2 : 1); ++turn) {
            const bool isBare = bareFirst ? turn == 0 : turn == 1;
            const std::optional<Sample> s = Measure(display, isBare ? bare : program);
            if (!s)
                return 1;
            (isBare ? yardstick : ours).Add(*s);
            std::printf("run %d %-7s mapped after %6.1f ms, resident %5.1f MB, %6.0f minor page faults\n",
                        run + 1, isBare ? "bare" : "program", s->ms, s->residentMB, s->minorFaults);
        }
    }
    ours.Print("program:");
    if (withBare) {
        yardstick.Print("bare window:");
        const double ratio = Median(ours.ms) / std::max(Median(yardstick.ms), 1e-9);
        std::printf("ratio of the medians: %.2f\n", ratio);
    }
    XCloseDisplay(display);
    return 0;
}
