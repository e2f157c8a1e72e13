#pragma once

// What the system layer reads of other processes in /proc, and of the
// program's own signals.

#include <QByteArray>

// The state, parent, process group and session of a process, from
// /proc/PID/stat ("pid (name) state ppid pgrp session ...", where the name
// may hold any character, a ')' too).
struct ProcessStat
{
    char state = '?';
    qint64 parent = 0;
    qint64 group = 0;
    qint64 session = 0;
};

// False when the process is gone or its stat cannot be read. pid is the
// number as /proc names it.
bool ReadProcessStat(const QByteArray &pid, ProcessStat &stat);
bool ReadProcessStat(qint64 pid, ProcessStat &stat);

// Whether the signal was ignored when the program started: nohup ignores
// SIGHUP, a shell script (or one without job control) starts its background
// jobs with SIGINT and SIGTSTP ignored. The program leaves such a signal
// ignored, as every program there is expected to.
bool SignalIgnoredFromStart(int signal);
