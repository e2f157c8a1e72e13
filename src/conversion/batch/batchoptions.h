#pragma once

// Every choice a batch and its jobs need, as one snapshot: a batch takes the
// whole of it when it starts, and each job the encoder settings and the
// output folder current when it starts.

#include "conversion/encoder/encodersettings.h"

#include <QString>

#include <optional>

class Preferences;

struct BatchOptions
{
    EncoderSettings encoder;
    // Where the outputs go; a relative folder counts from the working folder
    // of the moment the batch starts. Not used while besideSource is on.
    QString outputFolder;
    bool besideSource = false;  // each output goes into its video's folder
    bool skipConverted = false; // a video whose output is there (its whole length) is skipped
    bool keepFolders = false;   // a job's subfolder is kept under the output folder
    bool keepDates = false;     // each output takes its video's modification and access times
    int simultaneous = 1;       // files converted at once; 1 and less is one at a time
    // The desktop is asked not to suspend the machine on idle while the batch runs.
    bool keepMachineAwake = true;
    // One at a time, the encoder writes the program's one log (GetLogFilePath()),
    // as the window's batches do. A batch that may run beside a window (the
    // command line) gives its encoders logs of their own, so that neither
    // takes the other's encoder for a leftover and ends it.
    bool writesProgramsLog = true;
};

// The choices that are to win over the stored ones; each one not given is
// taken from the store.
struct BatchChoices
{
    std::optional<int> codecIndex; // none: MP3, as the window starts with
    std::optional<int> bitrateIndex;
    std::optional<int> samplingRateIndex;
    std::optional<int> opusSamplingRateIndex;
    std::optional<int> channelIndex;
    std::optional<int> volumeBoost;
    std::optional<bool> evenLoudness;
    std::optional<int> loudnessTarget;
    std::optional<bool> keepTags;
    std::optional<int> trackChoice;
    std::optional<QString> trackLanguage;
    std::optional<QString> nameTemplate;
    std::optional<bool> splitChapters;
    std::optional<QString> outputFolder; // none: the stored folder's starting value
    std::optional<bool> besideSource;
    std::optional<bool> skipConverted;
    std::optional<bool> keepFolders;
    std::optional<bool> keepDates;
    std::optional<int> simultaneous; // none: the stored number, within 1..mostSimultaneous
    std::optional<bool> keepMachineAwake;
    std::optional<bool> writesProgramsLog;
};

// The options of a batch: each choice given, else the stored one. Reads the
// store only where a choice is not given; a stored value of the wrong kind
// throws HandlerError.
BatchOptions MakeBatchOptions(const Preferences &stored, const BatchChoices &chosen, int mostSimultaneous);
