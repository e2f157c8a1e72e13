#pragma once

// How many processors this program may really use: a batch converts no more
// files at once than that.

#include <QByteArray>

#include <optional>

namespace Platform {

// The processors a CPU quota stands for, from the text of a cgroup's
// "cpu.max" ("150000 100000": 150 ms of every 100 ms, so 2 processors, counted
// up); nothing for "max" (no quota) or a text of another form.
std::optional<int> ProcessorsOfCpuQuota(const QByteArray &cpuMax);

// The processors a batch scheduler gave each of its tasks, from the value of
// SLURM_CPUS_PER_TASK (a whole number above 0); nothing for any other text.
std::optional<int> ProcessorsOfTaskCount(const QByteArray &value);

// The smallest of the processors the system lets this process run on (its
// affinity), the CPU quota of its cgroup and of each cgroup above it, and
// SLURM_CPUS_PER_TASK where it is set; at least 1.
int UsableProcessors();

} // namespace Platform
