#pragma once

// The batch without a window: "audiolyth --convert [OPTION]... FILE|FOLDER...".
// It runs under a core application only, so it needs no display, and it
// touches nothing of the window's world: no single instance, no update check,
// no end sound, no power-off, no notification, no taskbar.

// Exit statuses besides 0 (every file converted or skipped) and the usage
// error's 2: a file failed, or the batch could not start; and the batch ended
// by a signal, 128 and the signal's number as shells report it.
constexpr int kFailedExitStatus = 1;
constexpr int kInterruptedExitStatus = 130; // SIGINT, Ctrl+C
constexpr int kTerminatedExitStatus = 143;  // SIGTERM
constexpr int kHungUpExitStatus = 129;      // SIGHUP

// Whether argv asks for the batch without a window.
bool IsConvertCommand(int argc, char **argv);

// Runs it: creates the core application, reads the options, converts, and
// returns the exit status.
int RunConvertCommand(int &argc, char **argv);
