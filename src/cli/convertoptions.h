#pragma once

// The command line of the batch without a window:
//   audiolyth --convert [OPTION]... FILE|FOLDER...
// Each option overrides one stored choice for this run only. A bad option
// or value is one line of reason; nothing is converted then.

#include "settings/store/preset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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
    // --files-from: a list of more paths, one a line ("-": standard input);
    // with --null (-0) separated by NUL bytes instead.
    std::optional<QString> fileList;
    bool nulSeparated = false;
    // --shard K/N: only the files whose share is K of N (ShareOf).
    int shardIndex = 1;
    int shardCount = 1;
    bool sharded = false;
    // --base DIR: the folders kept count from DIR itself; a file outside it fails.
    std::optional<QString> baseFolder;
    // --watch FOLDER: the videos in FOLDER (in its tree with --keep-folders)
    // and every one that arrives there later, until the program is ended.
    std::optional<QString> watchFolder;
    // --report FILE: one JSON line per file as it ends ("-": standard output).
    std::optional<QString> reportFile;
    // --retry REPORT: the files whose last line in that report is failed or
    // stopped, each placed where that run placed it.
    std::optional<QString> retryReport;

    // The choices given, by their options or by --preset NAME, whose format
    // and encoder options stand where no option says otherwise; those not
    // given come from the store.
    std::optional<int> codecIndex;            // --format
    std::optional<int> bitrateIndex;          // --bitrate
    std::optional<int> samplingRateIndex;     // --rate
    std::optional<int> opusSamplingRateIndex; // --rate with --format opus, from Opus's own rates
    std::optional<int> channelIndex;          // --channels
    std::optional<int> trackChoice;           // --track: default, all, or a language's code
    QString trackLanguage;                    // --track LANG: the code, in lower case
    std::optional<int> volumeBoost;           // --boost, which also turns loudness off
    bool evenLoudness = false;                // --loudness, --loudness=LUFS
    std::optional<int> loudnessTarget;        // --loudness=LUFS; with --loudness alone the stored one
    std::optional<bool> keepTags;             // a preset's: no option gives it
    std::optional<QString> outputFolder;      // --output, which also turns "beside" off
    std::optional<QString> nameTemplate;      // --name TEMPLATE
    bool splitChapters = false;               // --chapters
    bool besideVideo = false;                 // --beside
    bool skipConverted = false;               // --skip-converted, and --watch
    bool keepFolders = false;                 // --keep-folders
    bool keepDates = false;                   // --keep-dates
    std::optional<int> simultaneous;          // --jobs N, or "auto" for the upper limit
    bool keepAwake = false;                   // --keep-awake
    bool quiet = false;                       // --quiet
};

// Whether the command line asks for the batch without a window: "--convert"
// among the arguments (the first is the program's own name) before any "--".
bool IsConvertCommand(const QStringList &arguments);

// The presets --preset chooses from; asked only when it is given.
using PresetSource = std::function<QList<Preset>()>;
// The presets of the store (Preferences::presets).
QList<Preset> StoredPresets();

// Reads arguments (the first is the program's own name); --jobs takes 1 up
// to cores, or "auto" for cores. An option that the format chosen ignores, as the window greys it
// out, is refused: --bitrate, --rate, --channels, --boost and --loudness with
// Original; with Opus, --rate takes Opus's own rates. --loudness takes a
// target as --loudness=LUFS only, a whole number from -40 to -5. --name takes
// a file-name template that can be used (NameTemplateProblem). --retry
// converts the files of its report alone, where the report's run put them:
// it takes no file, list, watch or share, and no option that says where
// outputs go (--output, --beside, --keep-folders, --base).
// --preset NAME takes the preset that NAME names, as the codec list shows it
// (a built-in one also by its English name); every option given, before or
// after it, wins over it: --format over its format, --boost or --loudness
// over its boost or loudness, and so on. A name of no preset is refused with
// the names there are.
ConvertOptions ParseConvertOptions(const QStringList &arguments, int cores,
                                   const PresetSource &presets = StoredPresets);

// The names --format takes, as the codec list shows them; the values
// --bitrate and --rate take.
QStringList FormatNames();
QStringList BitrateChoices();
QStringList SamplingRateChoices();
QStringList OpusSamplingRateChoices();

// The most files converted at once: one per processor this program may use
// (Platform::UsableProcessors).
int MostSimultaneousConversions();
