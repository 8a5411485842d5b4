#include "platform/termination.h"

#include "platform/platformlog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace q5::platform {

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()>* g_onRequest = nullptr;

void OnSignal(int)
{
    // The interrupted code may be about to read errno; a full pipe makes
    // write() set it.
    const int savedErrno = errno;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &c, 1);
    errno = savedErrno;
}

std::atomic<int> g_exitGuards{0};
std::atomic<bool> g_exitHandlerRegistered{false};

void EndAtOnceIfUnexpected()
{
    if (g_exitGuards.load() == 0)
        return;
    qCCritical(lcPlatform) << "the program was ended from inside a library (has the X server gone away?);"
                           << "it stops at once, without saving";
    ::_exit(1);
}

} // namespace

void OnTerminationSignals(std::function<void()> onRequest)
{
    if (!onRequest) {
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        if (g_onRequest)
            *g_onRequest = {};
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (!g_onRequest) {
        if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcPlatform)
                << "no pipe for SIGTERM and SIGINT; they end the program without its clean-up";
            return;
        }
        // Lives as long as the process: a signal may come at any time until the end.
        g_onRequest = new std::function<void()>;
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
            char buf[64];
            while (::read(g_pipe[0], buf, sizeof buf) > 0) {
            }
            if (*g_onRequest)
                (*g_onRequest)();
        });
    }
    *g_onRequest = std::move(onRequest);
    struct sigaction sa
    {
    };
    sa.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void QuitOnTerminationSignals()
{
    OnTerminationSignals([] { QCoreApplication::quit(); });
}

UnexpectedExitGuard::UnexpectedExitGuard()
{
    // atexit handlers run in the reverse order of their registration, so the
    // later this one is registered, the fewer destructors run before it.
    if (!g_exitHandlerRegistered.exchange(true))
        std::atexit(EndAtOnceIfUnexpected);
    ++g_exitGuards;
}

UnexpectedExitGuard::~UnexpectedExitGuard()
{
    --g_exitGuards;
}

} // namespace q5::platform
