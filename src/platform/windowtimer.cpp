#include "platform/windowtimer.h"

#include "platform/platformlog.h"

#include <QTimerEvent>

namespace q5::platform {

WindowTimers::WindowTimers(Callback onTimer, QObject* parent) : QObject(parent), m_onTimer(std::move(onTimer))
{
}

void WindowTimers::SetTimer(TimerId id, int milliseconds)
{
    // The windows were timed against a window timer that never fires more
    // often than every 10 ms: the panel's "1 ms" slide steps really take 10 ms
    // each, and the slide would flash by in a blink at the asked-for period.
    if (milliseconds < kMinimumPeriodMs)
        milliseconds = kMinimumPeriodMs;
    m_timers[id].start(milliseconds, Qt::PreciseTimer, this);
}

bool WindowTimers::KillTimer(TimerId id)
{
    return m_timers.erase(id) != 0; // QBasicTimer stops when destroyed
}

bool WindowTimers::IsActive(TimerId id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.isActive();
}

void WindowTimers::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, timer] : m_timers) {
        if (timer.timerId() == event->timerId()) {
            // Copied first: the callback may kill or set timers, even this one.
            const TimerId fired = id;
            if (m_onTimer)
                m_onTimer(fired);
            return;
        }
    }
    QObject::timerEvent(event);
}

} // namespace q5::platform
