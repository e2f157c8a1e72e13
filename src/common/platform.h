#pragma once

// Everything that differs by operating system. Each system has its own
// implementation file, platform_<system>.cpp, which CMake chooses; a system
// without one does not build, so that no safeguard is silently left out.

#include <QList>
#include <QString>

class QProcess;

namespace Platform {

// Whether c ends a folder's part in a path.
bool IsPathDelimiter(QChar c);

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
// meant for the program does not reach it.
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

// The user's private folder for the program's temporary files, which no other
// user can write into, without a trailing '/'; empty when there is none.
QString PrivateRuntimeFolder();

// Asks the system to power off at once, whatever other programs say, without
// questions to the user. Returns whether the request was accepted.
bool RequestPowerOff();

} // namespace Platform
