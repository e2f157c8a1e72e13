#pragma once

// Loudness evened out in two passes. The encoder first measures a file: an
// analysis run with the loudness filter and no output file. The conversion
// then applies the one gain that brings the measured loudness to the target
// (-16 LUFS integrated unless the user chose another), with a true peak of at
// most -1.5 dBTP. Where the peak does not allow that gain, the filter falls
// back to its dynamic mode by itself. Both runs are given the same target:
// the measuring run's "target_offset" is taken from it.
//
// Both runs end their log with the filter's summary, a flat JSON object of
// texts after a line naming the filter (the order varies between versions,
// and FFmpeg 7 writes more lines after it); a silent input measures "-inf":
//   [Parsed_loudnorm_0 @ 0x55a1ce656840]
//   {
//   	"input_i" : "-54.49",
//   	"input_tp" : "-48.02",
//   	"input_lra" : "2.90",
//   	"input_thresh" : "-64.49",
//   	"output_i" : "-15.98",
//   	...
//   	"normalization_type" : "dynamic",
//   	"target_offset" : "-1.96"
//   }

#include "conversion/encoder/encodercommand.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The loudness filter's summary, read from an encoder log.
struct LoudnessSummary
{
    bool found = false; // a summary with the five measured values was read
    double inputI = 0;  // LUFS; minus infinity for a silent input
    double inputTp = 0; // dBTP
    double inputLra = 0;
    double inputThresh = 0;
    double targetOffset = 0;
    QString normalizationType; // "linear" or "dynamic"; empty when not named
};

// The last summary of the loudness filter in an encoder log; found is false
// when there is none, it is cut off, or a measured value is missing or no number.
LoudnessSummary ParseLoudnessSummary(const QString &logText);

// Every summary of the loudness filter in an encoder log, in its order: one
// for each output the filter was given to.
QList<LoudnessSummary> ParseLoudnessSummaries(const QString &logText);

// The last summary, and every summary, at the end of the encoder log at
// logPath (its last 64 KiB are read: the summaries come after everything
// else the encoder says).
LoudnessSummary ReadLoudnessSummary(const QString &logPath);
QList<LoudnessSummary> ReadLoudnessSummaries(const QString &logPath);

// The filter with its targets for a loudness target in LUFS, brought into
// kQuietestLoudnessTarget..kLoudestLoudnessTarget. The true peak may reach
// -1.5 dBTP; at -14 LUFS and louder -1 dBTP, the limit of the streaming
// services that ask for -14:
//   loudnorm=I=-16:TP=-1.5    loudnorm=I=-14:TP=-1    loudnorm=I=-23:TP=-1.5
QString LoudnessTargetFilter(int lufs);

// Whether a file is measured before it is converted: with evenLoudness,
// except for "Original", which copies the sound as it is.
bool MeasuresLoudness(const EncoderSettings &settings);

// The measuring run of the encoder for sourcePath: the loudness filter on the
// same sound stream the conversion takes and the same target, its output
// thrown away:
//   -i <source> [-map 0:1] -af loudnorm=I=-16:TP=-1.5:LRA=7:print_format=json -vn -sn -dn -f null -
// For an output of one chapter, the chapter alone is read and measured:
//   -ss 1.5 -to 3.2 -i <source> ...
QStringList LoudnessMeasuringArgs(const QString &sourcePath, const StreamChoice &choice,
                                  int target = kDefaultLoudnessTarget,
                                  const std::optional<Chapter> &chapter = std::nullopt);

// The filter of the conversion after a measurement: one linear gain.
//   loudnorm=I=-16:TP=-1.5:LRA=7:measured_I=-54.49:measured_TP=-48.02:measured_LRA=2.90:
//   measured_thresh=-64.49:offset=-1.96:linear=true:print_format=json
// Empty for a silent input, which has no loudness to even out. target is the
// one the measuring run was given.
QString MeasuredLoudnessFilter(const LoudnessSummary &measured, int target = kDefaultLoudnessTarget);

// The conversion's arguments (BuildEncoderArgs) with the one-pass loudness
// filter replaced by MeasuredLoudnessFilter, or removed for a silent input,
// also where it ends a chain of filters (a chapter's cut before it). With
// several outputs, the filter of each is given its own track's
// measurement, in the order of the outputs.
QStringList WithMeasuredLoudness(QStringList encoderArgs, const LoudnessSummary &measured,
                                 int target = kDefaultLoudnessTarget);
QStringList WithMeasuredLoudness(QStringList encoderArgs, const QList<LoudnessSummary> &measured,
                                 int target = kDefaultLoudnessTarget);
