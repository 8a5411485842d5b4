#include "desktop/kdepointerwriter.h"

#include "desktop/kwinpointerdevices.h"
#include "public/atomicfile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcKdePointer, "q5.pointer.kde", QtInfoMsg)

namespace q5::platform {

namespace {

const QString kKdeGroup = QStringLiteral("KDE");
const QString kMouseGroup = QStringLiteral("Mouse");

QString Number(double value)
{
    return QString::number(value, 'g', 3);
}

} // namespace

KdePointerSettingsWriter::KdePointerSettingsWriter(QString configHome,
                                                   std::function<void(int)> ownDoubleClickInterval)
    : m_configHome(std::move(configHome)), m_ownInterval(std::move(ownDoubleClickInterval))
{
}

QString KdePointerSettingsWriter::ConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

bool KdePointerSettingsWriter::FolderWritable()
{
    // Making a file is the only test that holds for every case: permissions,
    // a read-only mount, a file where the folder should be, root.
    if (QDir().mkpath(m_configHome)) {
        QTemporaryFile probe(m_configHome + QStringLiteral("/.q5-probe-XXXXXX"));
        if (probe.open())
            return true;
    }
    qCWarning(lcKdePointer).noquote()
        << "cannot write to" << m_configHome << "- KDE's pointer settings stay as they are";
    return false;
}

bool KdePointerSettingsWriter::OpenKey(std::string_view key)
{
    m_pending.clear();
    m_speed.reset();
    m_flat.reset();
    m_keyOpen = (key == kMouseKey || key == kDesktopKey) && FolderWritable();
    return m_keyOpen;
}

void KdePointerSettingsWriter::SetValue(std::string_view name, const QString& text)
{
    if (!m_keyOpen)
        return;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return;
    if (name == "DoubleClickSpeed") {
        m_pending.push_back({kKdeGroup, QStringLiteral("DoubleClickInterval"), QString::number(value)});
    } else if (name == "MouseSensitivity") {
        // 2..20 with 10 as the neutral middle becomes -0.8..1.0 around 0, as
        // for GNOME: libinput's speed either way.
        m_speed = qBound(-1.0, (value - 10) / 10.0, 1.0);
        m_pending.push_back({kMouseGroup, QStringLiteral("XLbInptPointerAcceleration"), Number(*m_speed)});
    } else if (name == "MouseSpeed") {
        // Plasma 5.27 and 6 read the second name; older Plasma the first.
        m_flat = value == 0;
        const QString flat = *m_flat ? QStringLiteral("true") : QStringLiteral("false");
        m_pending.push_back({kMouseGroup, QStringLiteral("XLbInptAccelProfileFlat"), flat});
        m_pending.push_back({kMouseGroup, QStringLiteral("X11LibInputXAccelProfileFlat"), flat});
    } else if (name == "WheelScrollLines") {
        // KDE has no "one screen per notch".
        if (value > 0)
            m_pending.push_back({kKdeGroup, QStringLiteral("WheelScrollLines"), QString::number(value)});
        else
            qCInfo(lcKdePointer) << "KDE has no one-screen wheel setting; its wheel lines stay as they are";
    }
}

void KdePointerSettingsWriter::CloseKey()
{
    if (m_keyOpen && !m_pending.empty() && Write(m_pending))
        NotifyMouseSettingsChanged();
    if (m_keyOpen && (m_speed || m_flat))
        KWinPointerDevices::Apply(m_speed, m_flat);
    m_pending.clear();
    m_speed.reset();
    m_flat.reset();
    m_keyOpen = false;
}

void KdePointerSettingsWriter::SetDoubleClickTime(int milliseconds)
{
    if (FolderWritable() &&
        Write({{kKdeGroup, QStringLiteral("DoubleClickInterval"), QString::number(milliseconds)}}))
        NotifyMouseSettingsChanged();
    if (m_ownInterval)
        m_ownInterval(milliseconds);
}

bool KdePointerSettingsWriter::Write(const std::vector<KdeConfigValue>& values)
{
    bool anyWritten = false;
    m_lastComplete = true;
    // Each file holds the one group of ours.
    const std::pair<const char*, QString> files[] = {{kGlobalsFile, kKdeGroup}, {kInputFile, kMouseGroup}};
    for (const auto& [file, group] : files) {
        std::vector<KdeConfigValue> ofFile;
        for (const KdeConfigValue& v : values)
            if (v.group == group)
                ofFile.push_back(v);
        if (ofFile.empty())
            continue;
        const QString path = m_configHome + u'/' + QLatin1String(file);
        QStringList locked;
        const bool written = UpdateFileAtomically(path, [&](const QByteArray& current) {
            KdeConfigEdit edit = SetKdeConfigValues(current, ofFile);
            locked = edit.locked;
            return std::optional<QByteArray>(std::move(edit.text));
        });
        if (!locked.isEmpty())
            qCWarning(lcKdePointer).noquote() << path << "locks" << locked.join(QStringLiteral(", "))
                                              << "- left as the administrator set it";
        if (!written) {
            qCWarning(lcKdePointer).noquote()
                << "cannot write" << path << "- KDE's pointer settings there stay as they are";
            m_lastComplete = false;
        }
        anyWritten = anyWritten || written;
    }
    return anyWritten;
}

bool KdePointerSettingsWriter::NotifyMouseSettingsChanged()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcKdePointer) << "no session bus: running KDE programs see the new pointer settings when "
                                "they next start";
        return false;
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kNotifyPath), QLatin1String(kNotifyInterface), QLatin1String(kNotifySignal));
    signal.setArguments({kSettingsChanged, kMouseSettings});
    return bus.send(signal);
}

} // namespace q5::platform
