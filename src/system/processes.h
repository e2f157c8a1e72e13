#pragma once

// Other processes: the encoder's preparation, finding and ending processes.

#include <QList>
#include <QString>

class QProcess;

namespace Platform {

// The processes other than this one that run the program at executablePath
// with their standard output going to the file at outputPath, whether that
// file is still there or has been deleted meanwhile. Processes that cannot
// be inspected (another user's) are left out.
QList<qint64> ProcessesWritingTo(const QString &executablePath, const QString &outputPath);

// Whether the process pid runs and is an instance of this program: its
// executable has this process's executable's name (another build or an
// older, replaced copy of the program counts too). A process whose
// executable cannot be read (another user's) is taken to be one.
bool RunsThisProgram(qint64 pid);

// Ends the process at once; true when it was told to. Numbers below 1 name
// no single process and are refused.
bool KillProcess(qint64 pid);

// Holds a process that this program started, with the process group of its
// own that PrepareEncoderProcess gave it, where it is (SIGSTOP) until
// ContinueChildGroup; true when it was told to. A held process still ends at
// once when it is killed. Only a child of this program is held: any other
// number, also one that a child that has gone left behind, is refused; a
// child whose group is not its own is held alone.
bool HoldChildGroup(qint64 pid);
// Lets a held child and its group go on (SIGCONT); the same rules.
bool ContinueChildGroup(qint64 pid);

// Prepares a process that has not started yet to run as the encoder: a Ctrl+C
// meant for the program does not reach it, and the system ends it at once
// when the program's process dies, even by a crash or a kill that the
// program cannot handle. It inherits the descriptors given, under their
// numbers, and no other of the program's (they are opened close-on-exec).
// Call it on the thread that lives as long as the program (the
// window thread).
void PrepareEncoderProcess(QProcess &process, const QList<int> &inheritedDescriptors = {});

} // namespace Platform
