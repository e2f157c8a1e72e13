#include "platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <climits>
#include <csignal>
#include <sys/stat.h>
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

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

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
    // A process group of its own: the terminal's Ctrl+C goes to the program's
    // group only, and the program decides what becomes of its encoder.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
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

} // namespace Platform
