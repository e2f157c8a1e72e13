/*
 * Keeps at most one request at a time: g_held gates both calls, and a request goes either to the
 * installed handler or to an inhibition object owned here.
 */
#include "system/idlesleep.h"

#include <memory>

namespace {
IdleSleepHandler &installedHandler()
{
    static IdleSleepHandler handler;
    return handler;
}

bool g_held = false;
std::unique_ptr<Platform::IdleSleepInhibition> g_inhibition;
} // namespace

void SetIdleSleepHandler(IdleSleepHandler handler)
{
    installedHandler() = std::move(handler);
}

void PreventIdleSleep(const QString &reason)
{
    if (g_held)
        return;
    g_held = true;
    if (installedHandler())
        installedHandler()(true);
    else
        g_inhibition = Platform::InhibitIdleSleep(reason);
}

void AllowIdleSleep()
{
    if (!g_held)
        return;
    g_held = false;
    // Null when a handler took the request; the reset then does nothing.
    g_inhibition.reset();
    if (installedHandler())
        installedHandler()(false);
}
