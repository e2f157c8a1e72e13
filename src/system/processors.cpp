/*
 * Turns the texts of two processor limits into counts, giving nothing for unusable text so that
 * the caller can pass over that limit.
 */
#include "system/processors.h"

#include <QList>

namespace Platform {

std::optional<int> ProcessorsOfCpuQuota(const QByteArray &cpuMax)
{
    // Also drops the line's final newline. "max 100000" has two words too, but fails as a number
    // below.
    const QList<QByteArray> words = cpuMax.simplified().split(' ');
    if (words.size() != 2)
        return std::nullopt;
    bool quotaOk = false;
    bool periodOk = false;
    const qint64 quota = words.at(0).toLongLong(&quotaOk);
    const qint64 period = words.at(1).toLongLong(&periodOk);
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0)
        return std::nullopt;
    // Half a processor still needs one to run on.
    return int(qMax<qint64>(1, (quota + period - 1) / period));
}

std::optional<int> ProcessorsOfTaskCount(const QByteArray &value)
{
    bool ok = false;
    const int count = value.trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return std::nullopt;
    return count;
}

} // namespace Platform
