#pragma once

#include "collector.h"
#include "evdevio.h"
#include "scenario.h"

#include <map>
#include <string>

namespace q5k {

// Prints one line per scenario on the console, the only channel out of the
// guest. An empty failure text is a pass.
class Report
{
public:
    void Result(const std::string& name, const std::string& failure);
    void Skip(const std::string& name, const std::string& reason);
    void Info(const std::string& name, const std::string& text);
    // The last lines of a log, for a failure that needs the host's side.
    void LogTail(const std::string& name, const std::string& path, int lines);

private:
    // Each result says how long its scenario took, for a run that gets slow.
    void Timing(const std::string& name);
    Clock::time_point m_last = Clock::now();
};

// key=value lines the build side writes into the initramfs.
using Settings = std::map<std::string, std::string>;
Settings ReadSettings(const std::string& path);

// Scenarios that need only the kernel: they prove the rig itself.
void RunRigChecks(Report& report, const Settings& settings);

// The latency figures of `name` from samples in microseconds.
void ReportLatency(Report& report, const std::string& name, std::vector<long long> samples);
long long Micros(const input_event& ev);
long long NowMicros();
int Presses(const Settings& settings);

// Scenarios of the device host, run against one instance of it.
void RunHostChecks(Report& report, const Settings& settings);

// Waits for a marker written to `mouse` to reach `reader` or not: the kernel
// hands an event to every reader before the write returns, so no waiting is
// involved and a grab shows at once.
bool MarkerReaches(GamingMouse& mouse, EventReader& reader, int value);

} // namespace q5k
