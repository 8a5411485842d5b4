#pragma once

#include "platform/windowmessage.h"

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace q5::platform {

// A window class's table from message numbers to its handlers. Built once per
// class (a function-local static) and consulted from event():
//
//     bool event(QEvent* e) override
//     {
//         if (e->type() == WindowMessageEvent::EventType())
//             return Map().Dispatch(this, e);
//         return QDialog::event(e);
//     }
//
// so that a sent message the class does not handle reports false.
template <class T> class MessageMap
{
public:
    using Handler = void (T::*)(WParam, LParam);

    MessageMap(std::initializer_list<std::pair<const std::uint32_t, Handler>> entries) : m_handlers(entries)
    {
    }

    // Runs the handler of the message; false when the class has none, so the
    // caller can pass the message on.
    bool Dispatch(T* window, const WindowMessageEvent& message) const
    {
        const auto it = m_handlers.find(message.message());
        if (it == m_handlers.end())
            return false;
        (window->*(it->second))(message.wParam(), message.lParam());
        return true;
    }

    // The same for any event; false for events that are not window messages.
    bool Dispatch(T* window, QEvent* event) const
    {
        if (event->type() != WindowMessageEvent::EventType())
            return false;
        return Dispatch(window, *static_cast<const WindowMessageEvent*>(event));
    }

private:
    std::unordered_map<std::uint32_t, Handler> m_handlers;
};

} // namespace q5::platform
