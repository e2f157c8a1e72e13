#include "system/suspendrequests.h"

#include "system/linux/procstat.h"

#include <QCoreApplication>
#include <QList>
#include <QSocketNotifier>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes a byte into the first socket, the event loop
// reads it from the second: nothing of Qt is safe in a signal handler.
int g_suspendSockets[2] = {-1, -1};

struct SuspendHandlers
{
    std::function<void()> suspend;
    std::function<void()> resume;
};

SuspendHandlers &suspendHandlers()
{
    static SuspendHandlers handlers;
    return handlers;
}

void noteSuspendRequest(int)
{
    const int savedErrno = errno;
    const char mark = 1;
    // A full socket already holds an unanswered request: the byte may be lost.
    [[maybe_unused]] const ssize_t written = ::write(g_suspendSockets[0], &mark, 1);
    errno = savedErrno;
}

// Whether a shell may look after the program's process group: one of its
// members has a parent in another group of the same session. Otherwise the
// group is orphaned, and the system drops a SIGTSTP with its usual effect
// rather than stop it. A parent that cannot be read (in another namespace)
// looks after nothing.
bool groupIsLookedAfter()
{
    const long long group = ::getpgrp();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool lookedAfter = false;
    while (const dirent *entry = ::readdir(proc)) {
        ProcessStat member;
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))
            || !ReadProcessStat(QByteArray(entry->d_name), member) || member.group != group || member.state == 'Z')
            continue;
        ProcessStat parent;
        if (ReadProcessStat(member.parent, parent) && parent.group != group && parent.session == member.session) {
            lookedAfter = true;
            break;
        }
    }
    ::closedir(proc);
    return lookedAfter;
}

// Stops the program; returns once it goes on. It stops as every program does
// on Ctrl+Z, by SIGTSTP with its usual effect, so that a shell reports it as
// such. Where no shell looks after it the system would drop that signal, and
// SIGSTOP, which always stops, stands in.
void stopProgram()
{
    const bool lookedAfter = groupIsLookedAfter();
    struct sigaction usual = {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    struct sigaction handled = {};
    ::sigaction(SIGTSTP, &usual, &handled);
    ::raise(lookedAfter ? SIGTSTP : SIGSTOP);
    ::sigaction(SIGTSTP, &handled, nullptr);
}

void answerSuspendRequests()
{
    char marks[64];
    bool requested = false;
    while (::read(g_suspendSockets[1], marks, sizeof marks) > 0)
        requested = true;
    if (!requested)
        return;
    // Copied: a handler may replace them.
    const SuspendHandlers handlers = suspendHandlers();
    if (handlers.suspend)
        handlers.suspend();
    stopProgram();
    if (handlers.resume)
        handlers.resume();
}

} // namespace

namespace Platform {

void WatchSuspendRequests(std::function<void()> onSuspend, std::function<void()> onContinue)
{
    suspendHandlers() = {std::move(onSuspend), std::move(onContinue)};
    if (g_suspendSockets[0] >= 0 || SignalIgnoredFromStart(SIGTSTP))
        return;
    // Without the sockets the signal keeps its usual effect: the program stops, its encoders go on.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_suspendSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_suspendSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, answerSuspendRequests);
    struct sigaction action = {};
    action.sa_handler = noteSuspendRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &action, nullptr);
}

} // namespace Platform
