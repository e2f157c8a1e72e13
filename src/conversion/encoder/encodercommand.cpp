/*
 * Turns an encoder choice into the ffmpeg command line that carries it out, and reads that
 * encoder's log for errors, progress and messages. A command starts as one quoted text with
 * placeholders, filled with the rate and bitrate that the format accepts; it is split into a list,
 * then edited by looking up options in that list (stream choice first, chapter cut next), and the
 * paths go in last. Several outputs of one source are joined behind a single input. The log half
 * works on plain text and shares nothing with the command half but the file.
 */
#include "conversion/encoder/encodercommand.h"

#include "common/texts.h"
#include "conversion/encoder/loudness.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
// Each placeholder stands alone between quotes in the template, so after SplitArgsText it is one
// whole list element. BuildEncoderArgs looks for an element equal to it, not for a part of one.
const QLatin1String kSourcePlaceholder("%SOURCE%");
const QLatin1String kDestPlaceholder("%DEST%");

// PCM forms that no container of the program's holds as they are.
const QSet<QString> &rewrittenAsWave()
{
    // OriginalSoundExtension and OriginalSoundEncoder both consult this set and must agree: what
    // is named "wav" because of it is also rewritten as plain PCM. A form known to the extension
    // alone would be stream-copied into a WAVE file that cannot hold it.
    static const QSet<QString> forms{QStringLiteral("pcm_dvd"), QStringLiteral("pcm_bluray")};
    return forms;
}

// Line breaks are no blanks here: SplitArgsText keeps them as characters of the argument.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

bool KeepsOriginalSound(const EncoderSettings &settings)
{
    return settings.codecIndex == kOriginalSoundCodec;
}

QString OriginalSoundExtension(const QString &codecName)
{
    // The PCM forms a WAVE file holds; the big-endian ones of QuickTime
    // files and the rest go into Matroska.
    static const QSet<QString> waveForms{
        QStringLiteral("pcm_u8"),    QStringLiteral("pcm_s16le"), QStringLiteral("pcm_s24le"),
        QStringLiteral("pcm_s32le"), QStringLiteral("pcm_s64le"), QStringLiteral("pcm_f32le"),
        QStringLiteral("pcm_f64le"), QStringLiteral("pcm_alaw"),  QStringLiteral("pcm_mulaw"),
    };
    if (waveForms.contains(codecName) || rewrittenAsWave().contains(codecName))
        return QStringLiteral("wav");
    // The lookup is exact and case-sensitive, and Matroska takes whatever is not listed:
    // "pcm_s16be", "eac3" and an empty, unknown codec all give "mka".
    static const QHash<QString, QString> containers{
        {QStringLiteral("aac"), QStringLiteral("m4a")},    {QStringLiteral("mp3"), QStringLiteral("mp3")},
        {QStringLiteral("ac3"), QStringLiteral("ac3")},    {QStringLiteral("opus"), QStringLiteral("opus")},
        {QStringLiteral("vorbis"), QStringLiteral("ogg")}, {QStringLiteral("flac"), QStringLiteral("flac")},
    };
    return containers.value(codecName, QStringLiteral("mka"));
}

QString OriginalSoundEncoder(const SourceSound &sound)
{
    // Anything but the two disc forms is copied untouched. For those the known bit depth decides,
    // so 16 gives pcm_s16le while 20 and 24 give pcm_s24le. Without a depth the sample format
    // decides: "s16" and "s16p" both give 16 bits, and an empty format falls to pcm_s32le, wide
    // enough to lose nothing.
    if (!rewrittenAsWave().contains(sound.codec))
        return QStringLiteral("copy");
    // DVD and Blu-ray PCM carry 16, 20 or 24 bits; 20 fit 24 exactly.
    if (sound.rawBits > 0)
        return sound.rawBits <= 16 ? QStringLiteral("pcm_s16le")
            : sound.rawBits <= 24  ? QStringLiteral("pcm_s24le")
                                   : QStringLiteral("pcm_s32le");
    // The decoder gives 16-bit samples for 16 bits and 32-bit ones beyond.
    return sound.sampleFormat.startsWith(QLatin1String("s16")) ? QStringLiteral("pcm_s16le")
                                                               : QStringLiteral("pcm_s32le");
}

// The position in streams.tracks, not the stream's index in the file; -1 without tracks. A stereo
// track with the default mark scores 1000002 and beats an unmarked 8-channel one with 8.
int DefaultTrackOf(const SourceStreams &streams)
{
    // The encoder's own rule: a default mark outweighs any number of channels.
    const auto score = [](const AudioTrack &track) { return qint64(track.channels) + (track.isDefault ? 1000000 : 0); };
    int best = -1;
    for (int i = 0; i < streams.tracks.size(); ++i) {
        // The strict comparison leaves a tie with the earlier track.
        if (best < 0 || score(streams.tracks.at(i)) > score(streams.tracks.at(best)))
            best = i;
    }
    return best;
}

// Both codes are trimmed, lowercased and brought to the terminological form, so "ger" equals
// "DEU". Codes outside the table stand for themselves: "en" does not equal "eng". An untagged
// track matches no language, not even an empty request.
bool SameLanguage(const QString &tagged, const QString &asked)
{
    // The bibliographic codes and their terminological twins.
    static const QHash<QString, QString> terminological{
        {QStringLiteral("alb"), QStringLiteral("sqi")}, {QStringLiteral("arm"), QStringLiteral("hye")},
        {QStringLiteral("baq"), QStringLiteral("eus")}, {QStringLiteral("bur"), QStringLiteral("mya")},
        {QStringLiteral("chi"), QStringLiteral("zho")}, {QStringLiteral("cze"), QStringLiteral("ces")},
        {QStringLiteral("dut"), QStringLiteral("nld")}, {QStringLiteral("fre"), QStringLiteral("fra")},
        {QStringLiteral("geo"), QStringLiteral("kat")}, {QStringLiteral("ger"), QStringLiteral("deu")},
        {QStringLiteral("gre"), QStringLiteral("ell")}, {QStringLiteral("ice"), QStringLiteral("isl")},
        {QStringLiteral("mac"), QStringLiteral("mkd")}, {QStringLiteral("mao"), QStringLiteral("mri")},
        {QStringLiteral("may"), QStringLiteral("msa")}, {QStringLiteral("per"), QStringLiteral("fas")},
        {QStringLiteral("rum"), QStringLiteral("ron")}, {QStringLiteral("slo"), QStringLiteral("slk")},
        {QStringLiteral("tib"), QStringLiteral("bod")}, {QStringLiteral("wel"), QStringLiteral("cym")},
    };
    const auto form = [](const QString &code) {
        const QString lower = code.trimmed().toLower();
        return terminological.value(lower, lower);
    };
    return !tagged.trimmed().isEmpty() && form(tagged) == form(asked);
}

// The result takes the place of the template's "-vn", so it has to bring its own "-vn" whenever no
// cover is mapped.
QStringList StreamArguments(const StreamChoice &choice, bool keepTags, const QString &extension)
{
    // A source without sound ends as it does without the choice: the encoder
    // reports an output without streams.
    const bool hasTrack = choice.track >= 0 && choice.track < choice.streams.tracks.size();
    // The number after "0:" is the stream's index within the whole file, video and subtitles
    // included, whereas choice.track is a position among the sound tracks only.
    QStringList args{QStringLiteral("-map"),
                     hasTrack ? QStringLiteral("0:%1").arg(choice.streams.tracks.at(choice.track).index)
                              : QStringLiteral("0:a:0?")};
    // A cover is mapped only if tags are kept, there is sound to go with it and the output's
    // container can hold a picture. It is copied as the output's first video stream, which is why
    // the disposition names v:0.
    const bool cover = keepTags && hasTrack && choice.streams.coverIndex >= 0 && HoldsCover(extension);
    if (cover)
        args << QStringLiteral("-map") << QStringLiteral("0:%1").arg(choice.streams.coverIndex)
             << QStringLiteral("-c:v") << QStringLiteral("copy") << QStringLiteral("-disposition:v:0")
             << QStringLiteral("attached_pic");
    else
        args << QStringLiteral("-vn");
    if (!keepTags)
        return args;
    // The file's tags are taken over first; the language and title below are then set on top of
    // them, at the level of the file.
    args << QStringLiteral("-map_metadata") << QStringLiteral("0");
    if (!hasTrack)
        return args;
    const AudioTrack &track = choice.streams.tracks.at(choice.track);
    if (!track.language.isEmpty())
        args << QStringLiteral("-metadata") << QStringLiteral("language=") + track.language;
    // The film's own title is the file's; a track's title stands in only for none.
    if (!track.title.isEmpty() && choice.streams.title.isEmpty())
        args << QStringLiteral("-metadata") << QStringLiteral("title=") + track.title;
    return args;
}

QString GetOutputExtension(const EncoderSettings &settings)
{
    const AudioFormat *format = FormatOf(settings.codecIndex);
    return format ? format->extension : QString();
}

namespace {
// At most one "-af" comes out: even loudness takes precedence and the volume boost is then
// ignored. The quotes keep the filter one argument when the template is split. With neither wanted
// the piece is empty, and the extra blank it leaves in the template vanishes in SplitArgsText.
QString filterPiece(const EncoderSettings &settings)
{
    // The loudness filter, which the run gives the measured values before the
    // conversion (WithMeasuredLoudness).
    if (settings.evenLoudness)
        return QStringLiteral("-af \"") + LoudnessTargetFilter(settings.loudnessTarget) + QLatin1Char('"');
    return settings.volumeBoost > 0 ? QStringLiteral("-af \"volume=%1dB\"").arg(settings.volumeBoost) : QString();
}

// From the list the format offers; the shared one where it offers none.
QString chosenRateText(const EncoderSettings &settings)
{
    // Opus has a rate list and an index of its own in the settings; reading the shared index for
    // it would yield a rate the user never picked.
    const AudioFormat *format = FormatOf(settings.codecIndex);
    return format && format->rates == RateList::Opus ? OpusSamplingRateTextOf(settings.opusSamplingRateIndex)
                                                     : SamplingRateTextOf(settings.samplingRateIndex);
}

// The rate chosen, or the one the encoder takes in its place; nothing
// chosen is passed on as it is.
QString samplingRateText(const EncoderSettings &settings)
{
    const int rate = EncoderRateOf(settings);
    return rate > 0 ? QString::number(rate) : chosenRateText(settings);
}

QString bitrateText(const EncoderSettings &settings)
{
    const int kbit = EncoderBitrateOf(settings);
    return kbit > 0 ? QString::number(kbit) : BitrateTextOf(settings.bitrateIndex);
}

QString sourcePiece()
{
    return QLatin1String("-strict experimental -i \"") + kSourcePlaceholder + QLatin1String("\" ");
}
} // namespace

// In kbit/s. The chosen text is read as a number, and a text that is none becomes 0, which is
// returned as it is.
int EncoderBitrateOf(const EncoderSettings &settings)
{
    const int chosen = BitrateTextOf(settings.bitrateIndex).toInt();
    const int channels = ChannelTextOf(settings.channelIndex).toInt();
    // Nothing chosen is passed on as it is.
    if (chosen <= 0 || channels <= 0)
        return chosen;
    const AudioFormat *format = FormatOf(settings.codecIndex);
    if (!format)
        return chosen;
    // The bitrates on offer depend on the rate, so the fitted rate is asked for, not the chosen
    // one. The rate has to be settled without looking at the bitrate, or the two would call each
    // other endlessly.
    return BitratesOf(*format, samplingRateText(settings).toInt(), channels).nearest(chosen);
}

int EncoderRateOf(const EncoderSettings &settings)
{
    const int chosen = chosenRateText(settings).toInt();
    const AudioFormat *format = FormatOf(settings.codecIndex);
    return format ? RateTakenBy(*format, chosen) : chosen;
}

bool RateIsFitted(const EncoderSettings &settings)
{
    // "Original" passes neither rate nor bitrate to the encoder, so nothing can be fitted there,
    // whatever the indexes still hold.
    return !KeepsOriginalSound(settings) && EncoderRateOf(settings) != chosenRateText(settings).toInt();
}

bool BitrateIsFitted(const EncoderSettings &settings)
{
    return !KeepsOriginalSound(settings) && EncoderBitrateOf(settings) != BitrateTextOf(settings.bitrateIndex).toInt();
}

// Later steps find their places by the literal options "-i", "-map", "-af", "-acodec", "-vn" and
// "-y". Renaming one here makes those lookups miss without any error, so change both sides
// together. The sound matters only for "Original". What follows "-i" applies to the output, and
// "-y" stays right before the destination.
QString EncoderArgsTemplate(const EncoderSettings &settings, const SourceSound &sound)
{
    // The stream copied is the one whose codec chose the container. The "?"
    // lets a source without sound end as with any other codec: the encoder
    // reports an output without streams.
    if (KeepsOriginalSound(settings))
        return sourcePiece() + QLatin1String("-map 0:a:0? -acodec ") + OriginalSoundEncoder(sound)
            + QLatin1String(" -vn -y \"") + kDestPlaceholder + QLatin1String("\"");
    return sourcePiece() + filterPiece(settings) + QLatin1String(" -acodec ") + EncoderNameOf(settings.codecIndex)
        + QLatin1String(" -ab ") + bitrateText(settings) + QLatin1String("k -ar ") + samplingRateText(settings)
        + QLatin1String(" -ac ") + ChannelTextOf(settings.channelIndex) + QLatin1String(" -vn -y \"") + kDestPlaceholder
        + QLatin1String("\"");
}

// Quotes group and are dropped, runs of blanks separate once, and there is no escape for a quote.
// For example, -af "volume=3dB"  -y "" gives four arguments: -af, volume=3dB, -y and an empty one.
// An unclosed quote takes the rest of the text into the last argument.
QStringList SplitArgsText(const QString &text)
{
    QStringList args;
    QString current;
    bool inArg = false;
    // Kept apart from inArg: a quote may open and close inside one argument, and only a blank
    // outside quotes ends it.
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArg = true; // "" is an empty argument of its own
        } else if (isBlank(c) && !quoted) {
            if (inArg)
                args.append(current);
            current.clear();
            inArg = false;
        } else {
            current.append(c);
            inArg = true;
        }
    }
    if (inArg)
        args.append(current);
    return args;
}

namespace {
// The options that make an output hold one chapter (BuildEncoderArgs), put
// into the output's own arguments before its "-y".
void cutToChapter(QStringList &args, const Chapter &chapter, const EncoderSettings &settings)
{
    // Options placed before "-y" still belong to this output, since its path comes after. Without
    // a "-y" they go to the end.
    qsizetype overwrite = args.lastIndexOf(QStringLiteral("-y"));
    if (overwrite < 0)
        overwrite = args.size();
    QStringList own;
    if (KeepsOriginalSound(settings)) {
        // Copied sound passes through no filter, so the cut is made with output options. "-to" is
        // a position in the source, not a length.
        own << QStringLiteral("-ss") << SecondsText(chapter.start) << QStringLiteral("-to") << SecondsText(chapter.end);
    } else {
        // Trimmed samples keep their old times; asetpts makes the part start at 0 instead of at
        // the chapter's place in the whole.
        const QString cut = QStringLiteral("atrim=start=%1:end=%2,asetpts=PTS-STARTPTS")
                                .arg(SecondsText(chapter.start), SecondsText(chapter.end));
        const qsizetype filter = args.indexOf(QStringLiteral("-af"));
        if (filter >= 0 && filter + 1 < args.size()) {
            // The cut goes first in the chain, so the later filter hears the chapter alone. A
            // chapter from 60 to 90.5 with a boost of 3 gives
            // "atrim=start=60:end=90.5,asetpts=PTS-STARTPTS,volume=3dB".
            args[filter + 1] = cut + QLatin1Char(',') + args.at(filter + 1);
        } else {
            const qsizetype codec = qMax<qsizetype>(args.indexOf(QStringLiteral("-acodec")), 0);
            // Both inserts use the same position, so the value goes in first and "-af" then pushes
            // it back by one. The two new elements also move "-y", hence the correction of
            // overwrite.
            args.insert(codec, cut);
            args.insert(codec, QStringLiteral("-af"));
            overwrite += 2;
        }
    }
    // Each part is a file of its own: the marks of the whole would mislead.
    own << QStringLiteral("-map_chapters") << QStringLiteral("-1");
    // This title stands later in the list than one from StreamArguments, and for the same key
    // ffmpeg lets the later "-metadata" count.
    if (settings.keepTags && !chapter.title.isEmpty())
        own << QStringLiteral("-metadata") << QStringLiteral("title=") + chapter.title;
    for (qsizetype i = 0; i < own.size(); ++i)
        args.insert(overwrite + i, own.at(i));
}
} // namespace

// Fixed notation, never an exponent, with up to six decimals; negative times become 0. 12.5 goes
// from "12.500000" to "12.5", and 90 from "90.000000" over "90." to "90".
QString SecondsText(double seconds)
{
    QString text = QString::number(qMax(seconds, 0.0), 'f', 6);
    // The decimal point stops this loop, so zeros of the whole number, as in 90, are not eaten.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QStringList BuildEncoderArgs(const QString &sourcePath, const QString &outputPath, const EncoderSettings &settings,
                             const SourceSound &sound, const StreamChoice &choice,
                             const std::optional<Chapter> &chapter)
{
    // Split first, then put the paths in: a path is never split or searched.
    QStringList args = SplitArgsText(EncoderArgsTemplate(settings, sound));
    // With no known choice the template's own "-map" and "-vn" stay in force.
    if (choice.known) {
        // The chosen stream replaces "Original"'s first one.
        const qsizetype map = args.indexOf(QStringLiteral("-map"));
        // Two elements go, the option and its value; the value left behind would be read as an
        // output file.
        if (map >= 0)
            args.remove(map, 2);
        const qsizetype noVideo = args.indexOf(QStringLiteral("-vn"));
        if (noVideo >= 0) {
            args.removeAt(noVideo);
            // The output's suffix decides here whether a cover can be taken along, so outputPath
            // must already carry its final extension.
            const QStringList streams = StreamArguments(choice, settings.keepTags, QFileInfo(outputPath).suffix());
            for (qsizetype i = 0; i < streams.size(); ++i)
                args.insert(noVideo + i, streams.at(i));
        }
    }
    if (chapter)
        cutToChapter(args, *chapter, settings);
    const int source = args.indexOf(kSourcePlaceholder);
    if (source >= 0)
        args[source] = sourcePath;
    // Searched from the end, since the destination is the last argument; a source path that
    // happens to read like the placeholder is thus passed over.
    const int dest = args.lastIndexOf(kDestPlaceholder);
    if (dest >= 0)
        args[dest] = outputPath;
    return args;
}

QStringList BuildEncoderArgs(const QString &sourcePath, const QList<EncoderOutput> &outputs,
                             const EncoderSettings &settings)
{
    QStringList args;
    bool chapters = false;
    // Each output is built as a full command and then cut down, so every one carries its own
    // options. ffmpeg applies options only to the next file named, and nothing carries over from
    // one output to another.
    for (const EncoderOutput &output : outputs) {
        QStringList own =
            BuildEncoderArgs(sourcePath, output.path, settings, output.sound, output.choice, output.chapter);
        // The input and what goes before it are said once, for the first output.
        if (!args.isEmpty())
            own.remove(0, own.indexOf(QStringLiteral("-i")) + 2);
        args << own;
        chapters = chapters || output.chapter.has_value();
    }
    // One more output copies the whole track to the null muxer, which writes no file. It spans the
    // full source, while the others each cover one chapter. The track is that of the first output;
    // outputs cannot be empty here, because only an output with a chapter sets the flag.
    if (chapters) {
        const StreamChoice &first = outputs.first().choice;
        const bool hasTrack = first.known && first.track >= 0 && first.track < first.streams.tracks.size();
        args << QStringLiteral("-map")
             << (hasTrack ? QStringLiteral("0:%1").arg(first.streams.tracks.at(first.track).index)
                          : QStringLiteral("0:a:0?"))
             << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-f") << QStringLiteral("null")
             << QStringLiteral("-");
    }
    return args;
}

QString DecodeLogText(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

const QStringList &EncoderErrorPatterns()
{
    // The order counts: FindEncoderError returns the first entry of this list found anywhere in
    // the log, not the earliest message. The leading ": " ties a pattern to text that follows a
    // name, and NormalizeEncoderError takes it off for display.
    static const QStringList patterns{
        QStringLiteral(": No such file or directory"),
        QStringLiteral(": could not find codec parameters"),
        QStringLiteral("Could not find codec parameters for stream"),
        QStringLiteral(": unspecified frame size"),
        QStringLiteral(": Invalid data found when processing input"),
        QStringLiteral("Error while opening encoder for output stream"),
        QStringLiteral("Could not find input stream matching output stream"),
        QStringLiteral(": Invalid argument"),
        QStringLiteral(": audio conversion failed"),
        QStringLiteral("Could not write header for output file"),
        QStringLiteral(": Operation not permitted"),
        QStringLiteral("Invalid frame size"),
        QStringLiteral("Unknown encoder"),
        QStringLiteral("Stream map '0:1' matches no streams"),
        QStringLiteral("Error splitting the argument list"),
        // A full disk, or another write that failed once the sound was
        // encoded: FFmpeg 5.1 then still exits with 0, and the file is cut.
        QStringLiteral(": No space left on device"),
        QStringLiteral("Error writing trailer"),
        QStringLiteral("Error closing file"),
    };
    return patterns;
}

const QStringList &EncoderRecapLineStarts()
{
    // These are beginnings, so the plural "Error opening input files: ..." is covered as well.
    static const QStringList starts{QStringLiteral("Error opening input file"),
                                    QStringLiteral("Error opening output file")};
    return starts;
}

// Only the very start of the line is compared. A line that opens with a "[... @ 0x...]" prefix is
// therefore no recap and keeps its message.
bool IsRecapLine(QStringView line)
{
    const QStringList &starts = EncoderRecapLineStarts();
    return std::any_of(starts.cbegin(), starts.cend(), [&](const QString &start) { return line.startsWith(start); });
}

QString FindEncoderError(const QString &logText)
{
    // The recap lines emptied; their line breaks stay, and no pattern spans one.
    QString text;
    text.reserve(logText.size());
    qsizetype lineStart = 0;
    // The bound includes the size itself, so a last line without a break is handled and an empty
    // log passes once without harm. A CR LF pair merely yields an empty line between its two
    // characters.
    while (lineStart <= logText.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < logText.size() && logText.at(lineEnd) != QLatin1Char('\r')
               && logText.at(lineEnd) != QLatin1Char('\n'))
            ++lineEnd;
        const QStringView line = QStringView(logText).mid(lineStart, lineEnd - lineStart);
        if (!IsRecapLine(line))
            text += line;
        if (lineEnd < logText.size())
            text += logText.at(lineEnd);
        lineStart = lineEnd + 1;
    }
    // Given a log with "a.wav: Invalid argument" first and "b.wav: No such file or directory"
    // after it, the second is reported, as its pattern stands earlier in the list.
    for (const QString &pattern : EncoderErrorPatterns()) {
        if (text.contains(pattern, Qt::CaseSensitive))
            return NormalizeEncoderError(pattern);
    }
    return {};
}

// ": could not find codec parameters" becomes "Could not find codec parameters". Only a leading
// ASCII letter is raised; an empty text stays empty.
QString NormalizeEncoderError(const QString &pattern)
{
    QString text = pattern;
    text.remove(QLatin1String(": "));
    if (!text.isEmpty() && text.at(0) >= QLatin1Char('a') && text.at(0) <= QLatin1Char('z'))
        text[0] = QChar(text.at(0).unicode() - 'a' + 'A');
    return text;
}

QString GetProgressTimeText(const QString &text)
{
    return TextBetween(text, QStringLiteral("time="), QStringLiteral(" bitrate="));
}

// A line that begins otherwise needs both "time=" and "bitrate=", so a message that mentions just
// one of them is still shown.
bool IsProgressLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1String("size=")) || trimmed.startsWith(QLatin1String("frame="))
        || (trimmed.contains(QLatin1String("time=")) && trimmed.contains(QLatin1String("bitrate=")));
}

// Empty for recaps, progress reports and blank lines, which LastMessageLine takes as a sign to
// look further up. Otherwise "[out#0/wav @ 0x5581] Error opening output a.wav: Permission denied"
// comes out as "a.wav: Permission denied".
QString LogLineMessage(const QString &line)
{
    // Tested before the prefix is removed; afterwards a prefixed line could look like a recap and
    // its reason would be lost.
    if (IsRecapLine(line))
        return {};
    QString text = line.trimmed();
    if (text.isEmpty() || IsProgressLine(text))
        return {};
    // The group repeats because several such prefixes may stand in a row; all of them are removed
    // together.
    static const QRegularExpression speaker(QStringLiteral("^(\\[[^\\[\\]]* @ 0x[0-9A-Fa-f]+\\] )+"));
    const QRegularExpressionMatch named = speaker.match(text);
    if (named.hasMatch()) {
        text.remove(0, named.capturedLength());
        const QLatin1String openingOutput("Error opening output ");
        if (text.startsWith(openingOutput))
            text.remove(0, openingOutput.size());
    }
    return text;
}

QString LastMessageLine(const QString &logText)
{
    // Lines end at CR or LF: the encoder separates its progress reports by a
    // bare carriage return.
    const QStringList lines = logText.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    // Walks from the end, so trailing progress reports and recaps are skipped until a line says
    // something; the result is empty if none does.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString message = LogLineMessage(*it);
        if (!message.isEmpty())
            return message;
    }
    return {};
}
