#pragma once

// The text dialogue with the encoder: what it is told for one file, and how
// its log is read. Pure text logic without state.

#include "conversion/runhost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The codec list's last entry, "Original": the source's first sound stream is
// copied as it is, without re-encoding, into a container that fits its codec.
// Bitrate, sampling rate, channels, boost and loudness do not apply.
constexpr int kOriginalSoundCodec = 8;
bool KeepsOriginalSound(const EncoderSettings &settings);

// What ffprobe tells of the source's first sound stream.
struct SourceSound
{
    QString codec;        // "aac", "pcm_dvd", ...; empty when unknown or there is none
    QString sampleFormat; // the decoded samples: "s16", "s32", "fltp", ...; empty when unknown
    int rawBits = 0;      // bits of a sample as the stream carries it (16, 20, 24); 0 when unknown
};

// The output extension for the sound stream of a source whose codec ffprobe
// names codecName ("aac", "mp3", "ac3", "opus", "vorbis", "flac", "pcm_s16le",
// ...): "m4a", "mp3", "ac3", "opus", "ogg", "flac", "wav" (for the PCM forms
// that WAVE holds: 8-bit unsigned, little-endian integer and float, A-law,
// mu-law; and for the PCM of DVDs and Blu-ray discs, see OriginalSoundEncoder);
// "mka", which holds nearly any codec, for every other name and for none.
QString OriginalSoundExtension(const QString &codecName);

// The encoder "Original" uses for the source's sound: "copy", the stream as it
// is. The PCM of DVDs ("pcm_dvd") and of Blu-ray discs ("pcm_bluray") fits no
// container of the program's: it becomes WAVE PCM of the same depth
// ("pcm_s16le", "pcm_s24le" for 20 and 24 bits, "pcm_s32le" when the depth is
// not known beyond 16 bits), rate and channels, which loses nothing.
QString OriginalSoundEncoder(const SourceSound &sound);

// Lookups of the encoder settings' tables; an index outside its table gives an
// empty text. "Original" has no extension of its own: it depends on the source.
QString GetOutputExtension(const EncoderSettings &settings); // "mp3", "flac", ... without a dot
QString EncoderNameOf(int codecIndex);                       // "libmp3lame", ..., "aac"
QString BitrateTextOf(int bitrateIndex);                     // "128"
QString SamplingRateTextOf(int samplingRateIndex);           // "48000"
QString ChannelTextOf(int channelIndex);                     // "2"

// The encoder's command line as one text, with the placeholders "%SOURCE%" and
// "%DEST%" in double quotes where the paths go:
//   -strict experimental -i "%SOURCE%" -af "volume=5dB" -acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn -y "%DEST%"
// An empty piece leaves its spaces in place (two spaces before -acodec when
// there is no volume boost). With evenLoudness the filter is
// "loudnorm=I=-16:TP=-1.5" (one pass, to -16 LUFS integrated and a true peak of
// -1.5 dBTP) instead of the boost. "Original" copies the first sound stream
// and nothing else, re-encoded only where OriginalSoundEncoder says so:
//   -strict experimental -i "%SOURCE%" -map 0:a:0? -acodec copy -vn -y "%DEST%"
QString EncoderArgsTemplate(const EncoderSettings &settings, const SourceSound &sound = {});

// Splits a command-line text the way the encoder's runtime splits it: at runs
// of blanks outside double quotes, with the quotes removed.
QStringList SplitArgsText(const QString &text);

// The encoder's arguments for one file: the template, split, with the source
// and output paths put in as single arguments exactly as given. Nothing in a
// path is interpreted: blanks, quotes, "%DEST%", a leading dash all pass as
// they are.
// sound is what ffprobe told of the source, for "Original".
QStringList BuildEncoderArgs(const QString &sourcePath, const QString &outputPath, const EncoderSettings &settings,
                             const SourceSound &sound = {});

// The encoder log's bytes as text (the locale's 8-bit encoding).
QString DecodeLogText(const QByteArray &bytes);

// The encoder's known error messages, in the order in which they are looked for.
const QStringList &EncoderErrorPatterns();

// FFmpeg 6.1 and later close a failed start with lines that only repeat, in
// general words, an error told on a line before them:
//   [out#0/mp3 @ 0x55abd01fdc80] Output file does not contain any stream
//   Error opening output file out.mp3.
//   Error opening output files: Invalid argument
// The last two are such recap lines: a line that begins with one of these
// texts (no blank before). The reason they give is the error's number in
// words, which names another fault than the line before ("Invalid argument"
// for a video without sound), so neither the known errors nor the last
// message are read from them.
const QStringList &EncoderRecapLineStarts(); // "Error opening input file", "Error opening output file"
bool IsRecapLine(QStringView line);

// The error text of the first known pattern that occurs in the log outside
// its recap lines, or empty.
QString FindEncoderError(const QString &logText);

// A pattern made fit for the user: every ": " removed, the first letter a-z
// made a capital.
QString NormalizeEncoderError(const QString &pattern);

// The progress time of a log text: what stands between "time=" and " bitrate=".
QString GetProgressTimeText(const QString &text);

// Whether a log line is one of the encoder's progress reports
// ("size=... time=... bitrate=...", "frame=...").
bool IsProgressLine(const QString &line);

// What one line of the log says, as the user reads it: the line trimmed,
// without the name and address of the part of the encoder that speaks
// ("[out#0/mp3 @ 0x55abd01fdc80] "), and where such a name stood, without
// the "Error opening output " before the output's path that FFmpeg 6.1 and
// later write, so that the words are those FFmpeg 5 writes
// ("/o/x.mp3: Permission denied").
// Empty for a blank line, a progress report and a recap line.
QString LogLineMessage(const QString &line);

// What the last line of the log that says something says (LogLineMessage).
// Empty when there is none.
QString LastMessageLine(const QString &logText);
