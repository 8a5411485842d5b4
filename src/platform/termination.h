#pragma once

#include <functional>

namespace q5::platform {

// Calls `onRequest` on the application's thread whenever SIGTERM or SIGINT
// arrives, so that a program leaves through its normal clean-up (its bus
// endpoints removed, its files updated) instead of dying where it stands.
// Signals that arrive close together may be reported once. Call after the
// application object exists; a later call replaces the reaction, and an
// empty one gives both signals back their default action.
void OnTerminationSignals(std::function<void()> onRequest);

// The reaction of a program that runs QCoreApplication::exec(): end it.
void QuitOnTerminationSignals();

// While one lives, a call of exit() from inside the run ends the process at
// once with status 1 and a log line. The toolkit calls exit(1) from the
// event loop when the X server goes away, and Xlib does so on whichever
// thread meets the broken connection first; the static destructors exit()
// runs would then pull the ground from under the threads still running (the
// key hook, a GIF animation) and crash. Only the outermost guard counts;
// create it on the application's thread once the run is about to begin.
class UnexpectedExitGuard
{
public:
    UnexpectedExitGuard();
    ~UnexpectedExitGuard();
    UnexpectedExitGuard(const UnexpectedExitGuard&) = delete;
    UnexpectedExitGuard& operator=(const UnexpectedExitGuard&) = delete;
};

} // namespace q5::platform
