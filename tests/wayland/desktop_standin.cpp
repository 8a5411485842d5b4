// Plays the desktop side of the session-bus sources for tests and the
// benchmark, on whatever session bus DBUS_SESSION_BUS_ADDRESS names.
//   desktop_standin kwin    KWin's /Scripting: loads a script, and once it
//                           runs calls back whom the script's callDBus names,
//                           as the script would in KWin.
//   desktop_standin gnome EXTENSION_JS
//                           the Shell extension: publishes the bus name,
//                           object and interface the extension's file names.
// Both take Focus(windowClass: s, pid: s) on /StandIn (interface
// org.q5mouse.test.StandIn) to move the focus, and Scripts() -> as there
// lists the loaded scripts. Prints "ready" once its names are on the bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QString Capture(const QString& text, const char* pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(S(pattern)).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

class StandIn : public QDBusVirtualObject
{
public:
    StandIn(bool kwin, QString extension) : m_kwin(kwin)
    {
        if (!kwin) {
            const QString text = QString::fromUtf8(ReadAll(extension));
            m_service = Capture(text, "BUS_NAME = '([^']+)'");
            m_path = Capture(text, "OBJECT_PATH = '([^']+)'");
            m_interface = Capture(text, "<interface name=\"([^\"]+)\"");
        }
    }

    bool Publish()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString service = m_kwin ? S("org.kde.KWin") : m_service;
        if (service.isEmpty() || (m_path.isEmpty() && !m_kwin))
            return false;
        const bool objects = m_kwin
                                 ? bus.registerVirtualObject(S("/Scripting"), this, QDBusConnection::SubPath)
                                 : bus.registerVirtualObject(m_path, this);
        return objects && bus.registerVirtualObject(S("/StandIn"), this) && bus.registerService(service);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QVariantList reply;
        if (message.path() == S("/StandIn") && member == S("Focus") && args.size() == 2) {
            m_class = args[0].toString();
            m_pid = args[1].toString();
            Report(connection);
        } else if (message.path() == S("/StandIn") && member == S("Scripts")) {
            reply << QStringList(m_scripts.keys());
        } else if (m_kwin && member == S("loadScript") && args.size() == 2) {
            // KWin refuses a second script of a name already loaded.
            const QString name = args[1].toString();
            int id = -1;
            if (!m_scripts.contains(name)) {
                id = m_nextId++;
                m_scripts.insert(name, {id, args[0].toString()});
            }
            reply << id;
        } else if (m_kwin && member == S("unloadScript") && args.size() == 1) {
            reply << bool(m_scripts.remove(args[0].toString()));
        } else if (m_kwin && member == S("run") && message.path().startsWith(S("/Scripting/Script"))) {
            const int id = message.path().mid(int(std::strlen("/Scripting/Script"))).toInt();
            for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
                if (it->id == id)
                    m_running = ReadAll(it->file);
            }
            if (m_running.isEmpty())
                return Error(message, connection, S("no such script"));
            // A script reports the window active when it starts.
            Report(connection);
        } else if (!m_kwin && message.path() == m_path && member == S("Current")) {
            reply << m_class << m_pid.toUInt();
        } else {
            return Error(message, connection, S("unknown method ") + member);
        }
        connection.send(message.createReply(reply));
        return true;
    }

private:
    struct Script
    {
        int id;
        QString file;
    };

    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool Error(const QDBusMessage& message, const QDBusConnection& connection, const QString& text)
    {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, text));
        return true;
    }

    // What the desktop tells the tray program about the window in front now;
    // never waits for the tray, as KWin and the Shell do not.
    void Report(const QDBusConnection& connection)
    {
        if (!m_kwin) {
            QDBusMessage signal = QDBusMessage::createSignal(m_path, m_interface, S("FocusChanged"));
            signal << m_class << m_pid.toUInt();
            connection.send(signal);
            return;
        }
        if (m_running.isEmpty())
            return;
        static const QRegularExpression call(
            S(R"re(callDBus\(\s*"([^"]+)",\s*"([^"]+)",\s*"([^"]+)",\s*"([^"]+)")re"));
        const QRegularExpressionMatch m = call.match(QString::fromUtf8(m_running));
        if (!m.hasMatch())
            return;
        QDBusMessage callback =
            QDBusMessage::createMethodCall(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
        callback << m_class << (m_pid.isEmpty() ? S("0") : m_pid);
        connection.send(callback);
    }

    bool m_kwin;
    QString m_service, m_path, m_interface;
    QMap<QString, Script> m_scripts;
    int m_nextId = 0;
    QByteArray m_running;
    QString m_class;
    QString m_pid = S("0");
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool kwin = args.size() == 2 && args[1] == S("kwin");
    if (!kwin && !(args.size() == 3 && args[1] == S("gnome"))) {
        std::fprintf(stderr, "usage: desktop_standin kwin | gnome EXTENSION_JS\n");
        return 2;
    }
    StandIn standIn(kwin, kwin ? QString() : args[2]);
    if (!standIn.Publish()) {
        std::fprintf(stderr, "desktop_standin: cannot publish on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
