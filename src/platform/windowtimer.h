#pragma once

#include <QBasicTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

namespace q5::platform {

// Timers addressed by the window's own numbers (the loading window's 10001,
// the panel's slide step), the way the windows were written. Each timer
// repeats until it is killed; setting a number that runs restarts it with the
// new interval (never shorter than kMinimumPeriodMs). The callback runs on the thread that owns this object.
class WindowTimers : public QObject
{
public:
    using TimerId = std::uint32_t;
    using Callback = std::function<void(TimerId)>;
    // The shortest period a timer runs at; shorter ones are raised to it.
    static constexpr int kMinimumPeriodMs = 10;

    explicit WindowTimers(Callback onTimer, QObject* parent = nullptr);

    void SetTimer(TimerId id, int milliseconds);
    // False when no timer has that number.
    bool KillTimer(TimerId id);
    bool IsActive(TimerId id) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Callback m_onTimer;
    std::map<TimerId, QBasicTimer> m_timers;
};

} // namespace q5::platform
