/*
 * A background thread drains one event node into a growing list, while callers copy, count or wait
 * on that list under a shared mutex. Start opens the node and a pipe before it launches the loop;
 * Stop writes a byte to the pipe to wake the poll, then joins the thread. The list outlives Stop
 * and is cleared by the next successful Start, so an index taken from Count holds until then.
 */
#include "collector.h"

#include <poll.h>
#include <unistd.h>

namespace q5k {

Collector::~Collector()
{
    Stop();
}

bool Collector::Start(const std::string& node, std::string& error)
{
    Stop();
    if (!m_reader.Open(node, error))
        return false;
    if (pipe(m_stopPipe) != 0) {
        error = "pipe failed";
        return false;
    }
    m_events.clear();
    m_gone = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void Collector::Stop()
{
    if (m_thread.joinable()) {
        const char byte = 0;
        [[maybe_unused]] ssize_t n = write(m_stopPipe[1], &byte, 1);
        m_thread.join();
    }
    // Closed only after the join, because Run polls these descriptors; -1 lets Stop run again.
    for (int& fd : m_stopPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    m_reader.Close();
}

void Collector::Run()
{
    for (;;) {
        pollfd fds[2] = {{m_reader.Fd(), POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents)
            return;
        // Drained before the lock is taken, so callers are held up only by the append.
        std::vector<input_event> batch;
        while (auto ev = m_reader.Pending())
            batch.push_back(*ev);
        std::lock_guard lock(m_mutex);
        m_events.insert(m_events.end(), batch.begin(), batch.end());
        m_gone = m_reader.Gone();
        m_changed.notify_all();
        if (m_gone)
            return;
    }
}

bool Collector::WaitUntil(const std::function<bool(const std::vector<input_event>&)>& done, Millis timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return done(m_events); });
}

std::vector<input_event> Collector::Events()
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

size_t Collector::Count()
{
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

bool Collector::Gone()
{
    std::lock_guard lock(m_mutex);
    return m_gone;
}

std::vector<input_event> KeyEvents(const std::vector<input_event>& events, size_t from)
{
    std::vector<input_event> keys;
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i].type == EV_KEY && events[i].value != 2)
            keys.push_back(events[i]);
    }
    return keys;
}

} // namespace q5k
