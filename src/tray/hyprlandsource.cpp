#include "tray/hyprlandsource.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcActiveWindow)

namespace q5 {

namespace {

const QString kEventSocket = QStringLiteral(".socket2.sock");
const QString kRequestSocket = QStringLiteral(".socket.sock");
constexpr int kConnectMs = 1000;
// A line longer than this is no event of the compositor's; it is dropped
// rather than kept growing.
constexpr qsizetype kMaxLine = 64 * 1024;
// Hyprland answers at once; one that takes the question and never answers
// would otherwise keep a socket open for every focus change.
constexpr int kAnswerMs = 1000;

} // namespace

HyprlandSource::HyprlandSource(QObject* parent) : ActiveProgramSource(parent) {}

HyprlandSource::~HyprlandSource()
{
    // Our own end closes the socket too; that is no news for the log.
    if (m_events)
        QObject::disconnect(m_events.get(), nullptr, this, nullptr);
}

QString HyprlandSource::InstanceFolder(const QString& signature)
{
    if (signature.isEmpty() || signature.contains(u'/') || signature.startsWith(u'.'))
        return {};
    QStringList roots;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        roots.append(runtime + QStringLiteral("/hypr/"));
    roots.append(QStringLiteral("/tmp/hypr/"));
    for (const QString& root : roots) {
        const QString folder = root + signature + u'/';
        if (QFileInfo::exists(folder + kEventSocket))
            return folder;
    }
    return {};
}

bool HyprlandSource::Start()
{
    const QString signature = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE");
    if (signature.isEmpty())
        return Refuse(QStringLiteral("not a Hyprland session (HYPRLAND_INSTANCE_SIGNATURE is not set)"));
    m_folder = InstanceFolder(signature);
    if (m_folder.isEmpty())
        return Refuse(QStringLiteral("Hyprland's event socket for instance %1 is not there").arg(signature));
    auto events = std::make_unique<QLocalSocket>();
    events->connectToServer(m_folder + kEventSocket, QIODevice::ReadOnly);
    if (!events->waitForConnected(kConnectMs))
        return Refuse(
            QStringLiteral("Hyprland's event socket does not answer: %1").arg(events->errorString()));
    connect(events.get(), &QLocalSocket::readyRead, this, &HyprlandSource::ReadEvents);
    connect(events.get(), &QLocalSocket::disconnected, this, [] {
        // The compositor ended (the session ends); nothing more will come.
        qCWarning(lcActiveWindow) << "Hyprland's event socket closed";
    });
    m_events = std::move(events);
    Ask();
    return true;
}

void HyprlandSource::ReadEvents()
{
    m_partial += m_events->readAll();
    bool focusChanged = false;
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        if (line.startsWith("activewindow>>")) {
            focusChanged = true;
            const QByteArray rest = line.mid(int(sizeof("activewindow>>")) - 1);
            m_eventClass = QString::fromUtf8(rest.left(rest.indexOf(',')));
        }
    }
    if (m_partial.size() > kMaxLine)
        m_partial.clear();
    // Several changes read at once need only one question: the last one holds.
    if (focusChanged)
        Ask();
}

void HyprlandSource::Ask()
{
    // A connection per question, as the request socket takes one command
    // and closes after its answer.
    auto* request = new QLocalSocket(this);
    const quint64 serial = ++m_asked;
    connect(request, &QLocalSocket::connected, request, [request] { request->write("j/activewindow"); });
    connect(request, &QLocalSocket::disconnected, this,
            [this, request, serial] { Answered(request, serial); });
    connect(request, &QLocalSocket::errorOccurred, this,
            [this, request, serial](QLocalSocket::LocalSocketError e) {
                if (e != QLocalSocket::PeerClosedError)
                    Answered(request, serial);
            });
    QTimer::singleShot(kAnswerMs, request, [this, request, serial] {
        // Without an answer the event's class still serves.
        Answered(request, serial);
        request->abort();
    });
    request->connectToServer(m_folder + kRequestSocket);
}

void HyprlandSource::Answered(QLocalSocket* request, quint64 serial)
{
    // Called once per request: by its end or by its failure, whichever
    // comes first.
    if (request->property("answered").toBool())
        return;
    request->setProperty("answered", true);
    const QByteArray answer = request->readAll();
    request->deleteLater();
    if (serial != m_asked)
        return;
    QJsonParseError error;
    const QJsonObject window = QJsonDocument::fromJson(answer, &error).object();
    ProcessFacts program;
    QString windowClass = window.value(QStringLiteral("class")).toString();
    if (error.error != QJsonParseError::NoError) {
        // No window in front gives no JSON either; otherwise the event's
        // class still serves a class rule.
        if (!m_eventClass.isEmpty())
            qCWarning(lcActiveWindow) << "Hyprland did not say which process is in front:" << answer.left(80);
        windowClass = m_eventClass;
    } else if (const qint64 pid = window.value(QStringLiteral("pid")).toInteger(); pid > 0) {
        program = ProcessFacts::OfProcess(pid);
    }
    if (!windowClass.isEmpty())
        program.windowClasses = QStringList{windowClass};
    Announce(program, "Hyprland");
}

} // namespace q5
