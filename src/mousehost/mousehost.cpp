#include "mousehost/mousehost.h"

#include "mousehost/hotplugwatcher.h"
#include "platform/busaddresses.h"
#include "platform/windowbus.h"
#include "public/atomicfile.h"
#include "public/datafiles.h"
#include "public/dpiresolution.h"
#include "public/fixedtext.h"
#include "public/hostsettings.h"
#include "public/profilemanage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

Q_LOGGING_CATEGORY(lcMouseHost, "q5.mousehost", QtInfoMsg)

namespace q5::mousehost {

namespace {

// The udev hardware database's resolution of the mouse at `node`, when a udev
// daemon has recorded one: "MOUSE_DPI=*800@125 1600@125" gives 800, the
// starred (default) entry or else the first.
int HardwareDpiHint(const QString& node)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(node).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    QFile file(QStringLiteral("/run/udev/data/c%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev)));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix("E:MOUSE_DPI=");
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (!line.startsWith(prefix))
            continue;
        const QList<QByteArray> entries = line.mid(prefix.size()).split(' ');
        QByteArray pick = entries.value(0);
        for (const QByteArray& e : entries)
            if (e.startsWith('*'))
                pick = e;
        return pick.mid(pick.startsWith('*') ? 1 : 0).split('@').value(0).toInt();
    }
    return 0;
}

QStringList NotApplied(const SettingsRecord& r, int group)
{
    const SettingsGroup& g = r.groups[group];
    return {
        QStringLiteral("PollingRate %1: the mouse reports at its own rate; no software can change it")
            .arg(r.PollingRate),
        QStringLiteral("LED colour and mode: this host has no light to set"),
        QStringLiteral("LiftDetectValue %1: the lift-off distance is the sensor's own")
            .arg(g.LiftDetectValue),
    };
}

} // namespace

MouseHost::MouseHost(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_folder(m_options.dataRoot), m_engine(m_virtual, this)
{
    m_engineTimer.setSingleShot(true);
    m_engineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_engineTimer, &QTimer::timeout, this, [this] {
        m_engine.Advance(Now());
        Rearm();
    });
    // profile_manage.ini belongs to the configuration program's first run;
    // until it exists, the plug state waits for it.
    m_plugRetry.setInterval(500);
    connect(&m_plugRetry, &QTimer::timeout, this, &MouseHost::WritePlugState);
    m_report.kind = QStringLiteral("mousehost");
    if (!m_options.recordOutput.isEmpty())
        m_virtual.RecordInto(m_options.recordOutput);
}

MouseHost::~MouseHost()
{
    Stop();
}

int MouseHost::FactoryReferenceDpi()
{
    SettingsRecord raw{};
    InitSettings(raw);
    SettingsRecord factory{};
    CheckSettings(factory, raw);
    const SettingsGroup& g = factory.groups[CurrentGroupIndex(factory)];
    return SensorDpiOfStep(g.DPIStageValue[g.DPI - 1].X);
}

bool MouseHost::Start()
{
    m_endpoint = std::make_unique<platform::BusEndpoint>(platform::bus::DeviceHostTitle(), this);
    if (!m_endpoint->isPublished()) {
        qCWarning(lcMouseHost) << "another device host is already running";
        return false;
    }
    qCInfo(lcMouseHost).noquote() << "serving" << m_folder.root() << "with the mice in"
                                  << m_options.inputFolder;
    m_hotplug = std::make_unique<HotplugWatcher>(m_options.inputFolder);
    QString error;
    if (!m_hotplug->Start(&error))
        qCWarning(lcMouseHost).noquote() << "mice plugged in later will not be noticed:" << error;
    connect(m_hotplug.get(), &HotplugWatcher::changed, this, &MouseHost::Rescan);
    m_use = HostSettings(m_folder).Use();
    ApplyCurrentProfile(false);
    Rescan();
    return true;
}

void MouseHost::Stop()
{
    if (m_stopped || !m_endpoint)
        return;
    m_stopped = true;
    m_engineTimer.stop();
    m_plugRetry.stop();
    m_engine.ReleaseAll();
    m_taken.clear();
    m_virtual.Destroy();
    // Unknown, not unplugged: an empty value reads as a missing key.
    if (QFileInfo::exists(m_folder.profileManagePath()))
        datafiles::WritePlugState(m_folder, std::nullopt);
    m_endpoint.reset();
    qCInfo(lcMouseHost) << "stopped; every mouse given back";
}

RemapEngine::Time MouseHost::Now() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void MouseHost::Rescan()
{
    if (m_stopped)
        return;
    QList<SeenMouse> seen;
    bool newlyTaken = false;
    const QDir dir(m_options.inputFolder);
    const QStringList names =
        dir.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files, QDir::Name);
    for (auto it = m_taken.begin(); it != m_taken.end();) {
        if (!names.contains(QFileInfo(it->first).fileName())) {
            it = m_taken.erase(it);
            m_engine.ReleaseAll();
        } else {
            ++it;
        }
    }
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (const auto it = m_taken.find(path); it != m_taken.end()) {
            seen.append(it->second.seen);
            continue;
        }
        QString error;
        std::unique_ptr<InputNode> node = InputNode::Open(path, &error);
        if (!node) {
            // Only a node we may not read is worth telling: it may be the
            // mouse, and the user can give us access to it.
            SeenMouse m;
            m.node = path;
            m.why = QStringLiteral("cannot be opened: %1").arg(error);
            seen.append(m);
            qCWarning(lcMouseHost).noquote() << path << "cannot be opened:" << error;
            continue;
        }
        const Capabilities& caps = node->capabilities();
        const Choice choice = Decide(caps, m_use);
        if (!choice.isMouse) {
            qCDebug(lcMouseHost).noquote() << path << caps.name << "left alone:" << choice.why;
            continue;
        }
        SeenMouse m;
        m.name = caps.name;
        m.id = IdOf(caps);
        m.node = path;
        m.why = choice.why;
        m.hardwareDpi = HardwareDpiHint(path);
        if (choice.take) {
            QString why;
            if (!m_virtual.IsCreated() && !m_virtual.Create(node->device(), &m_virtualError)) {
                why = QStringLiteral("not taken: %1").arg(m_virtualError);
            } else if (!node->Take([this](const InputEvent& e) { Feed(e); }, &why)) {
                why = QStringLiteral("not taken: %1").arg(why);
            }
            if (why.isEmpty()) {
                m_virtualError.clear();
                m.taken = true;
                newlyTaken = true;
                connect(node.get(), &InputNode::lost, this, [this, path] {
                    // Not from inside the node's own read.
                    QTimer::singleShot(0, this, [this, path] { DropNode(path); });
                });
                qCInfo(lcMouseHost).noquote() << "took" << path << caps.name << m.id;
                m_taken[path] = Taken{std::move(node), m};
            } else {
                m.why = why;
                qCWarning(lcMouseHost).noquote() << path << caps.name << why;
            }
        }
        seen.append(m);
    }
    m_report.mice = seen;
    if (newlyTaken) {
        // A mouse that comes back gets the current profile again at once.
        ReadHostSettings();
        ApplyCurrentProfile(false);
    } else {
        WriteState();
    }
    WritePlugState();
}

void MouseHost::DropNode(const QString& path)
{
    if (m_taken.erase(path)) {
        qCInfo(lcMouseHost).noquote() << path << "is gone";
        m_engine.ReleaseAll();
    }
    Rescan();
}

void MouseHost::ReadHostSettings()
{
    const HostSettings settings(m_folder);
    m_use = settings.Use();
    if (m_taken.empty())
        return;
    // One engine serves every taken mouse; the first one's settings rule.
    Taken& first = m_taken.begin()->second;
    const MouseSettings mouse = settings.Mouse(first.seen.id);
    const int reference = mouse.dpi > 0 ? mouse.dpi : FactoryReferenceDpi();
    m_engine.SetReferenceDpi(reference, reference);
    ButtonMap map;
    for (const auto& [code, button] : mouse.learned)
        map.Learn(static_cast<std::uint16_t>(code), button);
    m_engine.SetButtonMap(map);
    m_engine.SetHighResolutionWheel(first.node->capabilities().hiResWheel);
    for (auto& [path, taken] : m_taken)
        taken.seen.referenceDpi = reference;
    for (SeenMouse& m : m_report.mice)
        if (m.taken)
            m.referenceDpi = reference;
}

void MouseHost::ApplyCurrentProfile(bool answer)
{
    const QString name = CurrentProfileName(m_folder);
    QStringList problems;
    SettingsRecord loaded{}, working{}, baseline{};
    if (!m_folder.profilePath(name)) {
        problems << QStringLiteral(
                        "the current profile name \"%1\" cannot be a file name; factory settings used")
                        .arg(name);
        InitSettings(loaded);
        CheckSettings(working, loaded);
    } else {
        const bool exists = QFileInfo::exists(*m_folder.profilePath(name));
        GetAllSetting(loaded, working, baseline, name, m_folder);
        if (!exists)
            problems
                << QStringLiteral("the profile file of \"%1\" is missing; factory settings used").arg(name);
        else if (std::memcmp(&loaded, &working, sizeof loaded) != 0)
            problems << QStringLiteral(
                            "the profile \"%1\" held values out of range; defaults used in their place")
                            .arg(name);
    }
    m_engine.SetProfile(working);
    for (int g = 0; g < kGroupCount; ++g)
        for (int b = 0; b < kButtonCount; ++b)
            if (const int cut = m_engine.Macro(g, b).cutAt; cut >= 0)
                problems << QStringLiteral(
                                "group %1 button %2: macro \"%3\" cut at event %4, which is no key")
                                .arg(g + 1)
                                .arg(b + 1)
                                .arg(FixedTextToString(working.groups[g].buttons[b].MacroName))
                                .arg(cut + 1);
    for (const QString& p : problems)
        qCWarning(lcMouseHost).noquote() << p;
    m_record = working;
    m_profileName = name;
    m_report.problems = problems;
    m_report.programsNotStarted = 0;
    WriteState();
    qCInfo(lcMouseHost).noquote() << QStringLiteral("profile \"%1\" group %2 %3")
                                         .arg(name)
                                         .arg(m_engine.Group() + 1)
                                         .arg(m_report.applied
                                                  ? QStringLiteral("applied")
                                                  : QStringLiteral("not applied: ") + m_report.reason);
    if (answer && !platform::WindowBus::Post(platform::bus::LoadingTitle(), platform::bus::kDeviceDone, 1, 0))
        qCInfo(lcMouseHost) << "no loading window to answer";
}

void MouseHost::Feed(const InputEvent& e)
{
    m_engine.Feed(e, Now());
    if (e.type == EV_SYN)
        Rearm();
}

void MouseHost::Rearm()
{
    const std::optional<RemapEngine::Time> next = m_engine.NextDeadline();
    if (!next) {
        m_engineTimer.stop();
        return;
    }
    const RemapEngine::Time wait = *next - Now();
    m_engineTimer.start(static_cast<int>(std::max<RemapEngine::Time>(0, (wait + 999) / 1000)));
}

void MouseHost::WriteState()
{
    m_report.applied = !m_taken.empty() && m_virtual.IsCreated();
    if (m_report.applied) {
        m_report.reason.clear();
    } else if (!m_virtualError.isEmpty()) {
        m_report.reason = QStringLiteral("the virtual devices cannot be made: %1").arg(m_virtualError);
    } else if (m_report.mice.isEmpty()) {
        m_report.reason = QStringLiteral("no mouse found in %1").arg(m_options.inputFolder);
    } else {
        QStringList why;
        for (const SeenMouse& m : m_report.mice)
            why << QStringLiteral("%1: %2").arg(m.name.isEmpty() ? m.node : m.name, m.why);
        m_report.reason = QStringLiteral("no mouse taken (%1)").arg(why.join(QStringLiteral("; ")));
    }
    m_report.notApplied = NotApplied(m_record, m_engine.Group());
    m_report.ledLit = m_engine.LedLit();
    if (!QFileInfo(m_folder.root()).isDir())
        return;
    const QByteArray text = DeviceStateText(m_record, m_profileName, m_engine.Group(), &m_report);
    if (!UpdateFileAtomically(m_folder.root() + devicestate::FileName(),
                              [&](const QByteArray&) { return std::optional<QByteArray>(text); }))
        qCWarning(lcMouseHost) << "device-state.ini could not be written";
}

void MouseHost::WritePlugState()
{
    if (m_stopped)
        return;
    if (!QFileInfo::exists(m_folder.profileManagePath())) {
        if (!m_plugRetry.isActive())
            qCInfo(lcMouseHost).noquote() << "waiting for" << m_folder.profileManagePath();
        m_plugRetry.start();
        return;
    }
    m_plugRetry.stop();
    const int value = m_taken.empty() ? 0 : 1;
    if (value == m_plugWritten && IsMousePlugged(m_folder) == value)
        return;
    if (datafiles::WritePlugState(m_folder, value))
        m_plugWritten = value;
    else
        qCWarning(lcMouseHost) << "could not write the plug state to" << m_folder.profileManagePath();
}

bool MouseHost::event(QEvent* e)
{
    if (e->type() != platform::WindowMessageEvent::EventType())
        return QObject::event(e);
    const auto* m = static_cast<platform::WindowMessageEvent*>(e);
    namespace bus = platform::bus;
    switch (m->message()) {
    case bus::kApplyRequest:
        ApplyCurrentProfile(true);
        break;
    case bus::kDeviceDone:
        qCDebug(lcMouseHost) << "the loading window acknowledged";
        break;
    case bus::kHostSettingsChanged:
        qCInfo(lcMouseHost) << "mouse choices changed; looking again";
        m_engine.ReleaseAll();
        m_taken.clear();
        m_use = HostSettings(m_folder).Use();
        Rescan();
        ReadHostSettings();
        WriteState();
        break;
    case bus::kLearnButton:
        if (m->wParam() >= 1 && m->wParam() <= 8) {
            qCInfo(lcMouseHost) << "the next button pressed becomes button" << m->wParam();
            m_engine.LearnNextButton(static_cast<int>(m->wParam()));
        }
        break;
    default:
        qCDebug(lcMouseHost) << "ignoring message" << m->message() << m->wParam() << m->lParam();
        break;
    }
    return true;
}

void MouseHost::GroupChanged(int groupIndex)
{
    qCInfo(lcMouseHost) << "group" << groupIndex + 1 << "chosen on the mouse";
    platform::WindowBus::Post(platform::bus::MainWindowTitle(), platform::bus::kSwitchGroup,
                              static_cast<platform::WParam>(groupIndex + 1), 0);
    WriteState();
}

void MouseHost::StartProgram(const QString& path)
{
    const QFileInfo file(path);
    if (file.isFile() && file.isExecutable() &&
        QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath())) {
        qCInfo(lcMouseHost).noquote() << "started" << path;
        return;
    }
    qCWarning(lcMouseHost).noquote() << "cannot start"
                                     << (path.isEmpty() ? QStringLiteral("(no program)") : path);
    ++m_report.programsNotStarted;
    WriteState();
}

void MouseHost::ButtonLearned(std::uint16_t code, int logical)
{
    QList<QPair<int, int>> learned;
    for (const auto& [c, n] : m_engine.Buttons().Learned())
        learned.append({c, n});
    HostSettings settings(m_folder);
    for (const auto& [path, taken] : m_taken)
        if (!settings.SetLearned(taken.seen.id, learned))
            qCWarning(lcMouseHost) << "the learnt button could not be stored";
    qCInfo(lcMouseHost) << "key code" << code << "is button" << logical << "now";
}

void MouseHost::LedToggled(bool lit)
{
    qCInfo(lcMouseHost) << "LED" << (lit ? "on" : "off") << "(kept; nothing to light)";
    WriteState();
}

} // namespace q5::mousehost
