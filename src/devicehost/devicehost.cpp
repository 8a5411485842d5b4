#include "devicehost/devicehost.h"

#include "platform/windowbus.h"
#include "public/atomicfile.h"
#include "public/datafiles.h"
#include "public/devicestate.h"
#include "public/profilefile.h"
#include "public/profilemanage.h"
#include "public/settingsrecord.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcHost, "q5.devicehost", QtInfoMsg)

namespace q5 {

DeviceHost::DeviceHost(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_folder(m_options.dataRoot)
{
    // The management file belongs to the configuration program's first run:
    // creating it here would stop the program from copying its factory files.
    // Until it exists, keep trying.
    m_plugRetry.setInterval(500);
    connect(&m_plugRetry, &QTimer::timeout, this, &DeviceHost::WritePlugState);
}

DeviceHost::~DeviceHost() = default;

bool DeviceHost::Start()
{
    m_endpoint = std::make_unique<platform::BusEndpoint>(platform::bus::DeviceHostTitle(), this);
    if (!m_endpoint->isPublished()) {
        qCWarning(lcHost) << "another device host is already running";
        return false;
    }
    qCInfo(lcHost) << "serving" << m_folder.root() << (m_options.unplugged ? "(mouse unplugged)" : "");
    WritePlugState();
    return true;
}

void DeviceHost::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_plugRetry.stop();
    // Without a host nobody knows whether a mouse is connected: the value is
    // left empty, as the real host leaves it, which every reader takes as
    // unknown rather than as unplugged.
    if (QFileInfo::exists(m_folder.profileManagePath()))
        datafiles::WritePlugState(m_folder, std::nullopt);
    m_endpoint.reset();
    qCInfo(lcHost) << "stopped";
}

void DeviceHost::WritePlugState()
{
    if (m_stopped)
        return;
    if (!QFileInfo::exists(m_folder.profileManagePath())) {
        if (!m_plugRetry.isActive())
            qCInfo(lcHost) << "waiting for" << m_folder.profileManagePath();
        m_plugRetry.start();
        return;
    }
    m_plugRetry.stop();
    const int value = m_options.unplugged ? 0 : 1;
    if (!datafiles::WritePlugState(m_folder, value))
        qCWarning(lcHost) << "could not write the plug state to" << m_folder.profileManagePath();
}

bool DeviceHost::event(QEvent* e)
{
    if (e->type() != platform::WindowMessageEvent::EventType())
        return QObject::event(e);
    const auto* m = static_cast<platform::WindowMessageEvent*>(e);
    if (m->message() == kApplyMessage) {
        if (m_options.neverAnswer) {
            qCInfo(lcHost) << "apply request received; not answering (--never-answer)";
            return true;
        }
        QTimer::singleShot(m_options.answerDelayMs, this, &DeviceHost::ApplyCurrentProfile);
    } else if (m->message() == kDoneMessage && m->wParam() == platform::bus::kAcknowledge) {
        qCInfo(lcHost) << "the loading window acknowledged";
    } else {
        qCInfo(lcHost) << "ignoring message" << m->message() << m->wParam() << m->lParam();
    }
    return true;
}

void DeviceHost::ApplyCurrentProfile()
{
    const QString name = CurrentProfileName(m_folder);
    // Such a name names no file: reading it would give the factory defaults,
    // and programming those would wipe the user's mouse for a settings file
    // that does not exist. Nothing is applied and nothing answered, so the
    // program does not take the request for done.
    if (!m_folder.profilePath(name)) {
        qCWarning(lcHost).noquote() << QStringLiteral("the current profile name \"%1\" cannot be a file "
                                                      "name; nothing applied")
                                           .arg(name);
        return;
    }
    SettingsRecord loaded{}, working{}, baseline{};
    GetAllSetting(loaded, working, baseline, name, m_folder);
    const QByteArray text = DeviceStateText(working, name);
    const QString path = m_folder.root() + devicestate::FileName();
    const bool ok =
        UpdateFileAtomically(path, [&](const QByteArray&) { return std::optional<QByteArray>(text); });
    const SettingsGroup& g = working.groups[CurrentGroupIndex(working)];
    qCInfo(lcHost).noquote() << QStringLiteral(
                                    "applied profile \"%1\" group %2: DPI stage %3, LED %4, buttons %5")
                                    .arg(name)
                                    .arg(CurrentGroupIndex(working) + 1)
                                    .arg(g.DPI)
                                    .arg(LedColorText(g.LedColor))
                                    .arg([&] {
                                        QStringList codes;
                                        for (const ButtonAssignment& b : g.buttons)
                                            codes << QString::number(b.ButtonFunc);
                                        return codes.join(u',');
                                    }())
                             << (ok ? "" : "(device-state.ini could not be written)");
    if (!platform::WindowBus::Post(platform::bus::LoadingTitle(), kDoneMessage, 1, 0))
        qCInfo(lcHost) << "no loading window to answer";
}

QByteArray DeviceHost::DeviceStateText(const SettingsRecord& record, const QString& profileName)
{
    return q5::DeviceStateText(record, profileName, CurrentGroupIndex(record));
}

} // namespace q5
