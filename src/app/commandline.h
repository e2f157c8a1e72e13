#pragma once

// The program's command line: "audiolyth [OPTION]... [FILE|FOLDER]...".
// Options: --help (-h) and --version; "--" ends the options, so that a file
// whose name starts with '-' can be named. Qt's own options (-platform,
// -style, ...) are taken out by the application object before the program
// sees the rest.

#include <QString>
#include <QStringList>

struct CommandLine
{
    enum class Action {
        Run,
        ShowHelp,
        ShowVersion,
        Fail
    };
    Action action = Action::Run;
    QStringList paths; // Run: the files and folders named, in order
    QString error;     // Fail: the one-line reason, such as "Unknown option 'x'."
};

// Reads arguments (the first is the program's own name).
CommandLine ParseCommandLine(const QStringList &arguments);

// "Audiolyth 1.2.0.0".
QString VersionText();
// The usage, what files and folders do, the options, and where the settings,
// the languages and the encoder's log are kept on this machine.
QString HelpText();
// Written to standard error after the reason of a failed command line.
QString UsageHint();

// The exit status of a command line that cannot be followed, as Linux
// programs use it for a usage error.
constexpr int kUsageErrorExitStatus = 2;
