#include "system/poweroff.h"

#include <QtGlobal>

namespace {
ShutdownHandler &installedHandler()
{
    static ShutdownHandler handler;
    return handler;
}
} // namespace

void SetShutdownHandler(ShutdownHandler handler)
{
    installedHandler() = std::move(handler);
}

bool ShutdownComputer()
{
    if (installedHandler())
        return installedHandler()();
    // A safety net for test builds and scripted runs: never power off a
    // machine that is running the test suite.
    if (qEnvironmentVariableIsSet("AUDIOLYTH_NO_POWEROFF"))
        return false;
    return Platform::RequestPowerOff();
}
