// The device host's added latency: from an event read off the mouse to its
// result written out, for every event of a 1000 Hz stream of motion with a
// button press every 100 events. Each event is read from a pipe and every
// result written to another, the system calls the host makes with a real
// mouse (read on the event node, write on uinput). Prints the median and p99
// over 10^5 events, and the CPU time the whole stream took per second of
// input, which is the share of a core a 1000 Hz mouse costs.
#include "mousehost/remapengine.h"

#include <linux/input-event-codes.h>
#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace q5;
using namespace q5::mousehost;

namespace {

class PipeSink : public EventSink
{
public:
    explicit PipeSink(int fd) : m_fd(fd) {}
    void Write(Target, const InputEvent& e) override
    {
        input_event ev{};
        ev.type = e.type;
        ev.code = e.code;
        ev.value = e.value;
        if (::write(m_fd, &ev, sizeof ev) != sizeof ev)
            std::perror("write");
    }

private:
    int m_fd;
};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main()
{
    int in[2], out[2];
    // The result side never blocks: an event may give nothing to write.
    if (::pipe(in) != 0 || ::pipe2(out, O_NONBLOCK) != 0)
        return 1;
    PipeSink sink(out[1]);
    RemapEngine engine(sink);
    SettingsRecord raw{};
    InitSettings(raw);
    SettingsRecord profile{};
    CheckSettings(profile, raw);
    profile.groups[0].buttons[3].ButtonFunc = FUNC_SINGLE_KEY; // a remapped button, not a pass-through
    profile.groups[0].buttons[3].ButtonID = 0x04;
    profile.Profile = 0;
    engine.SetProfile(profile);
    engine.SetReferenceDpi(800, 800); // stage 3 at 3200 DPI: every motion event is scaled

    constexpr int kEvents = 100000;
    std::vector<double> latencies;
    latencies.reserve(kEvents);
    std::vector<char> drain(1 << 16);
    const double cpuStart = CpuSeconds();
    for (int i = 0; i < kEvents; ++i) {
        input_event ev{};
        ev.type = EV_REL;
        ev.code = (i & 1) ? REL_Y : REL_X;
        ev.value = (i % 7) - 3;
        if (i % 100 == 0) {
            ev.type = EV_KEY;
            ev.code = BTN_SIDE;
            ev.value = (i / 100) & 1;
        }
        input_event syn{};
        syn.type = EV_SYN;
        syn.code = SYN_REPORT;
        if (::write(in[1], &ev, sizeof ev) != sizeof ev || ::write(in[1], &syn, sizeof syn) != sizeof syn)
            return 1;
        const auto start = std::chrono::steady_clock::now();
        input_event read[2];
        if (::read(in[0], read, sizeof read) != sizeof read)
            return 1;
        const RemapEngine::Time now = i * 1000;
        for (const input_event& e : read)
            engine.Feed({e.type, e.code, e.value}, now);
        const auto end = std::chrono::steady_clock::now();
        latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (::read(out[0], drain.data(), drain.size()) < 0 && errno != EAGAIN)
            return 1;
    }
    const double cpu = CpuSeconds() - cpuStart;
    std::sort(latencies.begin(), latencies.end());
    std::printf("added latency over %d events: median %.2f us, p99 %.2f us, max %.2f us\n", kEvents,
                latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], latencies.back());
    // kEvents events at 1000 Hz are kEvents / 1000 seconds of input.
    std::printf(
        "CPU for a 1000 Hz stream: %.3f%% of a core (%.3f s for %d s of input; the pipe writes of the "
        "input side included)\n",
        100.0 * cpu / (kEvents / 1000.0), cpu, kEvents / 1000);
    return 0;
}
