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
