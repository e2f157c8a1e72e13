#pragma once

// What the program says about its command line: the version, the help, and
// the line that follows a command line it cannot follow. Both the window's
// start and the batch without a window (--convert) use them.

#include <QString>

// "Audiolyth 1.2.0.0".
QString VersionText();
// The usage of both modes, what files and folders do, the options, the exit
// statuses, and where the settings, the languages and the encoder's log are
// kept on this machine.
QString HelpText();
// Written to standard error after the reason of a failed command line.
QString UsageHint();
// Writes "audiolyth: <reason>" and the usage hint to standard error.
void PrintUsageError(const QString &reason);

// The exit status of a command line that cannot be followed, as Linux
// programs use it for a usage error.
constexpr int kUsageErrorExitStatus = 2;
