#pragma once

// Waiting while the windows stay responsive.

#include <functional>

// Waits at least ms milliseconds while the pending events are handled, so the
// windows stay responsive; uses no CPU while nothing happens. The wait ends
// early as soon as wakeWhen holds (tested after every batch of events). It
// keeps working after the application has been told to quit.
void WaitWithMessages(int ms);
void WaitWithMessages(int ms, const std::function<bool()> &wakeWhen);
