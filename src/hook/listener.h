#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace kbhook {

enum class Source
{
    Keyboard,
    Mouse,
};

// Receives every key and button transition, on the listener's thread: for keys
// the virtual-key code and the report flags, for buttons the mouse message.
using ReportFn = void (*)(Source source, unsigned long wParam, long lParam);

// One connection to the X server on a thread of its own, reading the raw key
// and button events of the whole display through XInput 2. The thread waits in
// poll on the connection and a wake-up pipe, never in Xlib, so stopping it
// returns at once.
class Listener
{
public:
    // Connects to the display $DISPLAY names and returns once the server
    // delivers the events. Without a display, or when the server lacks
    // XInput 2, returns nothing and says why on stderr (once per process).
    static std::unique_ptr<Listener> Start(ReportFn report);

    // Stops the thread and waits for it. Not to be called on that thread.
    ~Listener();

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Returns once every event the server had sent before the call has been
    // reported, so that a change made after it applies to later events only.
    void Drain();

    // True on the thread of any listener, that is inside a report.
    static bool OnListenerThread();

private:
    enum class State
    {
        Starting,
        Running,
        Finished,
    };

    explicit Listener(ReportFn report);
    void Run();
    void Wake();

    ReportFn m_report;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    bool m_stopRequested = false;
    std::uint64_t m_drainRequested = 0;
    std::uint64_t m_drainDone = 0;
};

} // namespace kbhook
