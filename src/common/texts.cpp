/*
 * Cuts pieces out of log text, reads clock texts as seconds and writes byte counts for display.
 * The functions keep no state between calls and report no errors: input they cannot use gives an
 * empty text or 0. Clock fields pass allDigits before digitsValue, which does not check its
 * characters itself.
 */
#include "common/texts.h"

#include <QLocale>
#include <QStringList>

#include <climits>

namespace {
// An empty text passes, so callers that need a digit must check for that themselves.
bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The value of a text of decimal digits, capped so that sums cannot overflow.
qint64 digitsValue(const QString &digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        // value is at most INT_MAX before this step, so the product fits a qint64 however long the
        // text is.
        value = value * 10 + (c.unicode() - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return value;
}
} // namespace

QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    const int start = text.indexOf(startMarker);
    if (start < 0)
        return {};
    // The search goes on behind the start marker, so both markers may be the same: "a|b|c" with
    // "|" twice gives "b".
    const int from = start + startMarker.size();
    const int end = text.indexOf(endMarker, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

QString LastLines(const QString &text, int count)
{
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            // "\r\n" is one line end, while a lone "\r" also ends a line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);

    QString result;
    // Index 0 is out of reach: "a\nb\nc" with a count of 5 gives c, then b.
    for (int i = lines.size() - 1, taken = 0; i >= 1 && taken < count; --i, ++taken)
        result += lines.at(i) + QLatin1String("\r\n");
    return result;
}

int ClockTextToSeconds(const QString &clockText)
{
    const QString text = clockText.trimmed();
    if (text.isEmpty())
        return 0;
    const QStringList fields = text.split(QLatin1Char(':'));
    // Hours, minutes and seconds; further fields are ignored. A shorter text
    // is read from the right: "83" is seconds, "1:23" minutes and seconds.
    const int used = int(qMin<qsizetype>(fields.size(), 3));
    static const int weights[] = {3600, 60, 1};
    qint64 seconds = 0;
    for (int i = 0; i < used; ++i) {
        QString field = fields.at(i);
        if (i == used - 1) {
            const int dot = field.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                // The fraction must be digits even though it is dropped: "5.x" gives 0, "5." gives
                // 5.
                if (!allDigits(field.mid(dot + 1)))
                    return 0;
                field.truncate(dot);
            }
        }
        // Anything but plain digits ("N/A", a negative time) is no clock.
        if (field.isEmpty() || !allDigits(field))
            return 0;
        // The offset lines short clocks up with the smaller weights: "1:23" has two fields, takes
        // 60 and 1, and gives 83.
        seconds += digitsValue(field) * weights[3 - used + i];
        if (seconds > INT_MAX)
            return INT_MAX;
    }
    return int(seconds);
}

QString FormatFileSize(qint64 bytes)
{
    static const struct
    {
        qint64 limit;
        const char *unit;
    } units[] = {{1073741824LL, "GB"}, {1048576LL, "MB"}, {1024LL, "KB"}};

    double value = double(bytes);
    QString unit = QStringLiteral("bytes");
    for (const auto &u : units) {
        // A size equal to a limit stays in the smaller unit: 1048576 shows as 1024 KB, 1536 as 1.5
        // KB.
        if (bytes > u.limit) {
            value = double(bytes) / double(u.limit);
            unit = QLatin1String(u.unit);
            break;
        }
    }

    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = locale.toString(value, 'f', 2);
    const QString decimalPoint = locale.decimalPoint();
    if (number.contains(decimalPoint)) {
        // The decimal point stops the loop, so zeros of the whole part survive: "10.00" becomes
        // "10.", then "10".
        while (number.endsWith(locale.zeroDigit()))
            number.chop(locale.zeroDigit().size());
        if (number.endsWith(decimalPoint))
            number.chop(decimalPoint.size());
    }
    return number + QLatin1Char(' ') + unit;
}
