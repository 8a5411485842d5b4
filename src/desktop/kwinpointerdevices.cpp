#include "desktop/kwinpointerdevices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcKdePointer)

namespace q5::platform {

namespace {

// KWin answers at once; a compositor that hangs must not hang the program.
constexpr int kCallTimeoutMs = 1000;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

std::optional<QVariant> Property(QDBusConnection& bus, const QString& path, const char* interface,
                                 const char* name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(KWinPointerDevices::kService), path,
                                                      kProperties, QStringLiteral("Get"));
    get.setArguments({QLatin1String(interface), QLatin1String(name)});
    const QDBusMessage reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

bool SetProperty(QDBusConnection& bus, const QString& path, const char* name, const QVariant& value)
{
    QDBusMessage set = QDBusMessage::createMethodCall(QLatin1String(KWinPointerDevices::kService), path,
                                                      kProperties, QStringLiteral("Set"));
    set.setArguments({QLatin1String(KWinPointerDevices::kDeviceInterface), QLatin1String(name),
                      QVariant::fromValue(QDBusVariant(value))});
    const QDBusMessage reply = bus.call(set, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qCWarning(lcKdePointer).noquote()
        << "KWin did not take" << name << "for" << path << "-" << reply.errorMessage();
    return false;
}

} // namespace

std::optional<int> KWinPointerDevices::Apply(std::optional<double> speed, std::optional<bool> flat)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QLatin1String(kService)))
        return std::nullopt;
    const auto names = Property(bus, QLatin1String(kManagerPath), kManagerInterface, "devicesSysNames");
    if (!names)
        return std::nullopt;
    int applied = 0;
    for (const QString& name : names->toStringList()) {
        const QString path = QLatin1String(kManagerPath) + u'/' + name;
        const auto pointer = Property(bus, path, kDeviceInterface, "pointer");
        const auto touchpad = Property(bus, path, kDeviceInterface, "touchpad");
        // A touchpad has settings of its own in Plasma; the mouse's speed is
        // not the touchpad's.
        if (!pointer || !pointer->toBool() || !touchpad || touchpad->toBool())
            continue;
        bool ok = true;
        if (speed)
            ok = SetProperty(bus, path, "pointerAcceleration", *speed) && ok;
        if (flat)
            ok = SetProperty(bus, path, "pointerAccelerationProfileFlat", *flat) && ok;
        applied += ok ? 1 : 0;
    }
    qCInfo(lcKdePointer) << "KWin's pointer devices took the pointer settings:" << applied;
    return applied;
}

} // namespace q5::platform
