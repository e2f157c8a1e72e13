/*
 * Takes, writes, reads and compares the times that pace the automatic update check. All of them
 * are whole seconds under a UTC label, so a time written by FormatCheckTime and read back by
 * ParseCheckTime is equal to the original.
 */
#include "update/lastupdatecheck.h"

#include <QRegularExpression>
#include <QTimeZone>

// Readings are kept in UTC-labelled QDateTimes so that no time-zone or
// daylight-saving rule ever shifts them.
QDateTime CheckTimeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    // Leaves out the milliseconds, which the written form cannot hold.
    return QDateTime(now.date(), QTime(time.hour(), time.minute(), time.second()), QTimeZone::utc());
}

QString FormatCheckTime(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", d.day(), d.month(), d.year(), t.hour(), t.minute(),
                             t.second());
}

std::optional<QDateTime> ParseCheckTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}) ([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto field = [&match](int i) { return match.captured(i).toInt(); };
    // QDate wants year, month, day, the reverse of the written order.
    const QDate date(field(3), field(2), field(1));
    const QTime time(field(4), field(5), field(6));
    // The pattern checks only digit counts, so day 31 of month 2 or hour 99 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

bool MoreThanOneDayApart(const QDateTime &a, const QDateTime &b)
{
    // Exactly 86400 seconds is not enough; 86401 is, in either direction.
    return qAbs(a.secsTo(b)) > 86400;
}
