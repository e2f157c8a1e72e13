#pragma once

// The time of a run that can be paused: milliseconds that stand still while
// the run is held, so that its time limits and its estimate count only the
// time it ran.

#include <QtGlobal>

#include <functional>

class RunClock
{
public:
    // Milliseconds since any fixed moment.
    using Source = std::function<qint64()>;

    // Counts the system's steady time.
    RunClock();
    // Counts source's time from now on; tests give one of their own.
    void setSource(Source source);

    // Milliseconds since any fixed moment, without the time the clock was held.
    qint64 now() const;
    // The clock stands still until release(); a clock held already stays so.
    void hold();
    void release();
    bool isHeld() const { return m_heldAt >= 0; }

    // A clock that is never held, for whatever runs outside a batch.
    static const RunClock &steady();

private:
    Source m_source;
    qint64 m_heldFor = 0; // all the time held before, in the source's milliseconds
    qint64 m_heldAt = -1; // the source's time when it was held; -1: running
};
