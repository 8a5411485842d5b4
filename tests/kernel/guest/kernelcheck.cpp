// The guest side of the real-kernel rig: run from the initramfs's /init on a
// freshly booted kernel with evdev and uinput loaded, it prints one line per
// scenario on the serial console; /init adds "Q5K END" when it returns.

#include "checker.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace q5k {

// Measures from the previous Timing call and moves m_last on. Result calls this first, so the
// timing line precedes the verdict; Skip does not, so time spent before a skip counts towards the
// next result.
void Report::Timing(const std::string& name)
{
    const auto now = Clock::now();
    const auto ms = std::chrono::duration_cast<Millis>(now - m_last).count();
    m_last = now;
    Info("timing", name + " " + std::to_string(ms) + " ms");
}

void Report::Result(const std::string& name, const std::string& failure)
{
    Timing(name);
    // An empty failure text is what marks a pass, so a check must return some text whenever it
    // fails.
    if (failure.empty())
        std::printf("%sPASS %s\n", kLinePrefix, name.c_str());
    else
        std::printf("%sFAIL %s: %s\n", kLinePrefix, name.c_str(), failure.c_str());
}

void Report::Skip(const std::string& name, const std::string& reason)
{
    std::printf("%sSKIP %s: %s\n", kLinePrefix, name.c_str(), reason.c_str());
}

void Report::Info(const std::string& name, const std::string& text)
{
    std::printf("%sINFO %s: %s\n", kLinePrefix, name.c_str(), text.c_str());
}

void Report::LogTail(const std::string& name, const std::string& path, int lines)
{
    std::vector<std::string> all;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    // Compared before subtracting because sizes are unsigned: 50 lines with a limit of 20 start at
    // 30, while 5 lines start at 0 instead of wrapping.
    const size_t from = all.size() > static_cast<size_t>(lines) ? all.size() - lines : 0;
    for (size_t i = from; i < all.size(); ++i)
        Info(name, "log: " + all[i]);
}

Settings ReadSettings(const std::string& path)
{
    Settings settings;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Splits at the first equals sign, so a=b=c gives key a and value b=c. Lines without one
        // are ignored, and a repeated key keeps its last value.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return settings;
}

long long Micros(const input_event& ev)
{
    return static_cast<long long>(ev.input_event_sec) * 1000000 + ev.input_event_usec;
}

// Can be subtracted from Micros only if the event was stamped with CLOCK_MONOTONIC as well.
long long NowMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int Presses(const Settings& settings)
{
    const auto found = settings.find("presses");
    // Zero or a negative count becomes 1.
    return found == settings.end() ? 1000 : std::max(1, std::stoi(found->second));
}

void ReportLatency(Report& report, const std::string& name, std::vector<long long> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    // Truncates to an existing sample without interpolating: of 1000 samples, the median is index
    // 499 and p99 is index 989.
    const auto at = [&](double q) { return samples[static_cast<size_t>(q * (samples.size() - 1))]; };
    report.Info(name, "presses=" + std::to_string(samples.size()) + " median_us=" + std::to_string(at(0.5)) +
                          " p99_us=" + std::to_string(at(0.99)) +
                          " max_us=" + std::to_string(samples.back()));
}

bool MarkerReaches(GamingMouse& mouse, EventReader& reader, int value)
{
    // Drains older events first, so a marker left in the queue by an earlier call cannot be taken
    // for this one.
    while (reader.Pending()) {
    }
    mouse.Marker(value);
    while (auto ev = reader.Pending()) {
        if (ev->type == EV_MSC && ev->code == MSC_SCAN && ev->value == value)
            return true;
    }
    return false;
}

} // namespace q5k

int main()
{
    // The console is a serial line shared with the kernel: whole lines, at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    q5k::Report report;
    const q5k::Settings settings = q5k::ReadSettings(q5k::kGuestSettings);
    q5k::RunRigChecks(report, settings);
    q5k::RunHostChecks(report, settings);
    // The verdicts travel in the printed lines; the exit status stays 0 even when checks fail.
    return 0;
}
