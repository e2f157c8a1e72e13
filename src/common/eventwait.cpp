#include "common/eventwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <climits>

void WaitWithMessages(int ms)
{
    WaitWithMessages(ms, std::function<bool()>());
}

void WaitWithMessages(int ms, const std::function<bool()> &wakeWhen)
{
    const QDeadlineTimer deadline(qMax(ms, 0), Qt::PreciseTimer);
    QCoreApplication::processEvents();

    // processEvents rather than a QEventLoop: once the application has been
    // told to quit, every event loop returns at once, and the wait must still
    // last its time and keep the windows painted.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired() && !(wakeWhen && wakeWhen())) {
        timer.start(int(qBound(qint64(1), deadline.remainingTime(), qint64(INT_MAX))));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
