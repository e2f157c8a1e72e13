#include "system/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000LL + time.tv_nsec;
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

// The kept logs name the user's files: a folder of the user's made for the
// user's eyes only, also where an older version made it readable to all.
void makePrivate(const QByteArray &folder)
{
    struct stat info;
    if (::stat(folder.constData(), &info) == 0 && info.st_uid == ::getuid() && (info.st_mode & 07777) != S_IRWXU)
        ::chmod(folder.constData(), S_IRWXU);
}

} // namespace

namespace Platform {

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

int NameLimitOf(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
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
            makePrivate(QFile::encodeName(folder));
    }
    return folder;
}

} // namespace Platform
