#include "platform/windowmessage.h"

#include "platform/platformlog.h"

Q_LOGGING_CATEGORY(lcBus, "q5.bus", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "q5.platform", QtWarningMsg)

namespace q5::platform {

QEvent::Type WindowMessageEvent::EventType()
{
    // Registered on first use and shared by every window; a function-local
    // static is initialised once even when several threads get here first.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* target, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (!target) {
        qCWarning(lcPlatform) << "message" << message << "posted to no window, dropped";
        return;
    }
    QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam));
}

bool SendWindowMessage(QObject* target, std::uint32_t message, WParam wParam, LParam lParam)
{
    if (!target) {
        qCWarning(lcPlatform) << "message" << message << "sent to no window, dropped";
        return false;
    }
    WindowMessageEvent event(message, wParam, lParam);
    return QCoreApplication::sendEvent(target, &event);
}

} // namespace q5::platform
