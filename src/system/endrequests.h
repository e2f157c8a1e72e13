#pragma once

// The system's requests to end the program (signals on Linux).

#include <functional>

namespace Platform {

// Calls onRequest on the thread of the event loop each time the system asks
// the program to end by a signal that can be handled (terminate, interrupt,
// hang-up). The signal itself only marks the request; onRequest runs when the
// event loop next handles events. Needs the application object; a later call
// replaces onRequest.
void WatchEndRequests(std::function<void()> onRequest);

} // namespace Platform
