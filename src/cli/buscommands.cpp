#include "cli/cli.h"

#include "hook/hookapi.h"
#include "platform/busaddresses.h"
#include "platform/services.h"
#include "platform/termination.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QTimer>

#include <climits>
#include <cstdio>

namespace q5::cli {
namespace {

// What the user is told when a message did not reach `title`, or empty when
// it did.
QString PostFailure(platform::WindowBus::PostResult result, const QString& title, const QString& absent)
{
    using Result = platform::WindowBus::PostResult;
    switch (result) {
    case Result::Delivered:
        return {};
    case Result::NoWindow:
        return absent;
    case Result::Busy:
        return QStringLiteral("\"%1\" is busy: its message queue is full; try again").arg(title);
    case Result::Failed:
        break;
    }
    return QStringLiteral("the message could not be posted to \"%1\"").arg(title);
}

int PostToMainWindow(std::uint32_t message, platform::WParam wParam)
{
    const QString title = platform::bus::MainWindowTitle();
    const QString failure =
        PostFailure(platform::WindowBus::TryPost(title, message, wParam, 0), title,
                    QStringLiteral("the configuration program is not running (no window \"%1\")").arg(title));
    return failure.isEmpty() ? kExitOk : Fail(failure);
}

// Prints each message it receives; ends the event loop after the wanted
// count.
class Printer : public QObject
{
public:
    using Format = QString (*)(const platform::WindowMessageEvent&);
    Printer(Format format, qint64 wanted) : m_format(format), m_wanted(wanted) {}
    qint64 received() const { return m_received; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != platform::WindowMessageEvent::EventType())
            return QObject::event(e);
        PrintOut(m_format(*static_cast<platform::WindowMessageEvent*>(e)) + u'\n');
        std::fflush(stdout);
        if (++m_received == m_wanted)
            QCoreApplication::quit();
        return true;
    }

private:
    Format m_format;
    qint64 m_wanted;
    qint64 m_received = 0;
};

struct WaitLimits
{
    qint64 count = -1; // -1: no limit
    qint64 timeoutMs = -1;
};

WaitLimits ReadLimits(const Invocation& call)
{
    WaitLimits limits;
    if (call.count)
        limits.count = ParseNumber(*call.count, 1, INT_MAX, QStringLiteral("--count"));
    if (call.timeout)
        limits.timeoutMs = ParseNumber(*call.timeout, 0, INT_MAX / 1000, QStringLiteral("--timeout")) * 1000;
    return limits;
}

// Runs the event loop until the count is reached, the time is up, or the
// user interrupts. Exit 1 only when a count was asked for and not reached.
int Wait(const Printer& printer, const WaitLimits& limits)
{
    if (limits.timeoutMs >= 0)
        QTimer::singleShot(static_cast<int>(limits.timeoutMs), &Application(), &QCoreApplication::quit);
    platform::QuitOnTerminationSignals();
    QCoreApplication::exec();
    if (limits.count > 0 && printer.received() < limits.count) {
        return Fail(QStringLiteral("%1 of %2 messages received before the time ran out")
                        .arg(printer.received())
                        .arg(limits.count));
    }
    return kExitOk;
}

QString DecimalLine(const platform::WindowMessageEvent& m)
{
    return QStringLiteral("%1 %2 %3").arg(m.message()).arg(m.wParam()).arg(m.lParam());
}

QString HookLine(const platform::WindowMessageEvent& m)
{
    return QStringLiteral("%1 0x%2 0x%3")
        .arg(m.message())
        .arg(m.wParam(), 0, 16)
        .arg(static_cast<quint64>(m.lParam()), 0, 16);
}

// Called on the hook library's thread: only queue the report.
void PostFromHook(void* context, unsigned int message, unsigned long wParam, long lParam)
{
    platform::PostWindowMessage(static_cast<QObject*>(context), message, wParam, lParam);
}

} // namespace

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "q5ctl";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

int GroupSwitch(const Invocation& call)
{
    const auto group = ParseNumber(call.args[0], 1, 5, QStringLiteral("N"));
    return PostToMainWindow(platform::bus::kSwitchGroup, static_cast<platform::WParam>(group));
}

int CloseProgram(const Invocation&)
{
    return PostToMainWindow(platform::bus::kCloseAsCancel, 0);
}

int PostMessage(const Invocation& call)
{
    const QStringList& a = call.args;
    const auto message = ParseNumber(a[1], 0, UINT32_MAX, QStringLiteral("MESSAGE"));
    const auto wParam = a.size() > 2 ? ParseNumber(a[2], 0, LLONG_MAX, QStringLiteral("WPARAM")) : 0;
    const auto lParam = a.size() > 3 ? ParseNumber(a[3], LLONG_MIN, LLONG_MAX, QStringLiteral("LPARAM")) : 0;
    const QString failure =
        PostFailure(platform::WindowBus::TryPost(a[0], static_cast<std::uint32_t>(message),
                                                 static_cast<platform::WParam>(wParam), lParam),
                    a[0], QStringLiteral("no window \"%1\" on the window bus").arg(a[0]));
    return failure.isEmpty() ? kExitOk : Fail(failure);
}

int FindTitle(const Invocation& call)
{
    return platform::WindowBus::Find(call.args[0]) ? kExitOk : kExitFailed;
}

int Listen(const Invocation& call)
{
    const WaitLimits limits = ReadLimits(call);
    Application();
    Printer printer(DecimalLine, limits.count);
    platform::BusEndpoint endpoint(call.args[0], &printer);
    if (!endpoint.isPublished())
        return Fail(QStringLiteral("cannot publish \"%1\": it is taken or the bus folder is unusable")
                        .arg(call.args[0]));
    return Wait(printer, limits);
}

int HookReports(const Invocation& call)
{
    const WaitLimits limits = ReadLimits(call);
    Application();
    const QString path = platform::ProgramFolder() + QStringLiteral(Q5_HOOK_LIBRARY_NAME);
    platform::SharedLibrary library(path);
    if (!library.isLoaded())
        return Fail(QStringLiteral("cannot load %1: %2").arg(path, library.errorString()));
    const auto install = library.Resolve<Q5InstallHookFn>("installhook");
    const auto installMouse = library.Resolve<Q5InstallHookFn>("installmousehook");
    const auto remove = library.Resolve<Q5RemoveHookFn>("removehook");
    const auto removeMouse = library.Resolve<Q5RemoveHookFn>("removemousehook");
    const auto enable = library.Resolve<Q5EnableHookFn>("enablehook");
    if (!install || !installMouse || !remove || !removeMouse || !enable)
        return Fail(QStringLiteral("%1 lacks one of the hook functions").arg(path));

    Printer printer(HookLine, limits.count);
    Q5HookTarget target{PostFromHook, &printer};
    install(&target);
    installMouse(&target);
    enable(1);
    const int rc = Wait(printer, limits);
    enable(0);
    remove();
    removeMouse();
    return rc;
}

} // namespace q5::cli
