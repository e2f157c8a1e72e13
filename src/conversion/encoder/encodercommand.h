#pragma once

// The text dialogue with the encoder: what it is told for one file, and how
// its log is read. Pure text logic without state.

#include "conversion/encoder/encodersettings.h"
#include "conversion/formats/audioformats.h"
#include "conversion/formats/optionlists.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Whether the settings' codec is "Original" (kOriginalSoundCodec), which
// copies the sound as it is.
bool KeepsOriginalSound(const EncoderSettings &settings);

// What ffprobe tells of the source's first sound stream.
struct SourceSound
{
    QString codec;        // "aac", "pcm_dvd", ...; empty when unknown or there is none
    QString sampleFormat; // the decoded samples: "s16", "s32", "fltp", ...; empty when unknown
    int rawBits = 0;      // bits of a sample as the stream carries it (16, 20, 24); 0 when unknown
};

// One sound stream of the source, as ffprobe describes it.
struct AudioTrack
{
    int index = -1; // the stream's index in the file, as "-map 0:<index>" names it
    SourceSound sound;
    int channels = 0;
    bool isDefault = false; // marked as the one to play
    QString language;       // the ISO 639 code it is tagged with ("deu"); empty for none and "und"
    QString title;
};

// A chapter of the source as ffprobe tells it, its times counted as the
// encoder counts the source's: from the source's start.
struct Chapter
{
    double start = 0; // seconds
    double end = 0;   // seconds, after start
    QString title;    // empty when it has none
};

// What ffprobe tells of all the source's streams, for the choices that pick
// its sound stream or carry its tags and cover, and, where asked for, the
// tags and chapters the outputs' names and cuts take.
struct SourceStreams
{
    QList<AudioTrack> tracks;
    int coverIndex = -1; // the stream of an attached JPEG or PNG picture; -1 when there is none
    QString title;       // the file's own title tag
    QString artist;
    QString album;
    // The date tag; without one, the day of the file's creation time ("2024-05-17").
    QString date;
    QList<Chapter> chapters; // in the order of the file
};

// The track the encoder takes by itself when told nothing: the first one
// marked default, else the first of those with the most channels. -1 when
// there is none; otherwise an index into streams.tracks.
int DefaultTrackOf(const SourceStreams &streams);

// Whether a track's language tag and a code the user typed name one
// language: letter case aside, and for the twenty languages with two ISO
// 639-2 codes, either ("ger" and "deu", "fre" and "fra").
bool SameLanguage(const QString &tagged, const QString &asked);

// The source's streams as the run chose them for one output.
struct StreamChoice
{
    bool known = false; // the streams were asked for: the arguments name the track
    SourceStreams streams;
    int track = -1; // index into streams.tracks; -1 when the source has no sound
    // No track has the language asked for: the default one stands in.
    bool fellBack = false;
};

// The arguments that name the chosen sound stream and, with keepTags, carry
// the file's tags, the track's language and title, and the cover where the
// output holds one; they stand in the place of "-vn":
//   -map 0:2 -map 0:4 -c:v copy -disposition:v:0 attached_pic -map_metadata 0 -metadata language=deu
QStringList StreamArguments(const StreamChoice &choice, bool keepTags, const QString &extension);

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

// The extension of the settings' format ("mp3", "flac", ... without a dot);
// empty for a codec index outside the table. "Original" has no extension of
// its own: it depends on the source.
QString GetOutputExtension(const EncoderSettings &settings);

// The bitrate in kbit/s that the chosen encoder is given: the one chosen,
// or, where that encoder does not take it at the chosen sampling rate and
// channel count, the nearest one it takes (MP2 has no 30 kbit/s, Vorbis
// takes 32 to 240 kbit/s in mono at 44.1 and 48 kHz, Opus at most 256
// kbit/s a channel, ...), at the sampling rate EncoderRateOf. 0 when no
// bitrate is chosen.
int EncoderBitrateOf(const EncoderSettings &settings);
// Whether the encoder is given another bitrate than the one chosen.
bool BitrateIsFitted(const EncoderSettings &settings);

// The sampling rate in Hz that the chosen encoder is given: the one chosen,
// or, where that encoder does not take it, the nearest one it takes (AC3 has
// no rate below 32 kHz). Every other format takes every rate of its list.
// 0 when no rate is chosen.
int EncoderRateOf(const EncoderSettings &settings);
// Whether the encoder is given another sampling rate than the one chosen.
bool RateIsFitted(const EncoderSettings &settings);

// The encoder's command line as one text, with the placeholders "%SOURCE%" and
// "%DEST%" in double quotes where the paths go:
//   -strict experimental -i "%SOURCE%" -af "volume=5dB" -acodec libmp3lame -ab 128k -ar 48000 -ac 2 -vn -y "%DEST%"
// An empty piece leaves its spaces in place (two spaces before -acodec when
// there is no volume boost). With evenLoudness the filter is
// "loudnorm=I=-16:TP=-1.5" (to the loudness target, -16 LUFS integrated
// unless another is chosen, and a true peak of -1.5 dBTP; LoudnessTargetFilter)
// instead of the boost; the run puts the values it measured into it first
// (loudness.h). Opus takes its own sampling rates; every encoder is
// given EncoderBitrateOf and EncoderRateOf, the bitrate and rate it takes. "Original" copies the first sound stream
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
// sound is what ffprobe told of the source, for "Original"; a known choice
// names the sound stream and carries tags and cover (StreamArguments).
// An output of one chapter holds that part of the source alone, without the
// source's chapter marks, and with the tags kept the chapter's title as its
// own. Re-encoded, the part is cut exactly, before the volume or loudness
// filter sees it:
//   -af "atrim=start=1.5:end=3.2,asetpts=PTS-STARTPTS,volume=5dB" ... -map_chapters -1 -y OUT
// "Original" copies whole packets: the part starts and ends at the packets
// nearest the chapter's marks:
//   ... -acodec copy -vn -ss 1.5 -to 3.2 -map_chapters -1 -y OUT
QStringList BuildEncoderArgs(const QString &sourcePath, const QString &outputPath, const EncoderSettings &settings,
                             const SourceSound &sound = {}, const StreamChoice &choice = {},
                             const std::optional<Chapter> &chapter = std::nullopt);

// One of the outputs of one encoder: where it goes, the sound of its source
// track (for "Original"), the choice that names that track and the chapter
// it holds, if it holds one.
struct EncoderOutput
{
    QString path;
    SourceSound sound;
    StreamChoice choice;
    std::optional<Chapter> chapter = std::nullopt;
};

// The encoder's arguments for a file with several outputs, each with the
// options BuildEncoderArgs gives it, in one run of the encoder:
//   -strict experimental -i SOURCE <options of the first> FIRST <options of the second> SECOND ...
// One output gives exactly BuildEncoderArgs's arguments. Where the outputs
// hold chapters, one more output follows that copies the first one's track
// through the whole source and is thrown away: the encoder tells its
// progress by the output furthest on, and each chapter's counts from its own
// start.
//   ... -map 0:1 -c copy -f null -
QStringList BuildEncoderArgs(const QString &sourcePath, const QList<EncoderOutput> &outputs,
                             const EncoderSettings &settings);

// Seconds as the encoder's options take them: "1.5", "0", "3723.456".
QString SecondsText(double seconds);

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
