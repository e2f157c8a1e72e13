#pragma once

// Powering the machine off at the end of a batch.

#include <functional>

// Asks the system to power off at once, whatever other programs say. Returns
// whether the request was accepted; the power-off itself follows later.
bool ShutdownComputer();

// Replaces the real power-off request, for tests: they must never switch the
// machine off. An empty handler restores the real one.
using ShutdownHandler = std::function<bool()>;
void SetShutdownHandler(ShutdownHandler handler);

namespace Platform {

// Asks the system to power off at once, whatever other programs say, without
// questions to the user. Returns whether the request was accepted.
bool RequestPowerOff();

} // namespace Platform
