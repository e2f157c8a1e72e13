#include "system/processes.h"

#include "system/linux/procstat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The target of a link in /proc, without the mark the kernel adds when the
// file has been deleted meanwhile. Empty when it cannot be read (a process of
// another user, or one that has gone).
QString procLinkTarget(const QByteArray &link)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(link.constData(), buffer, PATH_MAX);
    if (length <= 0)
        return {};
    QString target = QFile::decodeName(QByteArray(buffer, int(length)));
    const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

// The path as the kernel reports it for an open file: links resolved. A
// missing file is resolved through its folder.
QString kernelPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

// Sends signal to the child pid, and to the group it leads, once
// /proc/PID/stat says that this program is its parent ("pid (name) state
// ppid pgrp ...", where the name may hold any character). A number that was
// given to another process after the child had gone names no child of this
// program and is refused.
bool signalChildGroup(qint64 pid, int signal)
{
    ProcessStat stat;
    if (!ReadProcessStat(pid, stat) || stat.parent != qint64(::getpid()))
        return false;
    const bool leadsGroup = stat.group == pid;
    return ::kill(leadsGroup ? -pid_t(pid) : pid_t(pid), signal) == 0;
}

} // namespace

namespace Platform {

QList<qint64> ProcessesWritingTo(const QString &executablePath, const QString &outputPath)
{
    const QString executable = kernelPath(executablePath);
    const QString output = kernelPath(outputPath);
    QList<qint64> found;
    // Read with readdir rather than QDir: the list is read before every file
    // of a batch, and QDir would look at every entry's kind and sort them.
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    const qint64 self = qint64(::getpid());
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const qint64 pid = std::strtoll(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self)
            continue;
        const QByteArray folder = QByteArray("/proc/") + entry->d_name;
        // Standard output first: it rarely matches, so most processes cost one look.
        if (procLinkTarget(folder + "/fd/1") == output && procLinkTarget(folder + "/exe") == executable)
            found.append(pid);
    }
    ::closedir(proc);
    return found;
}

bool RunsThisProgram(qint64 pid)
{
    // 0 and negative numbers name process groups, never one process.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    const QString executable = procLinkTarget(QByteArray("/proc/") + QByteArray::number(pid) + "/exe");
    return executable.isEmpty()
        || QFileInfo(executable).fileName() == QFileInfo(procLinkTarget("/proc/self/exe")).fileName();
}

bool KillProcess(qint64 pid)
{
    // 0 and negative numbers name process groups, never one process.
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

bool HoldChildGroup(qint64 pid)
{
    return signalChildGroup(pid, SIGSTOP);
}

bool ContinueChildGroup(qint64 pid)
{
    return signalChildGroup(pid, SIGCONT);
}

void PrepareEncoderProcess(QProcess &process, const QList<int> &inheritedDescriptors)
{
    // Recorded before the fork: the child compares it with its parent below.
    const pid_t program = ::getpid();
    process.setChildProcessModifier([program, inheritedDescriptors] {
        // Cleared in the child's own table only: the program's descriptors
        // stay close-on-exec for every other child.
        for (const int descriptor : inheritedDescriptors)
            ::fcntl(descriptor, F_SETFD, 0);
        // A process group of its own: the terminal's Ctrl+C goes to the
        // program's group only, and the program decides what becomes of its
        // encoder.
        ::setpgid(0, 0);
        // Killed with the thread that started it: the window thread, which
        // lives as long as the program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program died before the line above took effect: no signal will come.
        if (::getppid() != program)
            ::_exit(127);
    });
}

} // namespace Platform
