#pragma once

// Texts the program reads out of the encoder's log and the sizes it shows.

#include <QString>

// The text after the first start marker, up to the next end marker after it;
// empty when either is missing.
QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker);

// At most count of the last lines of text, newest first, each followed by
// "\r\n". The first line of the text is never taken.
QString LastLines(const QString &text, int count);

// "hh:mm:ss" to seconds; a fraction of the seconds is dropped and fields
// after the third are ignored. A shorter clock is read from the right ("83",
// "1:23"). Anything that is not a clock ("", "N/A", a negative time) gives 0.
int ClockTextToSeconds(const QString &clockText);

// "1.5 KB", "5 GB", "1024 bytes"; two decimals at most, trailing zeros dropped,
// the decimal separator of the user's locale.
QString FormatFileSize(qint64 bytes);
