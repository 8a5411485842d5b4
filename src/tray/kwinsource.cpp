#include "tray/kwinsource.h"

#include "platform/services.h"
#include "tray/desktopbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

namespace q5 {

namespace {

// KWin answers at once; a compositor that does not is not one to wait for.
constexpr int kCallMs = 2000;

QDBusMessage CallKWin(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(desktopbus::kKWinService, path, interface, method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallMs);
}

} // namespace

KWinSource::KWinSource(QString script, QObject* parent)
    : ActiveProgramSource(parent),
      m_script(script.isEmpty() ? platform::ProgramFolder() + desktopbus::kKWinScriptFile : std::move(script))
{
}

KWinSource::~KWinSource()
{
    // The script would otherwise go on calling a name nobody holds.
    if (m_loaded)
        CallKWin(desktopbus::kKWinScriptingPath, desktopbus::kKWinScriptingInterface,
                 QStringLiteral("unloadScript"), {desktopbus::kKWinScriptName});
    if (m_registered) {
        QDBusConnection::sessionBus().unregisterObject(desktopbus::kTrayPath);
        QDBusConnection::sessionBus().unregisterService(desktopbus::kTrayService);
    }
}

bool KWinSource::Start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Refuse(QStringLiteral("no session bus to reach KWin"));
    if (!bus.interface()->isServiceRegistered(desktopbus::kKWinService))
        return Refuse(QStringLiteral("KWin is not on the session bus"));
    if (!QFileInfo(m_script).isFile())
        return Refuse(QStringLiteral("the KWin script %1 is missing").arg(m_script));
    if (!bus.registerObject(desktopbus::kTrayPath, this, QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(desktopbus::kTrayService)) {
        bus.unregisterObject(desktopbus::kTrayPath);
        return Refuse(
            QStringLiteral("the name %1 is taken on the session bus").arg(desktopbus::kTrayService));
    }
    m_registered = true;
    // A script left loaded by an earlier tray program that did not end well
    // keeps its name, and KWin refuses a second script of that name.
    CallKWin(desktopbus::kKWinScriptingPath, desktopbus::kKWinScriptingInterface,
             QStringLiteral("unloadScript"), {desktopbus::kKWinScriptName});
    const QDBusReply<int> id =
        CallKWin(desktopbus::kKWinScriptingPath, desktopbus::kKWinScriptingInterface,
                 QStringLiteral("loadScript"), {m_script, desktopbus::kKWinScriptName});
    if (!id.isValid() || id.value() < 0)
        return Refuse(QStringLiteral("KWin did not load the script %1: %2")
                          .arg(m_script, id.isValid() ? QStringLiteral("refused") : id.error().message()));
    m_loaded = true;
    const QDBusMessage run =
        CallKWin(desktopbus::kKWinScriptingPath + QStringLiteral("/Script%1").arg(id.value()),
                 desktopbus::kKWinScriptInterface, QStringLiteral("run"));
    if (run.type() == QDBusMessage::ErrorMessage)
        return Refuse(QStringLiteral("KWin did not run the script: %1").arg(run.errorMessage()));
    return true;
}

void KWinSource::Activated(const QString& windowClass, const QString& pid)
{
    bool isNumber = false;
    const qint64 process = pid.toLongLong(&isNumber);
    ProcessFacts program;
    if (isNumber && process > 0)
        program = ProcessFacts::OfProcess(process);
    if (!windowClass.isEmpty())
        program.windowClasses = QStringList{windowClass};
    Announce(program, "KWin");
}

} // namespace q5
