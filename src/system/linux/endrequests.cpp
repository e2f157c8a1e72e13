#include "system/endrequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The end requests: the signal handler writes a byte into the first socket,
// the event loop reads it from the second. Writing to a socket is safe in a
// signal handler; nothing of Qt is.
int g_endRequestSockets[2] = {-1, -1};

std::function<void()> &endRequestHandler()
{
    static std::function<void()> handler;
    return handler;
}

void noteEndRequest(int)
{
    const int savedErrno = errno;
    const char mark = 1;
    // A full socket already holds an unanswered request: the byte may be lost.
    [[maybe_unused]] const ssize_t written = ::write(g_endRequestSockets[0], &mark, 1);
    errno = savedErrno;
}

void answerEndRequests()
{
    char marks[64];
    while (::read(g_endRequestSockets[1], marks, sizeof marks) > 0) {}
    if (endRequestHandler())
        endRequestHandler()();
}

} // namespace

namespace Platform {

void WatchEndRequests(std::function<void()> onRequest)
{
    endRequestHandler() = std::move(onRequest);
    if (g_endRequestSockets[0] >= 0)
        return;
    // Without the sockets the signals keep their usual effect: the program ends at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_endRequestSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_endRequestSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, answerEndRequests);

    struct sigaction action = {};
    action.sa_handler = noteEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace Platform
