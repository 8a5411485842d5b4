// startup_probe PROGRAM TITLE RUNS
// Starts PROGRAM RUNS times on the X server of $DISPLAY and measures, for each
// run, the time from the start to the moment a top-level window titled TITLE
// is mapped, and the program's resident memory then. Each run is closed by
// posting 1245 to TITLE on the window bus. Prints every run and the medians.
#include "platform/windowbus.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM TITLE RUNS\n");
        return 2;
    }
    const char* program = argv[1];
    const char* title = argv[2];
    const int runs = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);

    std::vector<double> times, memory;
    for (int run = 0; run < runs; ++run) {
        XSync(display, True);
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
        bool mapped = false;
        while (!mapped) {
            if (Clock::now() - start > std::chrono::seconds(20))
                break;
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == MapNotify && HasTitle(display, e.xmap.window, title))
                    mapped = true;
            }
            if (!mapped)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const long kib = ResidentKiB(pid);
        if (!mapped) {
            std::fprintf(stderr, "run %d: no window \"%s\" within 20 s\n", run + 1, title);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        std::printf("run %d: mapped after %.1f ms, resident %.1f MB\n", run + 1, ms, kib / 1024.0);
        times.push_back(ms);
        memory.push_back(kib / 1024.0);
        // Close it the way another program would, then wait for the end.
        for (int i = 0; i < 100 && !q5::platform::WindowBus::Post(QString::fromUtf8(title), 1245); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waitpid(pid, nullptr, 0);
    }
    std::printf("median over %d runs: %.1f ms to the mapped main window, %.1f MB resident\n", runs,
                Median(times), Median(memory));
    XCloseDisplay(display);
    return 0;
}
