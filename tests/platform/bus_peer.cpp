// The other program on the window bus, for the tests and the benchmark.
//
//   bus_peer publish TITLE COUNT TIMEOUT_MS [ECHO_TITLE]
//       Publishes TITLE and prints "published" (or "refused", exit 3), then
//       "message M W L" for each message; with ECHO_TITLE it posts each one
//       back there. Exits 0 after COUNT messages, or at the timeout (exit 0
//       when COUNT is 0, else 4).
//   bus_peer post TITLE MESSAGE WPARAM LPARAM [AS_UID]
//       Posts one message; exit 0 when it went out. With AS_UID (needs root)
//       the socket is connected first and the datagram sent after switching
//       to that user, as a stranger who got hold of a socket would.
//   bus_peer lock NAME TIMEOUT_MS
//       Takes the single-instance guard: prints "held" and keeps it until the
//       timeout or until killed; prints "busy" (exit 1) or "unavailable" (2).
//
// The modes that wait die with the process that started them, so no test
// leaves one behind. "post" does not: it ends at once, and when it is started
// detached its parent is gone by design.
#include "platform/busprotocol.h"
#include "platform/singleinstance.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace q5::platform;

namespace {

void Say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class Receiver : public QObject
{
public:
    Receiver(long count, QString echo) : m_left(count), m_echo(std::move(echo)) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != WindowMessageEvent::EventType())
            return QObject::event(e);
        const auto* m = static_cast<WindowMessageEvent*>(e);
        if (!m_echo.isEmpty())
            WindowBus::Post(m_echo, m->message(), m->wParam(), m->lParam());
        std::printf("message %u %llu %lld\n", m->message(), static_cast<unsigned long long>(m->wParam()),
                    static_cast<long long>(m->lParam()));
        std::fflush(stdout);
        if (m_left > 0 && --m_left == 0)
            QCoreApplication::exit(0);
        return true;
    }

private:
    long m_left;
    QString m_echo;
};

int Publish(const QString& title, long count, int timeoutMs, const QString& echo)
{
    Receiver receiver(count, echo);
    BusEndpoint endpoint(title, &receiver);
    if (!endpoint.isPublished()) {
        Say("refused");
        return 3;
    }
    Say("published");
    QTimer::singleShot(timeoutMs, [count] { QCoreApplication::exit(count > 0 ? 4 : 0); });
    return QCoreApplication::exec();
}

int PostAs(const QString& title, const bus::Message& m, uid_t uid)
{
    const auto endpoint = bus::EndpointOf(title);
    if (!endpoint)
        return 1;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const unsigned length = bus::FillAddress(endpoint->path, address);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        std::perror("connect");
        return 1;
    }
    if (::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        std::perror("setresuid");
        return 1;
    }
    const bus::Datagram d = bus::Encode(m);
    if (::send(fd, d.data(), d.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(d.size())) {
        std::perror("send");
        return 1;
    }
    return 0;
}

int Lock(const QString& name, int timeoutMs)
{
    SingleInstance guard(name);
    switch (guard.state()) {
    case SingleInstance::State::HeldElsewhere:
        Say("busy");
        return 1;
    case SingleInstance::State::Unavailable:
        Say("unavailable");
        return 2;
    case SingleInstance::State::Held:
        break;
    }
    Say("held");
    QTimer::singleShot(timeoutMs, [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    if (mode != u"post")
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (mode == u"publish" && a.size() >= 5)
        return Publish(a[2], a[3].toLong(), a[4].toInt(), a.value(5));
    if (mode == u"post" && a.size() >= 6) {
        const bus::Message m{a[3].toUInt(), a[4].toULongLong(), a[5].toLongLong()};
        if (a.size() >= 7)
            return PostAs(a[2], m, a[6].toUInt());
        return WindowBus::Post(a[2], m.message, m.wParam, m.lParam) ? 0 : 1;
    }
    if (mode == u"lock" && a.size() >= 4)
        return Lock(a[2], a[3].toInt());
    std::fprintf(stderr, "usage: bus_peer publish TITLE COUNT TIMEOUT_MS [ECHO_TITLE]\n"
                         "       bus_peer post TITLE MESSAGE WPARAM LPARAM [AS_UID]\n"
                         "       bus_peer lock NAME TIMEOUT_MS\n");
    return 2;
}
