/*
 * Turns the program's arguments into a CommandLine value and composes the texts for the help, the
 * version and the usage hint. Nothing here prints or ends the program: the outcome is returned as
 * an action with its paths or error, and the texts as plain strings.
 */
#include "app/commandline.h"

#include "buildconfig.h"
#include "common/functions.h"
#include "language/language.h"
#include "settings/preferences.h"

#include <QCommandLineParser>

CommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);

    CommandLine line;
    // parse() only reports a failure, where process() would print the error and exit by itself. A
    // failed parse is tested first, so "--help --bad" gives Fail.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Fail;
        line.error = parser.errorText();
    } else if (parser.isSet(help)) {
        // Help wins over the version when both are given.
        line.action = CommandLine::Action::ShowHelp;
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
    } else {
        // The action keeps its default, Run; with no names given the paths stay empty.
        line.paths = parser.positionalArguments();
    }
    return line;
}

QString VersionText()
{
    return QStringLiteral("Audiolyth " AUDIOLYTH_VERSION);
}

QString HelpText()
{
    // One arg() call fills the three places in a single pass, so a "%2" inside a path is not
    // replaced.
    return QStringLiteral("Usage: audiolyth [FILE|FOLDER]...\n"
                          "Extracts the sound of video files into audio files, in batches.\n"
                          "\n"
                          "Opens the main window with the video files named in its Job list; a folder\n"
                          "stands for the video files directly inside it. When Audiolyth already runs\n"
                          "for this user, the files and folders go to that window instead, and this\n"
                          "start ends.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "      --version  show the version and exit\n"
                          "\n"
                          "Files:\n"
                          "  %1\n"
                          "      the settings\n"
                          "  %2\n"
                          "      the interface languages\n"
                          "  %3\n"
                          "      the encoder's log of the file being converted, in your private folder\n")
        .arg(Preferences::location(), LanguageFolder(), RuntimeFolder());
}

QString UsageHint()
{
    return QStringLiteral("Try 'audiolyth --help' for more information.");
}
