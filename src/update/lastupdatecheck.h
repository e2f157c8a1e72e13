#pragma once

// The stored time of the automatic update check's last usable answer
// (Preferences::lastUpdateCheck, "LastUpdateCheck" in the settings store).
//
// Written form, whatever the user's regional settings: "dd/mm/yyyy hh:nn:ss"
// (nn = minutes, 24-hour clock), for instance "05/03/2024 17:42:09". Read
// leniently only in that day, hour, minute and second may have one digit.
//
// The times are wall-clock local times without a time zone, compared as such:
// the span between two of them is the plain difference of their readings.

#include <QDateTime>
#include <QString>

#include <optional>

// The local wall-clock time now, to the whole second.
QDateTime CheckTimeNow();

QString FormatCheckTime(const QDateTime &time);

// The time written in text, or nothing when it is not in the form above or
// names no real date or time of day.
std::optional<QDateTime> ParseCheckTime(const QString &text);

// Whether two times lie more than one day (86400 seconds) apart, either way.
bool MoreThanOneDayApart(const QDateTime &a, const QDateTime &b);
