/*
 * Reads a process's state, parent, group and session from /proc, and tells whether a signal is
 * ignored at the time of the call.
 */
#include "system/linux/procstat.h"

#include <QFile>
#include <QList>
#include <QString>

#include <csignal>

bool ReadProcessStat(const QByteArray &pid, ProcessStat &stat)
{
    QFile file(QStringLiteral("/proc/") + QLatin1String(pid) + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    // The name may itself hold ')', so the last one ends it: "7 (a) b) S 1 7 7" leaves "S 1 7 7".
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 4 || fields.at(0).isEmpty())
        return false;
    // Filled only from here on: a failed read leaves stat untouched.
    stat.state = fields.at(0).at(0);
    stat.parent = fields.at(1).toLongLong();
    stat.group = fields.at(2).toLongLong();
    stat.session = fields.at(3).toLongLong();
    return true;
}

bool ReadProcessStat(qint64 pid, ProcessStat &stat)
{
    return pid > 0 && ReadProcessStat(QByteArray::number(pid), stat);
}

bool SignalIgnoredFromStart(int signal)
{
    struct sigaction current = {};
    // With a null new action, sigaction only queries; a failed query counts as not ignored.
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}
