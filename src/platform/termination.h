#pragma once

namespace q5::platform {

// Makes SIGTERM and SIGINT end the application's event loop instead of the
// process, so that a program leaves through its normal clean-up (its bus
// endpoints removed, its files updated). Call once, after the application
// object exists.
void QuitOnTerminationSignals();

} // namespace q5::platform
