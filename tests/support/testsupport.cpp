/*
 * Builds a throwaway environment for a test process and gives tests helpers for files, clips,
 * dialogs and processes. PrepareIsolatedEnvironment() has to run before the QApplication is made,
 * because the platform plugin is chosen from the environment at that point. The folder it creates
 * is held by g_root, and NewFolder() places its folders inside it. The handlers it installs write
 * to two globals, which the request functions read and reset. Clips are made and probed by running
 * external programs, while the process helpers parse /proc and so depend on Linux.
 */
#include "testsupport.h"

#include "system/filenames.h"
#include "system/files.h"
#include "system/idlesleep.h"
#include "system/poweroff.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <linux/capability.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {
// Removes a folder and all in it when the test program ends. By bytes, not
// through QDir: tests leave names that are no text and folders they made
// read-only, which QDir::removeRecursively() would leave behind.
struct IsolatedFolder
{
    explicit IsolatedFolder(const QString &pattern)
        : folder(pattern)
    {
        // The destructor does the removal itself, so QTemporaryDir must not try its own.
        folder.setAutoRemove(false);
    }
    ~IsolatedFolder()
    {
        if (!folder.isValid())
            return;
        const QByteArray path = QFile::encodeName(folder.path());
        // First pass, folders before their contents: removing an entry needs write permission on
        // its folder, so read-only folders get theirs back here. Returning 0 keeps the walk going.
        nftw(
            path.constData(),
            [](const char *name, const struct stat *, int type, struct FTW *) {
                if (type == FTW_D)
                    chmod(name, S_IRWXU);
                return 0;
            },
            16, FTW_PHYS);
        // Second pass, contents before folders, since remove() fails on a folder that still holds
        // something. FTW_PHYS keeps the walk from following symbolic links: the link goes, its
        // target stays.
        nftw(
            path.constData(), [](const char *name, const struct stat *, int, struct FTW *) { return remove(name); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    QTemporaryDir folder;
};
// Destroyed with the other static objects at a normal exit, which is when the folder disappears. A
// process that ends through _exit() leaves it in place.
std::unique_ptr<IsolatedFolder> g_root;
int g_shutdownRequests = 0;
QStringList g_idleSleepRequests;

void makeFolder(const QString &path, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(path);
    if (permissions)
        QFile::setPermissions(path, permissions);
}
} // namespace

void PrepareIsolatedEnvironment()
{
    g_root = std::make_unique<IsolatedFolder>(QDir::tempPath() + QStringLiteral("/audiolyth-test-XXXXXX"));
    const QString root = g_root->folder.path();
    const QString home = root + QStringLiteral("/home");
    const QString runtime = root + QStringLiteral("/runtime");
    makeFolder(home);
    makeFolder(home + QStringLiteral("/.config"));
    makeFolder(home + QStringLiteral("/Documents"));
    // Qt expects the runtime folder to be open to its owner alone (0700) and complains about other
    // permissions.
    makeFolder(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documents")).toLocal8Bit());
    qputenv("AUDIOLYTH_NO_POWEROFF", "1");
    // A platform already set by the caller wins, so a test can still be run with visible windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    SetShutdownHandler([] {
        ++g_shutdownRequests;
        return true;
    });
    SetIdleSleepHandler(
        [](bool prevent) { g_idleSleepRequests << (prevent ? QStringLiteral("prevent") : QStringLiteral("allow")); });
}

QString IsolatedRoot()
{
    // Before PrepareIsolatedEnvironment() has run there is no private folder, and the general
    // temporary folder is the answer.
    return g_root ? g_root->folder.path() : QDir::tempPath();
}

int ShutdownRequests()
{
    return g_shutdownRequests;
}

void ResetShutdownRequests()
{
    g_shutdownRequests = 0;
}

QStringList IdleSleepRequests()
{
    return g_idleSleepRequests;
}

void ResetIdleSleepRequests()
{
    g_idleSleepRequests.clear();
}

void ClearStore()
{
    // The store is found through XDG_CONFIG_HOME, so this reaches the isolated settings only once
    // that variable has been redirected.
    QSettings settings(QStringLiteral("Corvanel"), QStringLiteral("Audiolyth"));
    settings.clear();
    settings.sync();
}

QString NewFolder(const QString &name)
{
    // One counter serves all names, so asking twice for "clip" gives "clip-1" and then "clip-2",
    // never the same folder.
    static int counter = 0;
    const QString path = IsolatedRoot() + QStringLiteral("/%1-%2").arg(name).arg(++counter);
    QDir().mkpath(path);
    return path;
}

bool WriteFileAt(const QString &path, const QByteArray &content)
{
    const int descriptor =
        ::open(Platform::EncodeFileName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    // A short write counts as failure; it is not continued.
    const bool written = ::write(descriptor, content.constData(), size_t(content.size())) == content.size();
    // close() comes first in the condition so that the descriptor is released even when the write
    // failed.
    return ::close(descriptor) == 0 && written;
}

bool SetFileTimes(const QString &path, qint64 accessedNs, qint64 modifiedNs)
{
    // Splits nanoseconds into whole seconds and the rest: 981173106123456789 becomes 981173106 s
    // and 123456789 ns. A negative rest would be refused by utimensat().
    const auto time = [](qint64 ns) {
        timespec at{};
        at.tv_sec = time_t(ns / 1000000000LL);
        at.tv_nsec = long(ns % 1000000000LL);
        return at;
    };
    // utimensat() takes the access time first and the modification time second.
    const timespec times[2] = {time(accessedNs), time(modifiedNs)};
    return ::utimensat(AT_FDCWD, Platform::EncodeFileName(path).constData(), times, 0) == 0;
}

QStringList NamesIn(const QString &folder)
{
    QStringList names;
    // A folder that cannot be read gives an empty list, just as an empty folder does.
    for (const Platform::FolderEntry &entry : Platform::ReadFolder(folder).value_or(QList<Platform::FolderEntry>()))
        names << entry.name;
    std::sort(names.begin(), names.end());
    return names;
}

QString BashWord(const QString &text)
{
    QString word = QStringLiteral("$'");
    for (const char byte : Platform::EncodeFileName(text)) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and be
        // formatted wrongly.
        const auto value = uchar(byte);
        // For example, a'b becomes $'a\x27b'. Padding to two digits matters because bash reads at
        // most two after \x: a newline followed by 1 gives \x0a1, still two characters.
        if (value >= 0x20 && value < 0x7F && byte != '\'' && byte != '\\')
            word += QLatin1Char(byte);
        else
            word += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return word + QLatin1Char('\'');
}

QString MakeProgramFolderWithFakeEncoder(const QString &name)
{
    const QString folder = NewFolder(name);
    QDir().mkpath(folder + QStringLiteral("/ffmpeg"));
    const QString encoder = folder + QStringLiteral("/ffmpeg/ffmpeg");
    QFile::copy(QStringLiteral(AUDIOLYTH_FAKE_ENCODER), encoder);
    // Adds the owner's execute right to whatever the copy has, so that it can be started.
    QFile::setPermissions(encoder, QFile::permissions(encoder) | QFileDevice::ExeOwner);
    return folder;
}

QString RealEncoder()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString RealProbe()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

bool RunRealEncoder(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(RealEncoder(),
                  QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-nostdin"), QStringLiteral("-y")}
                      + arguments);
    // waitForFinished() is also false when the program could not start. The exit code means
    // something only after a normal exit, hence the order.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool MakeClip(const QString &path, int seconds, bool withAudio)
{
    // ffmpeg applies options to the file named after them, so both inputs come first, then the
    // codecs, then the output path. Two seconds at rate 10 make 20 frames.
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=160x120:rate=10:duration=%1").arg(seconds)};
    if (withAudio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    args << QStringLiteral("-c:v") << QStringLiteral("mpeg4");
    if (withAudio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << QStringLiteral("-shortest") << path;
    return RunRealEncoder(args);
}

QMap<QString, QString> ProbeAudio(const QString &path)
{
    QProcess process;
    process.start(RealProbe(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
                   QStringLiteral("default=noprint_wrappers=1"), path});
    process.waitForFinished(30000);
    QMap<QString, QString> values;
    const auto lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Splits at the first '=': in "sample_rate=44100" it is at 11, giving the key
        // "sample_rate" and the value "44100". Lines without a key are skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

void WhenIdle(int msDelay, std::function<void()> action)
{
    // With qApp as context, the action runs in the application's thread and is dropped if the
    // application goes first.
    QTimer::singleShot(msDelay, qApp, std::move(action));
}

// Call this before opening the dialog: exec() blocks the caller, and its inner event loop is what
// fires the timer. The string behind text must outlive that moment. The search has no limit, so an
// unused call stays pending and closes whatever modal comes later.
void CloseNextModal(int msDelay, QString *text)
{
    WhenIdle(msDelay, [msDelay, text] {
        QWidget *modal = QApplication::activeModalWidget();
        // Message boxes owned by no window are not modal: look for them too.
        if (!modal) {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                if (window->isVisible() && qobject_cast<QMessageBox *>(window))
                    modal = window;
            }
        }
        if (!modal) {
            CloseNextModal(msDelay, text); // not open yet: look again
            return;
        }
        // The text is read before closing, as a box may be deleted once closed.
        if (auto box = qobject_cast<QMessageBox *>(modal)) {
            if (text)
                *text = box->text();
        }
        if (auto dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
}

bool ProcessRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The name stands in parentheses and may itself contain ')', so only the last one marks its
    // end. In "42 (a) b) S 1" the state S is two characters after it.
    const qsizetype nameEnd = line.lastIndexOf(')');
    // A line too short to hold a state, as when the process vanished before the read, counts as
    // ended.
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : 'X';
    return state != 'Z' && state != 'X';
}

namespace {
// The fields of /proc/PID/stat after the name, which may hold any character:
// state, parent, group, ...
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    // "42 (sh) S 7 42" gives "S", "7", "42": index 0 is the state and index 1 the parent.
    return nameEnd < 0 ? QList<QByteArray>() : line.mid(nameEnd + 2).split(' ');
}
} // namespace

char ProcessState(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.isEmpty() || fields.first().isEmpty() ? '?' : fields.first().at(0);
}

QList<qint64> ChildProcesses()
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        const QList<QByteArray> fields = isNumber ? statFields(pid) : QList<QByteArray>();
        // Matches direct children only, including ended ones not yet waited for. A process that
        // vanished since the listing has no fields and drops out.
        if (fields.size() > 1 && fields.at(1).toLongLong() == qint64(::getpid()))
            children << pid;
    }
    return children;
}

namespace {
// Gives up this process's rights to read, write and search past file
// permissions; true when it has none afterwards.
bool giveUpOverridingRights()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of this interface spreads the capabilities over two 32-bit words. Both used here
    // have numbers below 32 and so lie in data[0].
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const quint32 overriding = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // The sets were read first so that other rights stay as they are. Permitted is cleared too,
    // otherwise the process could raise the rights again. Clearing bits that were not set does no
    // harm, so ordinary users pass as well.
    data[0].effective &= ~overriding;
    data[0].permitted &= ~overriding;
    data[0].inheritable &= ~overriding;
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool hasOverridingRights()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return ::syscall(SYS_capget, &header, data) == 0
        && (data[0].effective & ((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH))) != 0;
}
} // namespace

std::optional<bool> WithoutOverridingRights(const std::function<bool()> &check)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // The child works on a copy of memory, so only its exit status reaches the parent: 0 for true,
    // 1 for false, 2 when the rights could not be given up. _exit() skips static destructors,
    // which would otherwise delete the parent's isolated folder.
    if (child == 0) {
        if (!giveUpOverridingRights())
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A child killed by a signal, or one that exited with 2, gives no answer rather than false.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

QStringList WithoutOverridingRights(const QStringList &program)
{
    if (!hasOverridingRights())
        return program;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // An empty list means the program cannot be started without the rights; callers must check for
    // it.
    if (setpriv.isEmpty())
        return {};
    // Root regains capabilities from the bounding set when a program is executed, so they have to
    // be taken out of that set.
    return QStringList{setpriv, QStringLiteral("--bounding-set=-dac_override,-dac_read_search")} + program;
}

} // namespace TestSupport
