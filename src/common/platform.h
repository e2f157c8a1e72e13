#pragma once

// Everything that differs by operating system. Each system has its own
// implementation file, platform_<system>.cpp, which CMake chooses; a system
// without one does not build, so that no safeguard is silently left out.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QProcess;

namespace Platform {

// Whether c ends a folder's part in a path.
bool IsPathDelimiter(QChar c);

// Whether the file system tells names apart without regard to letter case
// (Windows, macOS); Linux counts it.
bool FileNamesIgnoreLetterCase();

// Whether the settings store keeps the kind of every value (the registry), or
// only texts (the INI file that QSettings writes elsewhere).
bool SettingsStoreKeepsKinds();

// The file name of an executable program called name ("ffmpeg").
QString ExecutableFileName(const QString &name);

// The processes other than this one that run the program at executablePath
// with their standard output going to the file at outputPath, whether that
// file is still there or has been deleted meanwhile. Processes that cannot
// be inspected (another user's) are left out.
QList<qint64> ProcessesWritingTo(const QString &executablePath, const QString &outputPath);

// Ends the process at once; true when it was told to. Numbers below 1 name
// no single process and are refused.
bool KillProcess(qint64 pid);

// Prepares a process that has not started yet to run as the encoder: a Ctrl+C
// meant for the program does not reach it, and the system ends it at once
// when the program's process dies, even by a crash or a kill that the
// program cannot handle. Call it on the thread that lives as long as the
// program (the window thread).
void PrepareEncoderProcess(QProcess &process);

// One state of a file. Comparing the states before and after an encoder run
// tells whether the encoder wrote the file.
struct FileStamp
{
    bool exists = false;
    qint64 device = 0; // device and node: which file it is, whatever its name
    qint64 node = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && node == other.node && size == other.size
            && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
    bool sameFileAs(const FileStamp &other) const
    {
        return exists && other.exists && device == other.device && node == other.node;
    }
};

// The state of the file at path, links followed; exists is false when there
// is none.
FileStamp StampOfFile(const QString &path);

// A file that this process has created and holds open under a lock, so that
// other processes can tell that it is in use. Destroying it lets go of the
// file: the lock ends and the file stays. A process that dies, however it
// dies, lets go of its files too.
class HeldFile
{
public:
    virtual ~HeldFile() = default;
};

// Creates a new, empty file at path and holds it. Never opens what already
// stands there, be it a file, a folder or a link (also a dangling one): null
// then, and when the file cannot be created or held.
std::unique_ptr<HeldFile> CreateHeldFile(const QString &path);

// Deletes the file at path when no process holds it. A link, a folder or a
// file that is held is left alone. True when it was deleted.
bool RemoveUnheldFile(const QString &path);

// Writes what the system still keeps of the file at path to its disk; a link
// there is not followed. True when it is on the disk.
bool FlushFile(const QString &path);

// Puts the file at from under the name to in the same folder in one step:
// whatever entry stood under to, a link included, is replaced, and a link's
// target is never touched. Then writes the folder's change to its disk. True
// when the file is under its new name.
bool ReplaceFile(const QString &from, const QString &to);

// The user's private folder for the program's temporary files, which no other
// user can write into, without a trailing '/'; empty when there is none.
QString PrivateRuntimeFolder();

// Asks the system to power off at once, whatever other programs say, without
// questions to the user. Returns whether the request was accepted.
bool RequestPowerOff();

// The ways the system asks the program to end that it can handle.
enum class EndRequest : char {
    Terminate = 1, // SIGTERM: the session ends, or a kill
    Interrupt,     // SIGINT: Ctrl+C in the terminal
    HangUp,        // SIGHUP: the terminal is gone
};

// Calls onRequest on the thread of the event loop each time the system asks
// the program to end by a signal that can be handled (terminate, interrupt,
// hang-up). The signal itself only marks the request; onRequest runs when the
// event loop next handles events, once for all the signals that came since.
// Needs the application object; a later call replaces onRequest.
void WatchEndRequests(std::function<void()> onRequest);
// The same, told which request came: once for each kind that came since the
// last call.
void WatchEndRequests(std::function<void(EndRequest)> onRequest);

// The standard streams a program writes to.
enum class StandardStream {
    Output,
    Error,
};
// Whether the stream goes to a terminal, where a line can be rewritten.
bool IsTerminal(StandardStream stream);

// A request to the desktop not to suspend the machine on idle. Destroying it
// withdraws the request.
class IdleSleepInhibition
{
public:
    virtual ~IdleSleepInhibition() = default;
};

// Asks the desktop not to suspend on idle, giving reason, for as long as the
// returned object lives. Returns at once: the request is answered later, and
// where nobody answers, nothing happens.
std::unique_ptr<IdleSleepInhibition> InhibitIdleSleep(const QString &reason);

} // namespace Platform
