#include "platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QVariantMap>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using Platform::EndRequest;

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

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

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

// D-Bus services asked to keep the machine awake.
const char kPortalService[] = "org.freedesktop.portal.Desktop";
const char kLoginService[] = "org.freedesktop.login1";
// The portal's flags: suspend the session, and idle.
const uint kPortalInhibitSuspendAndIdle = 4 | 8;
// Answers are waited for without blocking; this only bounds how long a
// request stays pending when a service never answers.
const int kAnswerTimeoutMs = 10000;

// A request not to suspend on idle: the desktop portal's Inhibit on the
// session bus, else the login manager's idle inhibitor on the system bus.
// Answers come asynchronously; a request withdrawn before its answer came is
// withdrawn from the service once the answer comes, then the object goes.
class DesktopInhibition : public QObject
{
public:
    DesktopInhibition(const QString &reason, QObject *parent)
        : QObject(parent)
        , m_reason(reason)
    {
        askPortal();
    }

    void withdraw()
    {
        m_withdrawn = true;
        if (!m_pending)
            settle();
    }

private:
    template<typename Reply, typename Answer>
    void ask(const QDBusConnection &bus, const QDBusMessage &call, Answer answer)
    {
        m_pending = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, answer] {
            watcher->deleteLater();
            m_pending = false;
            answer(Reply(*watcher));
        });
    }

    void askPortal()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            askLoginManager();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kPortalService), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        QVariantMap options;
        options.insert(QStringLiteral("reason"), m_reason);
        call << QString() << kPortalInhibitSuspendAndIdle << options;
        ask<QDBusPendingReply<QDBusObjectPath>>(bus, call, [this](const QDBusPendingReply<QDBusObjectPath> &reply) {
            if (reply.isValid())
                m_portalRequest = reply.value().path();
            else if (!m_withdrawn)
                askLoginManager();
            settleIfWithdrawn();
        });
    }

    void askLoginManager()
    {
        const QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(QLatin1String(kLoginService), QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("idle") << QCoreApplication::applicationName() << m_reason << QStringLiteral("block");
        ask<QDBusPendingReply<QDBusUnixFileDescriptor>>(
            bus, call, [this](const QDBusPendingReply<QDBusUnixFileDescriptor> &reply) {
                if (reply.isValid())
                    m_loginLock = reply.value();
                settleIfWithdrawn();
            });
    }

    void settleIfWithdrawn()
    {
        if (m_withdrawn && !m_pending)
            settle();
    }

    // Gives back whatever is held and goes.
    void settle()
    {
        if (!m_portalRequest.isEmpty()) {
            const QDBusMessage close = QDBusMessage::createMethodCall(QLatin1String(kPortalService), m_portalRequest,
                                                                      QStringLiteral("org.freedesktop.portal.Request"),
                                                                      QStringLiteral("Close"));
            QDBusConnection::sessionBus().send(close);
        }
        // The login manager holds the inhibitor while the descriptor is open.
        m_loginLock = QDBusUnixFileDescriptor();
        deleteLater();
    }

    const QString m_reason;
    bool m_pending = false;
    bool m_withdrawn = false;
    QString m_portalRequest;
    QDBusUnixFileDescriptor m_loginLock;
};

// A file held by an exclusive lock on its open description: flock locks go
// with the descriptor, so the encoder's own opening of the file is no holder.
class LockedFile : public Platform::HeldFile
{
public:
    explicit LockedFile(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~LockedFile() override { ::close(m_descriptor); }

private:
    const int m_descriptor;
};

// Whether the entry at path, not followed if a link, is the file open at descriptor.
bool pathIsOpenFile(const QByteArray &path, int descriptor)
{
    struct stat byPath;
    struct stat open;
    return ::lstat(path.constData(), &byPath) == 0 && ::fstat(descriptor, &open) == 0 && byPath.st_dev == open.st_dev
        && byPath.st_ino == open.st_ino;
}

// fsync, retried when a signal breaks in.
bool flushDescriptor(int descriptor)
{
    int result;
    do {
        result = ::fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

class HeldInhibition : public Platform::IdleSleepInhibition
{
public:
    explicit HeldInhibition(DesktopInhibition *request)
        : m_request(request)
    {
    }
    ~HeldInhibition() override
    {
        if (m_request)
            m_request->withdraw();
    }

private:
    QPointer<DesktopInhibition> m_request;
};

} // namespace

namespace Platform {

bool IsPathDelimiter(QChar c)
{
    return c == QLatin1Char('/');
}

QString ExecutableFileName(const QString &name)
{
    return name;
}

QList<qint64> ProcessesWritingTo(const QString &executablePath, const QString &outputPath)
{
    const QString executable = kernelPath(executablePath);
    const QString output = kernelPath(outputPath);
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid == qint64(::getpid()))
            continue;
        const QByteArray proc = "/proc/" + entry.toLatin1();
        if (procLinkTarget(proc + "/exe") == executable && procLinkTarget(proc + "/fd/1") == output)
            found.append(pid);
    }
    return found;
}

bool KillProcess(qint64 pid)
{
    // 0 and negative numbers name process groups, never one process.
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

void PrepareEncoderProcess(QProcess &process)
{
    // Recorded before the fork: the child compares it with its parent below.
    const pid_t program = ::getpid();
    process.setChildProcessModifier([program] {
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

FileStamp StampOfFile(const QString &path)
{
    FileStamp stamp;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = qint64(info.st_dev);
    stamp.node = qint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
}

std::unique_ptr<HeldFile> CreateHeldFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL fails on any entry under the name, a link included, without following it.
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    // Another instance clearing away temporary files may have taken the new
    // file for a dead one's between its creation and the lock: it is then
    // gone, or about to go, and the name cannot be used.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || !pathIsOpenFile(name, descriptor)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<LockedFile>(descriptor);
}

bool RemoveUnheldFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info;
    // Under the lock the file is ours: its holder has died, and a new holder
    // cannot lock it before it is gone (CreateHeldFile checks after locking).
    const bool removed = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)
        && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && pathIsOpenFile(name, descriptor)
        && ::unlink(name.constData()) == 0;
    ::close(descriptor);
    return removed;
}

bool FlushFile(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool flushed = flushDescriptor(descriptor);
    ::close(descriptor);
    return flushed;
}

bool ReplaceFile(const QString &from, const QString &to)
{
    // rename() replaces the entry itself: a link under the new name goes,
    // its target stays as it was.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // The new name is on the disk only once the folder is.
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        // Some file systems cannot flush a folder (EINVAL); the rename stands.
        flushDescriptor(descriptor);
        ::close(descriptor);
    }
    return true;
}

QString PrivateRuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // No usable runtime folder (none set, or one that is not ours): the
    // user's own cache folder is private too, unlike the shared /tmp.
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!folder.isEmpty())
            folder += QStringLiteral("/audiolyth");
        if (!QDir().mkpath(folder))
            folder.clear();
    }
    return folder;
}

bool FileNamesIgnoreLetterCase()
{
    return false;
}

bool SettingsStoreKeepsKinds()
{
    return false;
}

bool RequestPowerOff()
{
    // The login manager powers off for a desktop user without further rights.
    // With interactive set to false it asks no questions.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;
    // The windows stay painted while the login manager answers.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::BlockWithGui);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Sets the handler and, the first time, the signals' path to the event loop.
static void watchEndRequests(std::function<void(const QList<EndRequest> &)> handler)
{
    endRequestHandler() = std::move(handler);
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

bool IsTerminal(StandardStream stream)
{
    return ::isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

std::unique_ptr<IdleSleepInhibition> InhibitIdleSleep(const QString &reason)
{
    return std::make_unique<HeldInhibition>(new DesktopInhibition(reason, QCoreApplication::instance()));
}

} // namespace Platform
