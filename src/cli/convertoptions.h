#pragma once

// The command line of the batch without a window:
//   audiolyth --convert [OPTION]... FILE|FOLDER...
// Each option overrides one stored choice for this run only. A bad option
// or value is one line of reason; nothing is converted then.

#include <QString>
#include <QStringList>

#include <optional>

struct ConvertOptions
{
    enum class Action {
        Run,
        ShowHelp,
        ShowVersion,
        Fail
    };
    Action action = Action::Run;
    QString error; // Fail: the one-line reason

    QStringList paths; // the files and folders named, in order

    // The choices given; those not given come from the store.
    std::optional<int> codecIndex;            // --format
    std::optional<int> bitrateIndex;          // --bitrate
    std::optional<int> samplingRateIndex;     // --rate
    std::optional<int> opusSamplingRateIndex; // --rate with --format opus, from Opus's own rates
    std::optional<int> channelIndex;          // --channels
    std::optional<int> trackChoice;           // --track: default, all, or a language's code
    QString trackLanguage;                    // --track LANG: the code, in lower case
    std::optional<int> volumeBoost;           // --boost, which also turns loudness off
    bool evenLoudness = false;                // --loudness
    std::optional<QString> outputFolder;      // --output, which also turns "beside" off
    bool besideVideo = false;                 // --beside
    bool skipConverted = false;               // --skip-converted
    bool keepFolders = false;                 // --keep-folders
    std::optional<int> simultaneous;          // --jobs
    bool keepAwake = false;                   // --keep-awake
    bool quiet = false;                       // --quiet
};

// Whether the command line asks for the batch without a window: "--convert"
// among the arguments (the first is the program's own name) before any "--".
bool IsConvertCommand(const QStringList &arguments);

// Reads arguments (the first is the program's own name); --jobs takes 1 up
// to cores. An option that the format chosen ignores, as the window greys it
// out, is refused: --bitrate, --rate, --channels, --boost and --loudness with
// Original; with Opus, --rate takes Opus's own rates.
ConvertOptions ParseConvertOptions(const QStringList &arguments, int cores);

// The names --format takes, as the codec list shows them; the values
// --bitrate and --rate take.
QStringList FormatNames();
QStringList BitrateChoices();
QStringList SamplingRateChoices();
QStringList OpusSamplingRateChoices();

// The most files converted at once: one per core.
int MostSimultaneousConversions();
