#pragma once

// How the file of one row ends once its encoder is gone: the row's status,
// whether its log is kept for the user, and whether the output the encoder
// wrote (a temporary file beside the final name) is deleted or put under the
// final name. A pure table: the facts are gathered by the run.

#include "conversion/encoder/encoderprocess.h"

#include <QList>
#include <QString>

// Bytes: an output smaller than this is no conversion.
const qint64 kSmallestUsableOutput = 5001;

// What is known of a file when its encoder is gone.
struct OutcomeFacts
{
    bool stopped = false; // Stop was pressed, or the program is closing
    QString knownError;   // the first known error the log named; empty: none
    EncoderExit exit;
    QString lastMessage;  // the encoder's last words in its log; empty: none
    qint64 size = -1;     // of the output the encoder wrote to; -1: there is none
    bool written = false; // the encoder wrote that output
};

struct Outcome
{
    // Kinds that show the same status still differ in why the file failed.
    enum Kind {
        Stopped,        // "Stopped"
        KnownError,     // "Error: " and the known error
        EncoderMissing, // "Error: Cannot start FFMPEG": the encoder could not be started
        NoDuration,     // "Error: DURATION_UNKNOWN" or "Error: DURATION_EMPTY"
        EncoderFailed,  // "Error: " and the encoder's last words
        TooSmall,       // "Error: Cannot convert this file": the encoder wrote too little
        CannotConvert,  // "Error: Cannot convert this file": nothing usable was written
        NotPlaced,      // "Error: Cannot convert this file": the output could not take its name
        OutputIsFolder, // "Error: a folder has the output's name"
        Completed,      // "Completed!"
    };
    Kind kind = CannotConvert;
    QString reason;           // the error, for KnownError, EncoderMissing, NoDuration and EncoderFailed
    bool keepLog = true;      // the log goes with the row for the user to read
    bool deleteOutput = true; // false: the output is put under its final name

    bool operator==(const Outcome &other) const
    {
        return kind == other.kind && reason == other.reason && keepLog == other.keepLog
            && deleteOutput == other.deleteOutput;
    }
};

// In this order: a stopped file is "Stopped", whatever it wrote; a known
// error names itself (the watch's own errors among them: an encoder that
// could not start, a duration that is unknown or missing); an encoder that
// failed by itself and said something is quoted (the known patterns do not
// name its reason); an output smaller than kSmallestUsableOutput cannot be a
// conversion (too small where the encoder wrote to it); a written output of
// an encoder that succeeded is "Completed!"; anything else cannot be
// converted.
// Only a completed file's output stays and its log goes; a stopped file
// keeps no log either.
Outcome JudgeOutcome(const OutcomeFacts &facts);

// The outcome of one encoder's several outputs, judged each by JudgeOutcome:
// completed only when every one is; otherwise the first one's that is not,
// and then every output is deleted, so that a row's outputs are there all
// or none. No outputs cannot be converted.
Outcome JudgeOutcomes(const QList<OutcomeFacts> &facts);

// The outcome of one encoder's outputs that each hold a chapter of the
// video: as JudgeOutcomes, but the smallest usable output is judged over
// their sizes together, so that a chapter of a moment gives a small file of
// its own and fails nothing. Each one must be there and written.
Outcome JudgeChapterOutcomes(const QList<OutcomeFacts> &facts);

// A completed output that could not be put under its final name;
// folderInTheWay: a folder stands under that name, which no file replaces.
Outcome UnplacedOutcome(bool folderInTheWay = false);

// The row's status for an outcome, in the interface language.
QString OutcomeStatus(const Outcome &outcome);

// The statuses a row also gets before its encoder runs. Looked up when
// shown: the language may change while the encoder runs.
QString StoppedStatus();
QString CannotConvertStatus();
