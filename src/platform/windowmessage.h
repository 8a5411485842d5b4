#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <cstdint>

// A numbered window message with its two parameters, the way the program's
// windows talk to each other and to other programs. Posted messages go
// through the Qt event queue (thread-safe); sent ones are delivered at once.

namespace q5::platform {

using WParam = std::uint64_t;
using LParam = std::int64_t;

class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(std::uint32_t message, WParam wParam, LParam lParam)
        : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }

    static QEvent::Type EventType();

    std::uint32_t message() const { return m_message; }
    WParam wParam() const { return m_wParam; }
    LParam lParam() const { return m_lParam; }

private:
    std::uint32_t m_message;
    WParam m_wParam;
    LParam m_lParam;
};

// Queues the message for `target`; safe from any thread.
void PostWindowMessage(QObject* target, std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
// Delivers the message now, on the calling thread; returns whether it was handled.
bool SendWindowMessage(QObject* target, std::uint32_t message, WParam wParam = 0, LParam lParam = 0);

} // namespace q5::platform
