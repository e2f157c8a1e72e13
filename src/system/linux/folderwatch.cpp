#include "system/folderwatch.h"

#include "system/filenames.h"
#include "system/files.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using Platform::FileStamp;
using Platform::FolderWatch;
using Clock = std::chrono::steady_clock;

// What a watched folder tells: files closed after writing, entries moved in
// and out, entries made (folders, links), and the folder itself going away.
// IN_EXCL_UNLINK: a file removed while still open tells nothing more.
constexpr uint32_t kWatchedChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// How far the time of a file's change may lie before the moment it was made
// at: the system stamps files with a clock that lags a little.
constexpr qint64 kStampLagNs = 1000000000LL;

// The times of change from which on the files found in a folder are handed on.
constexpr qint64 kAllFiles = std::numeric_limits<qint64>::min();
constexpr qint64 kNoFiles = std::numeric_limits<qint64>::max();

// File systems whose files other machines write without this one being told:
// network ones, and FUSE, which sshfs and most network mounts use.
bool isNetworkFileSystem(const QString &folder)
{
    struct statfs info;
    if (::statfs(Platform::EncodeFileName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs, rclone, ...)
    case 0x01021997UL: // 9p (virtual machines' shared folders)
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x73757245UL: // Coda
    case 0x564CUL:     // NCP
    case 0x01161970UL: // GFS2, a disk shared by several machines
    case 0x7461636FUL: // OCFS2, the same
    case 0x0BD00BD0UL: // Lustre
    case 0x47504653UL: // GPFS
        return true;
    default:
        return false;
    }
}

qint64 wallClockNs()
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

QString childPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Whether path is folder or lies under it.
bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

// path with the folder it lies under (isUnder) replaced by another.
QString movedPath(const QString &path, const QString &from, const QString &to)
{
    return to + path.mid(from.size());
}

// The keys of a hash that lie under folder, moved to lie under another.
template<typename T>
void moveKeys(QHash<QString, T> &hash, const QString &from, const QString &to)
{
    QHash<QString, T> moved;
    for (auto it = hash.begin(); it != hash.end();) {
        if (isUnder(it.key(), from)) {
            moved.insert(movedPath(it.key(), from, to), it.value());
            it = hash.erase(it);
        } else {
            ++it;
        }
    }
    hash.insert(moved);
}

template<typename T>
void dropKeys(QHash<QString, T> &hash, const QString &folder)
{
    hash.removeIf([&folder](const auto &entry) { return isUnder(entry.key(), folder); });
}

} // namespace

namespace Platform {

struct FolderWatch::Private
{
    FolderWatch *q;
    QString root;
    Options options;
    bool started = false;
    bool failed = false;
    bool toldLookingSlowly = false;

    // The system's notifications: the descriptor, the folders watched by
    // their watch numbers, and the folders moved away within the last read,
    // by their move's number, until the other half of the move names their
    // new place.
    int notifications = -1;
    QSocketNotifier *notifier = nullptr;
    int rootWatch = -1;
    QHash<int, QString> folders;
    QHash<uint32_t, QString> movedAway;
    // The wall-clock time before the last read that lost nothing: every
    // change before it has been told.
    qint64 toldUntilNs = 0;
    // Files handed on whose change is no older than toldUntilNs (less the
    // clock's lag), so that the look after lost notifications does not hand
    // them on twice.
    QHash<QString, FileStamp> recentlyHandedOn;

    // The trees that are looked at slowly instead of watched, and the state
    // at which each of their files was last handed on (or found at the start
    // without handOnExisting): a look hands on only what differs.
    QStringList lookedAtTrees;
    QHash<QString, FileStamp> lookedAtFiles;
    QTimer *slowLook = nullptr;

    // Files that are complete once they stay as they are for a quiet period:
    // their state at the last look and when that was.
    struct Quiet
    {
        FileStamp stamp;
        Clock::time_point since;
    };
    QHash<QString, Quiet> waitingQuiet;
    QTimer *quietLook = nullptr;

    Private(FolderWatch *watch, const QString &folder, const Options &chosen)
        : q(watch)
        , root(folder)
        , options(chosen)
    {
        while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
            root.chop(1);
    }

    ~Private() { closeNotifications(); }

    bool start();
    void fail(int error);
    void closeNotifications();

    void watchFolder(const QString &folder, qint64 changedSinceNs);
    void forgetTree(const QString &folder);
    void moveTree(const QString &from, const QString &to);
    void readNotifications();
    void takeChange(const inotify_event &change);
    void lookAfterLostChanges(qint64 sinceNs);

    void lookSlowlyAt(const QString &folder, LookReason reason, bool handOnFiles);
    bool isLookedAtSlowly(const QString &folder) const;
    void lookAtSlowTrees();
    template<typename Visit>
    bool visitFiles(const QString &folder, bool wholeTree, const Visit &visit) const;

    void waitForQuiet(const QString &path, const FileStamp &stamp);
    void lookAtQuietFiles();
    void handOnIfComplete(const QString &path);
    void handOn(const QStringList &paths);
    void note(const QString &path, const FileStamp &stamp);
};

bool FolderWatch::Private::start()
{
    if (started)
        return !failed;
    started = true;
    const FileStamp stamp = StampOfFile(root);
    if (!stamp.isFolder || !ReadFolder(root)) {
        fail(stamp.exists && !stamp.isFolder ? ENOTDIR : errno ? errno : ENOENT);
        return false;
    }
    slowLook->setInterval(int(options.rescanInterval.count()));
    if (options.lookOnly || isNetworkFileSystem(root)) {
        lookSlowlyAt(root, options.lookOnly ? LookReason::Asked : LookReason::NetworkFileSystem,
                     options.handOnExisting);
        return true;
    }
    notifications = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notifications < 0) {
        lookSlowlyAt(root, LookReason::WatchRefused, options.handOnExisting);
        return true;
    }
    toldUntilNs = wallClockNs();
    notifier = new QSocketNotifier(notifications, QSocketNotifier::Read, q);
    QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { readNotifications(); });
    watchFolder(root, options.handOnExisting ? kAllFiles : kNoFiles);
    rootWatch = folders.key(root, -1);
    if (rootWatch < 0)
        closeNotifications(); // the whole folder is looked at slowly instead
    return true;
}

void FolderWatch::Private::fail(int error)
{
    if (failed)
        return;
    failed = true;
    closeNotifications();
    slowLook->stop();
    quietLook->stop();
    waitingQuiet.clear();
    lookedAtTrees.clear();
    lookedAtFiles.clear();
    emit q->watchFailed(qt_error_string(error));
}

void FolderWatch::Private::closeNotifications()
{
    // Ending may come from within the notifier's own call.
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifier = nullptr;
    if (notifications >= 0)
        ::close(notifications);
    notifications = -1;
    folders.clear();
    movedAway.clear();
    recentlyHandedOn.clear();
}

// Watches the folder, and in the whole tree the folders in it, then hands on
// (once quiet) the files there that changed since the time given, unless they
// were handed on as they are. A folder that cannot be watched is looked at
// slowly instead, with what lies in it.
void FolderWatch::Private::watchFolder(const QString &folder, qint64 changedSinceNs)
{
    const bool handOnFiles = changedSinceNs != kNoFiles;
    if (isLookedAtSlowly(folder))
        return;
    if (folder != root && isNetworkFileSystem(folder)) {
        lookSlowlyAt(folder, LookReason::NetworkFileSystem, handOnFiles);
        return;
    }
    const int watch = ::inotify_add_watch(notifications, EncodeFileName(folder).constData(), kWatchedChanges);
    if (watch < 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR) // gone already: nothing to watch
            lookSlowlyAt(folder, error == ENOSPC ? LookReason::WatchLimit : LookReason::WatchRefused, handOnFiles);
        return;
    }
    folders.insert(watch, folder);
    // Listed after the watch began, so that no file falls between the two.
    const std::optional<QList<FolderEntry>> entries = ReadFolder(folder);
    if (!entries)
        return;
    for (const FolderEntry &entry : *entries) {
        const QString path = childPath(folder, entry.name);
        if (entry.isFolder && !entry.isLink && options.wholeTree) {
            watchFolder(path, changedSinceNs);
        } else if (entry.isFile && handOnFiles && !waitingQuiet.contains(path)) {
            const FileStamp stamp = StampOfFile(path);
            if (stamp.changedNs >= changedSinceNs && recentlyHandedOn.value(path) != stamp)
                waitForQuiet(path, stamp);
        }
    }
}

bool FolderWatch::Private::isLookedAtSlowly(const QString &folder) const
{
    return std::any_of(lookedAtTrees.cbegin(), lookedAtTrees.cend(),
                       [&folder](const QString &tree) { return isUnder(folder, tree); });
}

// Stops watching a folder that left the tree, and what lay in it.
void FolderWatch::Private::forgetTree(const QString &folder)
{
    for (auto it = folders.begin(); it != folders.end();) {
        if (isUnder(it.value(), folder)) {
            ::inotify_rm_watch(notifications, it.key());
            it = folders.erase(it);
        } else {
            ++it;
        }
    }
    dropKeys(waitingQuiet, folder);
    dropKeys(lookedAtFiles, folder);
    lookedAtTrees.removeIf([&folder](const QString &tree) { return isUnder(tree, folder); });
}

// A folder renamed or moved within the tree keeps its watches under its new name.
void FolderWatch::Private::moveTree(const QString &from, const QString &to)
{
    for (QString &folder : folders) {
        if (isUnder(folder, from))
            folder = movedPath(folder, from, to);
    }
    moveKeys(waitingQuiet, from, to);
    moveKeys(lookedAtFiles, from, to);
    for (QString &tree : lookedAtTrees) {
        if (isUnder(tree, from))
            tree = movedPath(tree, from, to);
    }
}

void FolderWatch::Private::readNotifications()
{
    const QPointer<FolderWatch> alive(q);
    const qint64 readFromNs = wallClockNs();
    bool lostChanges = false;
    // Aligned for the events, and large enough that a move's two halves seldom part.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(notifications, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto *change = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + change->len);
            if (change->mask & IN_Q_OVERFLOW)
                lostChanges = true;
            else
                takeChange(*change);
            if (!alive || failed)
                return;
        }
    }
    // A folder moved away whose new place was not told has left the tree.
    for (const QString &folder : std::as_const(movedAway))
        forgetTree(folder);
    movedAway.clear();
    if (lostChanges)
        lookAfterLostChanges(toldUntilNs);
    toldUntilNs = readFromNs;
    recentlyHandedOn.removeIf(
        [this](const auto &entry) { return entry.value().changedNs < toldUntilNs - kStampLagNs; });
}

void FolderWatch::Private::takeChange(const inotify_event &change)
{
    const auto known = folders.constFind(change.wd);
    if (known == folders.cend())
        return; // a watch already given up
    if (change.mask & IN_IGNORED) {
        const bool wasRoot = change.wd == rootWatch;
        folders.erase(known);
        if (wasRoot)
            fail(ENOENT);
        return;
    }
    if (change.wd == rootWatch && (change.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
        fail(change.mask & IN_UNMOUNT ? ENODEV : ENOENT);
        return;
    }
    if (change.len == 0 || change.name[0] == '\0')
        return;
    const QString path = childPath(known.value(), DecodeFileName(QByteArray(change.name)));
    if (change.mask & IN_ISDIR) {
        if (!options.wholeTree)
            return;
        if (change.mask & IN_MOVED_FROM) {
            movedAway.insert(change.cookie, path);
        } else if ((change.mask & IN_MOVED_TO) && movedAway.contains(change.cookie)) {
            moveTree(movedAway.take(change.cookie), path);
        } else if (change.mask & (IN_CREATE | IN_MOVED_TO)) {
            watchFolder(path, kAllFiles);
        }
        return;
    }
    if (change.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
        handOnIfComplete(path);
    } else if (change.mask & IN_CREATE) {
        // A link is made whole in one step, and no one writes to it.
        struct stat info;
        if (::lstat(EncodeFileName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
            handOnIfComplete(path);
    }
}

// The system dropped changes after sinceNs: the tree is read again and its
// folders watched afresh under the names they have now (folders made, moved
// or removed meanwhile were not told), and each file changed since then is
// handed on once quiet, unless it was handed on as it is already.
void FolderWatch::Private::lookAfterLostChanges(qint64 sinceNs)
{
    const QHash<int, QString> before = folders;
    folders.clear();
    // Watching a folder again gives the watch number it has already.
    watchFolder(root, sinceNs - kStampLagNs);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!folders.contains(it.key()))
            ::inotify_rm_watch(notifications, it.key());
    }
    if (!folders.contains(rootWatch))
        fail(ENOENT);
}

void FolderWatch::Private::lookSlowlyAt(const QString &folder, LookReason reason, bool handOnFiles)
{
    if (isLookedAtSlowly(folder))
        return;
    if (!toldLookingSlowly) {
        toldLookingSlowly = true;
        emit q->lookingSlowly(folder, reason);
    }
    lookedAtTrees << folder;
    visitFiles(folder, options.wholeTree, [&](const QString &path, const FolderEntry &entry) {
        if (!entry.isFile)
            return;
        const FileStamp stamp = StampOfFile(path);
        if (handOnFiles)
            waitForQuiet(path, stamp);
        else
            lookedAtFiles.insert(path, stamp);
    });
    if (!slowLook->isActive())
        slowLook->start();
}

// The slow look: every file of the trees looked at that is new or changed
// since it was handed on waits for a quiet period. The files that went are
// forgotten.
void FolderWatch::Private::lookAtSlowTrees()
{
    QHash<QString, FileStamp> present;
    const QStringList trees = lookedAtTrees;
    for (const QString &tree : trees) {
        const bool read = visitFiles(tree, options.wholeTree, [&](const QString &path, const FolderEntry &entry) {
            if (!entry.isFile)
                return;
            const FileStamp stamp = StampOfFile(path);
            const auto handedOn = lookedAtFiles.constFind(path);
            if (handedOn != lookedAtFiles.cend() && handedOn.value() == stamp)
                present.insert(path, stamp);
            else if (!waitingQuiet.contains(path))
                waitForQuiet(path, stamp);
        });
        if (!read && tree == root) {
            fail(errno ? errno : ENOENT);
            return;
        }
        if (!read)
            lookedAtTrees.removeAll(tree);
    }
    lookedAtFiles = present;
}

// Calls visit(path, entry) for each entry of folder, and with wholeTree of the
// folders in it (not those reached through links, which may lead in a
// circle). False when folder itself cannot be read.
template<typename Visit>
bool FolderWatch::Private::visitFiles(const QString &folder, bool wholeTree, const Visit &visit) const
{
    const std::optional<QList<FolderEntry>> entries = ReadFolder(folder);
    if (!entries)
        return false;
    for (const FolderEntry &entry : *entries) {
        const QString path = childPath(folder, entry.name);
        visit(path, entry);
        if (wholeTree && entry.isFolder && !entry.isLink)
            visitFiles(path, true, visit);
    }
    return true;
}

void FolderWatch::Private::waitForQuiet(const QString &path, const FileStamp &stamp)
{
    if (!stamp.isFile)
        return;
    waitingQuiet.insert(path, {stamp, Clock::now()});
    if (!quietLook->isActive())
        quietLook->start(int(options.quietPeriod.count()));
}

// Hands on the files that have stayed as they were over a quiet period, and
// looks again at the right time for those that have not yet.
void FolderWatch::Private::lookAtQuietFiles()
{
    // A file closed meanwhile is handed on as told, not a second time here.
    if (notifications >= 0) {
        const QPointer<FolderWatch> alive(q);
        readNotifications();
        if (!alive || failed)
            return;
    }
    const Clock::time_point now = Clock::now();
    Clock::time_point nextLook = Clock::time_point::max();
    QStringList complete;
    for (auto it = waitingQuiet.begin(); it != waitingQuiet.end();) {
        Quiet &waiting = it.value();
        if (now - waiting.since >= options.quietPeriod) {
            const FileStamp stamp = StampOfFile(it.key());
            if (!stamp.isFile) {
                it = waitingQuiet.erase(it);
                continue;
            }
            if (stamp == waiting.stamp) {
                complete << it.key();
                ++it;
                continue;
            }
            waiting = {stamp, now};
        }
        nextLook = std::min(nextLook, waiting.since + options.quietPeriod);
        ++it;
    }
    if (nextLook != Clock::time_point::max()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextLook - now);
        quietLook->start(int(std::max<qint64>(wait.count(), 1)));
    }
    handOn(complete);
}

// A file told closed after writing, or moved in: handed on if it is still
// there. One removed meanwhile is not.
void FolderWatch::Private::handOnIfComplete(const QString &path)
{
    const FileStamp stamp = StampOfFile(path);
    if (!stamp.isFile)
        return;
    note(path, stamp);
    emit q->fileComplete(path);
}

// Hands on files that waited for quiet; the receiver may end the watch.
void FolderWatch::Private::handOn(const QStringList &paths)
{
    const QPointer<FolderWatch> alive(q);
    for (const QString &path : paths) {
        const auto waiting = waitingQuiet.constFind(path);
        if (waiting == waitingQuiet.cend())
            continue; // handed on by a notification meanwhile
        note(path, waiting.value().stamp);
        emit q->fileComplete(path);
        if (!alive || failed)
            return;
    }
}

// Remembers what a file was when it was handed on, as long as that matters.
void FolderWatch::Private::note(const QString &path, const FileStamp &stamp)
{
    waitingQuiet.remove(path);
    if (notifications >= 0 && stamp.changedNs >= toldUntilNs - kStampLagNs)
        recentlyHandedOn.insert(path, stamp);
    for (const QString &tree : std::as_const(lookedAtTrees)) {
        if (isUnder(path, tree)) {
            lookedAtFiles.insert(path, stamp);
            break;
        }
    }
}

FolderWatch::FolderWatch(const QString &folder, const Options &options, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, folder, options))
{
    d->slowLook = new QTimer(this);
    d->quietLook = new QTimer(this);
    d->quietLook->setSingleShot(true);
    connect(d->slowLook, &QTimer::timeout, this, [this] { d->lookAtSlowTrees(); });
    connect(d->quietLook, &QTimer::timeout, this, [this] { d->lookAtQuietFiles(); });
}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::start()
{
    return d->start();
}

} // namespace Platform
