#pragma once

// The terminal's requests to suspend the program (Ctrl+Z: SIGTSTP on Linux)
// and its going on afterwards (fg: SIGCONT).

#include <functional>

namespace Platform {

// Calls onSuspend on the thread of the event loop each time the program is
// asked to suspend (the signal itself only marks the request), then stops
// the program as a shell expects of a program on Ctrl+Z: the shell reports
// it stopped, and its "fg" or "bg", or any SIGCONT, lets it go on, whereupon
// onContinue runs. Where no shell looks after it (no terminal, a background
// job, a signal sent by hand), it is stopped all the same until a SIGCONT.
// The processes the program started in process groups of their own are not
// stopped with it: onSuspend holds those that are to be held. A request to
// end the program that comes while it is stopped is handled once it goes on.
// A SIGTSTP that was ignored when the program started stays ignored. Needs
// the application object; a later call replaces both handlers.
void WatchSuspendRequests(std::function<void()> onSuspend, std::function<void()> onContinue);

} // namespace Platform
