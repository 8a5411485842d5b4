#include "platform/windowtimer.h"

#include "platform/platformlog.h"

#include <QTimerEvent>

namespace q5::platform {

WindowTimers::WindowTimers(Callback onTimer, QObject* parent) : QObject(parent), m_onTimer(std::move(onTimer))
{
}

void WindowTimers::SetTimer(TimerId id, int milliseconds)
{
    if (milliseconds < 0) {
        qCWarning(lcPlatform) << "timer" << id << "asked for" << milliseconds << "ms, using 0";
        milliseconds = 0;
    }
    // The panel slides in 1 ms steps; a coarse timer would stretch those.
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
