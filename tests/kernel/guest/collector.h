#pragma once

#include "evdevio.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace q5k {

// Reads one event node on a thread of its own into a list, so a reader never
// falls behind a fast writer (the kernel drops events a slow reader leaves
// queued) and a scenario can wait for a condition on everything seen so far.
class Collector
{
public:
    ~Collector();

    bool Start(const std::string& node, std::string& error);
    void Stop();

    // Waits until `done` holds for the events seen so far; false on timeout.
    bool WaitUntil(const std::function<bool(const std::vector<input_event>&)>& done, Millis timeout);
    std::vector<input_event> Events();
    size_t Count();
    bool Gone();

private:
    void Run();

    EventReader m_reader;
    std::thread m_thread;
    int m_stopPipe[2] = {-1, -1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<input_event> m_events;
    bool m_gone = false;
};

// The key events (no repeats) in `events` from index `from` on.
std::vector<input_event> KeyEvents(const std::vector<input_event>& events, size_t from = 0);

} // namespace q5k
