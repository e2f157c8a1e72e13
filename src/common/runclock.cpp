/*
 * Subtracts finished holds from a source's milliseconds, so time goes on after release() where
 * hold() froze it.
 */
#include "common/runclock.h"

#include <chrono>

RunClock::RunClock()
    : m_source([] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    })
{
}

void RunClock::setSource(Source source)
{
    m_source = std::move(source);
    m_heldFor = 0;
    m_heldAt = -1;
}

qint64 RunClock::now() const
{
    return (isHeld() ? m_heldAt : m_source()) - m_heldFor;
}

void RunClock::hold()
{
    // Moving m_heldAt on a second hold would count held time as run.
    if (!isHeld())
        m_heldAt = m_source();
}

void RunClock::release()
{
    if (!isHeld())
        return;
    // A first hold from 500 to 800 adds 300, so at 900 now() gives 600.
    m_heldFor += m_source() - m_heldAt;
    m_heldAt = -1;
}

const RunClock &RunClock::steady()
{
    static const RunClock clock;
    return clock;
}
