/*
 * Starts from the processors in the affinity mask and lowers that count by the cgroup quota and
 * the scheduler's variable. A quota or variable that gives no number is passed over. An unreadable
 * mask counts as 1, which then settles the result, since the later steps can only lower it.
 */
#include "system/processors.h"

#include <QFile>
#include <QString>

#include <sched.h>

#include <cstdlib>

namespace Platform {

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int affinityCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails when the kernel's mask is larger than cpu_set_t; the 0 returned then becomes 1 in
    // UsableProcessors.
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 0;
    return CPU_COUNT(&set);
}

// The lowest quota along the process's cgroup (v2) and those above it: a
// Kubernetes CPU limit is set on the pod's cgroup, a container's own may
// have none.
std::optional<int> cgroupQuota()
{
    QByteArray group;
    for (const QByteArray &line : contentsOf(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        // The v2 entry has hierarchy number 0 and an empty controller list; v1 lines are skipped.
        if (line.startsWith("0::"))
            group = line.mid(3).trimmed();
    }
    if (group.isEmpty())
        return std::nullopt;
    std::optional<int> lowest;
    QString folder = QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(group);
    // For the group "/a/b" this reads cpu.max in /sys/fs/cgroup/a/b, then in /sys/fs/cgroup/a,
    // then in /sys/fs/cgroup, and stops. A missing file reads as empty text and sets no limit.
    for (;;) {
        const std::optional<int> quota = ProcessorsOfCpuQuota(contentsOf(folder + QStringLiteral("/cpu.max")));
        if (quota && (!lowest || *quota < *lowest))
            lowest = quota;
        const int slash = int(folder.lastIndexOf(QLatin1Char('/')));
        if (folder == QLatin1String("/sys/fs/cgroup") || slash <= 0)
            break;
        folder.truncate(slash);
    }
    return lowest;
}

} // namespace

int UsableProcessors()
{
    int usable = affinityCount();
    if (usable <= 0)
        usable = 1;
    if (const std::optional<int> quota = cgroupQuota())
        usable = qMin(usable, *quota);
    if (const char *slurm = std::getenv("SLURM_CPUS_PER_TASK")) {
        if (const std::optional<int> count = ProcessorsOfTaskCount(QByteArray(slurm)))
            usable = qMin(usable, *count);
    }
    return qMax(usable, 1);
}

} // namespace Platform
