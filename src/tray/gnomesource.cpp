#include "tray/gnomesource.h"

#include "tray/desktopbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

namespace q5 {

namespace {

constexpr int kCallMs = 2000;

} // namespace

GnomeShellSource::~GnomeShellSource()
{
    if (m_listening)
        QDBusConnection::sessionBus().disconnect(desktopbus::kFocusService, desktopbus::kFocusPath,
                                                 desktopbus::kFocusInterface, desktopbus::kFocusSignal, this,
                                                 SLOT(FocusChanged(QString, uint)));
}

bool GnomeShellSource::Start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Refuse(QStringLiteral("no session bus to reach GNOME Shell"));
    // Listening first, so no change falls between the answer and the signal.
    if (!bus.connect(desktopbus::kFocusService, desktopbus::kFocusPath, desktopbus::kFocusInterface,
                     desktopbus::kFocusSignal, this, SLOT(FocusChanged(QString, uint))))
        return Refuse(QStringLiteral("cannot listen on the session bus: %1").arg(bus.lastError().message()));
    m_listening = true;
    const QDBusMessage current =
        bus.call(QDBusMessage::createMethodCall(desktopbus::kFocusService, desktopbus::kFocusPath,
                                                desktopbus::kFocusInterface, desktopbus::kFocusCurrent),
                 QDBus::Block, kCallMs);
    const QVariantList args = current.arguments();
    if (current.type() != QDBusMessage::ReplyMessage || args.size() != 2) {
        bus.disconnect(desktopbus::kFocusService, desktopbus::kFocusPath, desktopbus::kFocusInterface,
                       desktopbus::kFocusSignal, this, SLOT(FocusChanged(QString, uint)));
        m_listening = false;
        return Refuse(QStringLiteral("the GNOME Shell extension that reports the window in front is not "
                                     "enabled (gnome-extensions enable %1, or %2 on GNOME 43 and 44)")
                          .arg(desktopbus::kExtensionUuid, desktopbus::kLegacyExtensionUuid));
    }
    FocusChanged(args.at(0).toString(), args.at(1).toUInt());
    return true;
}

void GnomeShellSource::FocusChanged(const QString& windowClass, uint pid)
{
    ProcessFacts program;
    if (pid > 0)
        program = ProcessFacts::OfProcess(pid);
    if (!windowClass.isEmpty())
        program.windowClasses = QStringList{windowClass};
    Announce(program, "GNOME Shell");
}

} // namespace q5
