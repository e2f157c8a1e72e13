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
// A signal that was ignored when the program started (nohup's SIGHUP, the
// SIGINT of a script's background job) stays ignored and is no request. From
// the first call on, a write to a closed pipe (SIGPIPE) fails as a write and
// never ends the program.
void WatchEndRequests(std::function<void()> onRequest);
// The same, told which request came: once for each kind that came since the
// last call, in the order of its first arrival.
void WatchEndRequests(std::function<void(EndRequest)> onRequest);

} // namespace Platform
