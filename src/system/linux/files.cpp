#include "system/files.h"

#include "system/filenames.h"

#include <QDir>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const qint64 kNanosecondsPerSecond = 1000000000LL;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// A time before 1970 has a negative count of seconds and, as the system
// keeps it, nanoseconds from 0 up.
timespec timeOf(qint64 nanoseconds)
{
    qint64 seconds = nanoseconds / kNanosecondsPerSecond;
    qint64 rest = nanoseconds % kNanosecondsPerSecond;
    if (rest < 0) {
        --seconds;
        rest += kNanosecondsPerSecond;
    }
    timespec time{};
    time.tv_sec = time_t(seconds);
    time.tv_nsec = long(rest);
    return time;
}

Platform::FileStamp stampOf(const struct stat &info)
{
    Platform::FileStamp stamp;
    stamp.exists = true;
    stamp.isFile = S_ISREG(info.st_mode);
    stamp.isFolder = S_ISDIR(info.st_mode);
    stamp.device = qint64(info.st_dev);
    stamp.node = qint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    stamp.accessedNs = nanoseconds(info.st_atim);
    return stamp;
}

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

// The kept logs name the user's files: a folder of the user's made for the
// user's eyes only, also where an older version made it readable to all.
void makePrivate(const QByteArray &folder)
{
    struct stat info;
    if (::stat(folder.constData(), &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 07777) != S_IRWXU)
        ::chmod(folder.constData(), S_IRWXU);
}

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

    int descriptor() const override { return m_descriptor; }
    QString descriptorPath() const override { return QStringLiteral("/proc/self/fd/%1").arg(m_descriptor); }
    Platform::FileStamp stamp() const override
    {
        struct stat info;
        return ::fstat(m_descriptor, &info) == 0 ? stampOf(info) : Platform::FileStamp();
    }
    bool isAt(const QString &path) const override
    {
        return pathIsOpenFile(Platform::EncodeFileName(path), m_descriptor);
    }
    bool flush() override { return flushDescriptor(m_descriptor); }
    bool setTimes(qint64 accessedNs, qint64 modifiedNs) override
    {
        const timespec times[2] = {timeOf(accessedNs), timeOf(modifiedNs)};
        return ::futimens(m_descriptor, times) == 0;
    }

private:
    const int m_descriptor;
};

// The folder of the program's own links, made private when missing; empty
// when there is none.
QByteArray ownLinksFolder()
{
    const QString runtime = Platform::PrivateRuntimeFolder();
    if (runtime.isEmpty())
        return {};
    const QByteArray folder = Platform::EncodeFileName(runtime) + "/links";
    struct stat info;
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : QByteArray();
}

// Links are named "<pid>-<serial><suffix>": those of a process that is gone
// are its leftovers.
void removeLeftoverLinks(const QByteArray &folder)
{
    DIR *links = ::opendir(folder.constData());
    if (!links)
        return;
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(links)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '-' || pid <= 0 || pid == self)
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(links), entry->d_name, 0);
    }
    ::closedir(links);
}

class LinkInRuntimeFolder : public Platform::OwnLink
{
public:
    explicit LinkInRuntimeFolder(const QByteArray &path)
        : m_path(path)
    {
    }
    ~LinkInRuntimeFolder() override { ::unlink(m_path.constData()); }
    QString path() const override { return Platform::DecodeFileName(m_path); }

private:
    const QByteArray m_path;
};

} // namespace

namespace Platform {

FileStamp StampOfFile(const QString &path)
{
    struct stat info;
    if (::stat(EncodeFileName(path).constData(), &info) != 0)
        return FileStamp();
    return stampOf(info);
}

bool EntryExists(const QString &path)
{
    struct stat info;
    return ::lstat(EncodeFileName(path).constData(), &info) == 0;
}

bool FolderEntryExists(const QString &path)
{
    struct stat info;
    return ::lstat(EncodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<QList<FolderEntry>> ReadFolder(const QString &folder)
{
    DIR *listing = ::opendir(EncodeFileName(folder).constData());
    if (!listing)
        return std::nullopt;
    const int descriptor = ::dirfd(listing);
    QList<FolderEntry> entries;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry found;
        found.name = DecodeFileName(QByteArray(name));
        struct stat info;
        if (entry->d_type == DT_LNK)
            found.isLink = true;
        else if (entry->d_type == DT_UNKNOWN)
            found.isLink = ::fstatat(descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
        if (::fstatat(descriptor, name, &info, 0) == 0) {
            found.lookedAt = true;
            found.isFile = S_ISREG(info.st_mode);
            found.isFolder = S_ISDIR(info.st_mode);
            found.size = found.isFile ? qint64(info.st_size) : -1;
        }
        entries.append(found);
    }
    // A folder that fails part way is not read: what it listed would leave the rest out.
    const bool complete = errno == 0;
    ::closedir(listing);
    if (!complete)
        return std::nullopt;
    return entries;
}

bool MakeFolders(const QString &path)
{
    const QByteArray bytes = EncodeFileName(path);
    if (bytes.isEmpty())
        return false;
    // Each folder from the top down; one that stands already refuses (EEXIST,
    // or EACCES where its parent cannot be written): the end tells.
    for (qsizetype slash = bytes.indexOf('/', 1); slash >= 0; slash = bytes.indexOf('/', slash + 1))
        ::mkdir(bytes.left(slash).constData(), 0777);
    ::mkdir(bytes.constData(), 0777);
    struct stat info;
    return ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderIsWritable(const QString &folder)
{
    return ::access(EncodeFileName(folder).constData(), W_OK | X_OK) == 0;
}

bool RemoveEntry(const QString &path)
{
    return ::unlink(EncodeFileName(path).constData()) == 0;
}

std::unique_ptr<HeldFile> CreateHeldFile(const QString &path)
{
    const QByteArray name = EncodeFileName(path);
    // O_EXCL fails on any entry under the name, a link included, without following it.
    int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    // A child given the descriptor gets the standard streams as 0 to 2: a
    // program started with one of them closed would otherwise lose it there.
    if (descriptor <= STDERR_FILENO) {
        const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(descriptor);
        if (moved < 0) {
            ::unlink(name.constData());
            return nullptr;
        }
        descriptor = moved;
    }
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
    const QByteArray name = EncodeFileName(path);
    // Only a plain file is opened: never a device, a pipe or a link.
    struct stat entry;
    if (::lstat(name.constData(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return false;
    // For writing, as the holder opened it: an NFS client makes an exclusive
    // flock lock a lock of the whole file on the server, which it grants only
    // to a descriptor open for writing.
    const int descriptor = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

bool ReplaceFile(const QString &from, const QString &to)
{
    // rename() replaces the entry itself: a link under the new name goes,
    // its target stays as it was.
    const QByteArray target = EncodeFileName(to);
    if (::rename(EncodeFileName(from).constData(), target.constData()) != 0)
        return false;
    // The new name is on the disk only once the folder is.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        // Some file systems cannot flush a folder (EINVAL); the rename stands.
        flushDescriptor(descriptor);
        ::close(descriptor);
    }
    return true;
}

int NameLimitOf(const QString &folder)
{
    const long limit = ::pathconf(EncodeFileName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 && limit < NAME_MAX ? int(limit) : NAME_MAX;
}

QString PrivateRuntimeFolder()
{
    // Without XDG_RUNTIME_DIR (cron, a console without a login session) Qt
    // would pick a folder in /tmp and say so on standard error, which a
    // scripted --convert prints nothing but its own lines to.
    QString folder = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? QString()
        : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // No usable runtime folder (none set, or one that is not ours): the
    // user's own cache folder is private too, unlike the shared /tmp.
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!folder.isEmpty())
            folder += QStringLiteral("/audiolyth");
        if (!QDir().mkpath(folder))
            folder.clear();
        else
            makePrivate(EncodeFileName(folder));
    }
    return folder;
}

std::unique_ptr<OwnLink> MakeOwnLink(const QString &target, const QString &suffix)
{
    static std::atomic<int> serial{0};
    const QByteArray folder = ownLinksFolder();
    if (folder.isEmpty())
        return nullptr;
    // The folder holds the links in use, a few for each running instance.
    removeLeftoverLinks(folder);
    // The name must be valid text, whatever the suffix holds.
    const QByteArray ending = IsTextName(suffix) && !suffix.contains(QLatin1Char('/')) ? suffix.toUtf8() : QByteArray();
    const QByteArray targetBytes = EncodeFileName(target);
    const QByteArray prefix = folder + '/' + QByteArray::number(qint64(::getpid())) + '-';
    // Another thread or a leftover of a process of the same number may hold a name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = prefix + QByteArray::number(++serial) + ending;
        if (::symlink(targetBytes.constData(), path.constData()) == 0)
            return std::make_unique<LinkInRuntimeFolder>(path);
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

} // namespace Platform
