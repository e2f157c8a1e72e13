#pragma once

// The system's requests to end the program (signals on Linux).

#include <functional>

namespace Platform {

// The ways the system asks the program to end that it can handle.
enum class EndRequest : char {
    Terminate = 1, // SIGTERM: the session ends, or a kill
    Interrupt,     // SIGINT: Ctrl+C in the terminal
    HangUp,        // SIGHUP: the terminal is gone
};

// Calls onRequest on the thread of the event loop each time the system asks
// the program to end by a signal that can be handled (terminate, interrupt,
// hang-up). The signal itself only marks the request; onRequest runs when the
// event loop next handles events, once for all the signals that came since.
// Needs the application object; a later call replaces onRequest.
void WatchEndRequests(std::function<void()> onRequest);
// The same, told which request came: once for each kind that came since the
// last call, in the order of its first arrival.
void WatchEndRequests(std::function<void(EndRequest)> onRequest);

} // namespace Platform
