#include "system/endrequests.h"

#include "system/linux/procstat.h"

#include <QCoreApplication>
#include <QList>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Platform::EndRequest;

// The end requests: the signal handler writes a byte into the first socket,
// the event loop reads it from the second. Writing to a socket is safe in a
// signal handler; nothing of Qt is.
int g_endRequestSockets[2] = {-1, -1};

// Called with the requests that came since the last call, each kind once, in
// the order of its first arrival.
std::function<void(const QList<EndRequest> &)> &endRequestHandler()
{
    static std::function<void(const QList<EndRequest> &)> handler;
    return handler;
}

// The byte a signal writes: the request it stands for.
char markOf(int signal)
{
    switch (signal) {
    case SIGINT:
        return char(EndRequest::Interrupt);
    case SIGHUP:
        return char(EndRequest::HangUp);
    default:
        return char(EndRequest::Terminate);
    }
}

void noteEndRequest(int signal)
{
    const int savedErrno = errno;
    const char mark = markOf(signal);
    // A full socket already holds an unanswered request: the byte may be lost.
    [[maybe_unused]] const ssize_t written = ::write(g_endRequestSockets[0], &mark, 1);
    errno = savedErrno;
}

// A write to a pipe whose reader has gone (standard error piped into "head")
// fails with EPIPE instead of ending the program. Caught, not ignored: an
// ignored signal would stay ignored in the encoders the program starts, a
// caught one is set back to its default in them.
void dropClosedPipe(int)
{
}

// Sets the handler for each signal that was not ignored from the start.
void handleSignals(std::initializer_list<int> numbers, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : numbers) {
        if (!SignalIgnoredFromStart(signal))
            ::sigaction(signal, &action, nullptr);
    }
}

void answerEndRequests()
{
    QList<EndRequest> requests;
    char marks[64];
    ssize_t count = 0;
    while ((count = ::read(g_endRequestSockets[1], marks, sizeof marks)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (!requests.contains(EndRequest(marks[i])))
                requests << EndRequest(marks[i]);
        }
    }
    if (endRequestHandler() && !requests.isEmpty())
        endRequestHandler()(requests);
}

// Sets the handler and, the first time, the signals' path to the event loop.
void watchEndRequests(std::function<void(const QList<EndRequest> &)> handler)
{
    endRequestHandler() = std::move(handler);
    if (g_endRequestSockets[0] >= 0)
        return;
    handleSignals({SIGPIPE}, dropClosedPipe);
    // Without the sockets the signals keep their usual effect: the program ends at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_endRequestSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_endRequestSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, answerEndRequests);

    handleSignals({SIGTERM, SIGINT, SIGHUP}, noteEndRequest);
}

} // namespace

namespace Platform {

void WatchEndRequests(std::function<void()> onRequest)
{
    // Signals that come together end the program once.
    watchEndRequests([onRequest = std::move(onRequest)](const QList<EndRequest> &) {
        if (onRequest)
            onRequest();
    });
}

void WatchEndRequests(std::function<void(EndRequest)> onRequest)
{
    watchEndRequests([onRequest = std::move(onRequest)](const QList<EndRequest> &requests) {
        for (const EndRequest request : requests) {
            if (onRequest)
                onRequest(request);
        }
    });
}

} // namespace Platform
