#pragma once

// Keeping the machine awake while the program works: the desktop is asked
// not to suspend on idle. A suspend the user asks for still happens.

#include <QString>

#include <functional>
#include <memory>

// Asks the desktop not to suspend on idle, giving reason, until
// AllowIdleSleep. A request made while one is held is not repeated. Where no
// desktop service answers, nothing happens.
void PreventIdleSleep(const QString &reason);

// Withdraws the request; nothing happens when none is held.
void AllowIdleSleep();

// Replaces the requests to the desktop, for tests: they must never keep the
// real machine awake. The handler is told true when a request is made and
// false when it is withdrawn. An empty handler restores the real requests.
using IdleSleepHandler = std::function<void(bool prevent)>;
void SetIdleSleepHandler(IdleSleepHandler handler);

// Holds the request for as long as it lives.
class IdleSleepBlocker
{
public:
    explicit IdleSleepBlocker(const QString &reason) { PreventIdleSleep(reason); }
    ~IdleSleepBlocker() { AllowIdleSleep(); }
    IdleSleepBlocker(const IdleSleepBlocker &) = delete;
    IdleSleepBlocker &operator=(const IdleSleepBlocker &) = delete;
};

namespace Platform {

// A request to the desktop not to suspend the machine on idle. Destroying it
// withdraws the request.
class IdleSleepInhibition
{
public:
    virtual ~IdleSleepInhibition() = default;
};

// Asks the desktop not to suspend on idle, giving reason, for as long as the
// returned object lives. Returns at once: the request is answered later, and
// where nobody answers, nothing happens.
std::unique_ptr<IdleSleepInhibition> InhibitIdleSleep(const QString &reason);

} // namespace Platform
