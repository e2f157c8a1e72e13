/*
 * Asks ffprobe about media files and turns its answers into plain values. The argument builders
 * each have a matching parser: sound probes give key=value lines, stream and duration probes give
 * JSON, packet probes give CSV. A parsed SourceStreams goes through ChooseStreams, and
 * OutputChoicesOf may then split the choice into one per track. ProbeProcess runs one ffprobe at a
 * time and reports through answered(). DurationProbe sits on top of it and may run a second,
 * packet-counting probe before it answers. Unknown times are -1 throughout.
 */
#include "conversion/encoder/audioprobe.h"

#include "conversion/encoder/encoderprocess.h"
#include "system/processes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {
const double kDurationTolerance = 1.0; // seconds

// A duration field of ffprobe's JSON: a number in a text, or "N/A".
double durationField(const QJsonValue &value)
{
    // ffprobe writes these times as JSON text, so toString() comes first. A missing field, "N/A"
    // or a negative number gives -1, which callers take as unknown.
    bool isNumber = false;
    const double seconds = value.toString().toDouble(&isNumber);
    return isNumber && seconds >= 0 ? seconds : -1;
}

// ffprobe's arguments for entries of the first sound stream of path, in
// format, with messages of level and above on standard error.
QStringList probeArguments(const char *level, const char *entries, const char *format, const QString &path)
{
    return {QStringLiteral("-v"),
            QLatin1String(level),
            QStringLiteral("-select_streams"),
            QStringLiteral("a:0"),
            QStringLiteral("-show_entries"),
            QLatin1String(entries),
            QStringLiteral("-of"),
            QLatin1String(format),
            path};
}
} // namespace

QStringList SoundProbeArguments(const QString &sourcePath)
{
    return probeArguments("error", "stream=codec_name,sample_fmt,bits_per_raw_sample", "default=nw=1", sourcePath);
}

// Reads lines such as "codec_name=flac". Lines without a key are skipped, and for a repeated key
// the first usable value stays. "N/A" counts as absent, so a later line may still supply the
// value. An empty answer leaves empty texts and 0 bits.
SourceSound ParseSoundProbe(const QByteArray &answer)
{
    QHash<QString, QString> fields;
    for (const QByteArray &line : answer.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromLatin1(line.left(eq)).trimmed();
        const QString value = QString::fromLatin1(line.mid(eq + 1)).trimmed();
        if (!fields.contains(key) && value != QLatin1String("N/A"))
            fields.insert(key, value);
    }
    SourceSound sound;
    sound.codec = fields.value(QStringLiteral("codec_name"));
    sound.sampleFormat = fields.value(QStringLiteral("sample_fmt"));
    sound.rawBits = qMax(0, fields.value(QStringLiteral("bits_per_raw_sample")).toInt());
    return sound;
}

// No stream is selected here, because cover pictures are video streams and every audio track is
// wanted. Without describe, ParseStreamsProbe finds no artist, album, date or chapters in the
// answer, as they were not requested.
QStringList StreamsProbeArguments(const QString &sourcePath, bool describe)
{
    const QString entries = describe
        ? QStringLiteral("stream=index,codec_type,codec_name,sample_fmt,bits_per_raw_sample,channels:"
                         "stream_disposition=default,attached_pic:stream_tags=language,title:"
                         "format=start_time,duration:format_tags=title,artist,album,date,creation_time:"
                         "chapter=start_time,end_time:chapter_tags=title")
        : QStringLiteral("stream=index,codec_type,codec_name,sample_fmt,bits_per_raw_sample,channels:"
                         "stream_disposition=default,attached_pic:stream_tags=language,title:format_tags=title");
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-show_entries"),
            entries,
            QStringLiteral("-of"),
            QStringLiteral("json"),
            sourcePath};
}

namespace {
// A tag of ffprobe's JSON, whatever the letter case of its name ("title",
// "TITLE" in some Matroska files).
QString tagOf(const QJsonObject &tags, QLatin1String name)
{
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString().trimmed();
    }
    return {};
}
} // namespace

namespace {
// The day of a creation time as files carry it ("2024-05-17T09:30:00.000000Z").
QString dayOf(const QString &time)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    const QRegularExpressionMatch found = day.match(time);
    return found.hasMatch() ? found.captured() : QString();
}

// The chapters of ffprobe's answer, counted from the file's start; those
// without a length, and those starting at or after the file's end, left out.
QList<Chapter> chaptersOf(const QJsonObject &top)
{
    const QJsonObject format = top.value(QLatin1String("format")).toObject();
    // The encoder counts from the file's first moment, which may lie before 0.
    bool known = false;
    // Read directly, not through durationField(), because a negative start is valid here and must
    // not turn into -1.
    const double start = format.value(QLatin1String("start_time")).toString().toDouble(&known);
    const double duration = durationField(format.value(QLatin1String("duration")));
    QList<Chapter> chapters;
    const QJsonArray list = top.value(QLatin1String("chapters")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject chapter = value.toObject();
        const double from = durationField(chapter.value(QLatin1String("start_time")));
        const double to = durationField(chapter.value(QLatin1String("end_time")));
        if (from < 0 || to < 0)
            continue;
        Chapter each;
        // Moves the times to the encoder's count. With a file start of 1.5, a chapter from 1.5 to
        // 61.5 becomes 0 to 60; with a duration of 50 its end is then cut to 50.
        each.start = qMax(0.0, from - (known ? start : 0));
        each.end = to - (known ? start : 0);
        if (duration >= 0)
            each.end = qMin(each.end, duration);
        // The cut above also removes chapters past the end: one from 70 to 80 in a 60 second file
        // now ends at 60, before its own start.
        if (each.end <= each.start)
            continue;
        each.title = tagOf(chapter.value(QLatin1String("tags")).toObject(), QLatin1String("title"));
        chapters.append(each);
    }
    // Chapters come out in order of start time; the stable sort keeps ffprobe's order for equal
    // starts.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter &a, const Chapter &b) { return a.start < b.start; });
    return chapters;
}
} // namespace

// An answer that is not valid JSON yields an empty object, so every lookup below finds nothing and
// no track is added.
SourceStreams ParseStreamsProbe(const QByteArray &answer)
{
    const QJsonObject top = QJsonDocument::fromJson(answer).object();
    SourceStreams streams;
    const QJsonObject fileTags = top.value(QLatin1String("format")).toObject().value(QLatin1String("tags")).toObject();
    streams.title = tagOf(fileTags, QLatin1String("title"));
    streams.artist = tagOf(fileTags, QLatin1String("artist"));
    streams.album = tagOf(fileTags, QLatin1String("album"));
    streams.date = tagOf(fileTags, QLatin1String("date"));
    // The creation day stands in only when the date tag is missing or blank.
    if (streams.date.isEmpty())
        streams.date = dayOf(tagOf(fileTags, QLatin1String("creation_time")));
    streams.chapters = chaptersOf(top);
    const QJsonArray list = top.value(QLatin1String("streams")).toArray();
    std::set<int> seen;
    for (const QJsonValue &value : list) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QLatin1String("codec_type")).toString();
        const QString codec = stream.value(QLatin1String("codec_name")).toString();
        const QJsonObject disposition = stream.value(QLatin1String("disposition")).toObject();
        const QJsonObject tags = stream.value(QLatin1String("tags")).toObject();
        const int index = stream.value(QLatin1String("index")).toInt(-1);
        // A transport stream may list a stream once more under its program.
        if (!seen.insert(index).second)
            continue;
        // Cover art is stored as a video stream marked attached_pic. The first mjpeg or png one
        // becomes the cover; later ones and other formats are passed over. Ordinary video falls
        // through to the audio check, which drops it.
        if (type == QLatin1String("video") && disposition.value(QLatin1String("attached_pic")).toInt() == 1) {
            if (streams.coverIndex < 0 && (codec == QLatin1String("mjpeg") || codec == QLatin1String("png")))
                streams.coverIndex = index;
            continue;
        }
        if (type != QLatin1String("audio"))
            continue;
        AudioTrack track;
        // This is the stream's number in the file, not its position in tracks. With video as
        // stream 0 and sounds as 1 and 2, the tracks at positions 0 and 1 carry index 1 and 2.
        track.index = index;
        track.sound.codec = codec;
        const QString sampleFormat = stream.value(QLatin1String("sample_fmt")).toString();
        track.sound.sampleFormat = sampleFormat == QLatin1String("N/A") ? QString() : sampleFormat;
        // ffprobe writes this field as text but channels as a number, hence the different reading.
        // Missing or unreadable text gives 0.
        track.sound.rawBits = qMax(0, stream.value(QLatin1String("bits_per_raw_sample")).toString().toInt());
        track.channels = stream.value(QLatin1String("channels")).toInt();
        track.isDefault = disposition.value(QLatin1String("default")).toInt() == 1;
        const QString language = tagOf(tags, QLatin1String("language"));
        // "und" is the standard code for an undetermined language, so it is kept as no language at
        // all.
        track.language = language == QLatin1String("und") ? QString() : language;
        track.title = tagOf(tags, QLatin1String("title"));
        streams.tracks.append(track);
    }
    return streams;
}

bool NeedsStreams(const EncoderSettings &settings)
{
    return settings.keepTags || settings.trackChoice == kLanguageTrack || settings.trackChoice == kAllTracks;
}

// The order goes from the widest probe to the narrowest, since the stream probe also covers the
// sound fields. An empty list means no probe is needed. The answer's format follows the branch
// taken: JSON for ParseStreamsProbe, lines for ParseSoundProbe.
QStringList SourceProbeArguments(const EncoderSettings &settings, const QString &sourcePath, bool describe)
{
    if (describe)
        return StreamsProbeArguments(sourcePath, true);
    if (NeedsStreams(settings))
        return StreamsProbeArguments(sourcePath);
    if (KeepsOriginalSound(settings))
        return SoundProbeArguments(sourcePath);
    return {};
}

// Must stay in step with SourceProbeArguments(): true exactly when that returns a non-empty list.
bool ProbesSource(const EncoderSettings &settings, bool describe)
{
    return describe || KeepsOriginalSound(settings) || NeedsStreams(settings);
}

// The default track is set first and stays unless the language choice finds a match. The first
// matching track wins, and its position in tracks is stored, not its stream index. fellBack is set
// only when a language was wanted, none matched, and there is a default track to use instead.
StreamChoice ChooseStreams(const SourceStreams &streams, const EncoderSettings &settings)
{
    StreamChoice choice;
    choice.known = true;
    choice.streams = streams;
    choice.track = DefaultTrackOf(streams);
    if (settings.trackChoice != kLanguageTrack)
        return choice;
    const auto tagged = std::find_if(streams.tracks.cbegin(), streams.tracks.cend(), [&](const AudioTrack &track) {
        return SameLanguage(track.language, settings.trackLanguage);
    });
    if (tagged != streams.tracks.cend())
        choice.track = int(tagged - streams.tracks.cbegin());
    else
        choice.fellBack = choice.track >= 0;
    return choice;
}

// The list is never empty: with fewer than two tracks, or streams not known, the given choice
// comes back unchanged. Otherwise each track gets a copy, with fellBack cleared because the track
// is now chosen outright.
QList<StreamChoice> OutputChoicesOf(const StreamChoice &choice, const EncoderSettings &settings)
{
    if (settings.trackChoice != kAllTracks || !choice.known || choice.streams.tracks.size() < 2)
        return {choice};
    QList<StreamChoice> choices;
    for (int track = 0; track < choice.streams.tracks.size(); ++track) {
        StreamChoice each = choice;
        each.track = track;
        each.fellBack = false;
        choices.append(each);
    }
    return choices;
}

// The range check covers a choice without a track as well as an empty track list; both give a
// default SourceSound.
SourceSound SoundOf(const StreamChoice &choice)
{
    return choice.track >= 0 && choice.track < choice.streams.tracks.size()
        ? choice.streams.tracks.at(choice.track).sound
        : SourceSound();
}

// The level must be "warning": DurationIsEstimated() looks for a message that ffprobe does not
// print at "error".
QStringList DurationProbeArguments(const QString &path)
{
    return probeArguments("warning", "stream=duration:format=duration", "json", path);
}

// The sound stream's own duration is preferred, and the container's is used when the stream has
// none. An empty stream list is harmless, as at(0) then gives an undefined value that reads as -1.
double ParseDurationProbe(const QByteArray &answer)
{
    const QJsonObject top = QJsonDocument::fromJson(answer).object();
    const double stream =
        durationField(top.value(QLatin1String("streams")).toArray().at(0).toObject().value(QLatin1String("duration")));
    if (stream >= 0)
        return stream;
    return durationField(top.value(QLatin1String("format")).toObject().value(QLatin1String("duration")));
}

bool DurationIsEstimated(const QByteArray &warnings)
{
    return warnings.contains("Estimating duration from bitrate");
}

QStringList PacketProbeArguments(const QString &path)
{
    return probeArguments("error", "packet=pts_time,duration_time", "csv=p=0", path);
}

// Measures from the earliest packet start to the latest packet end, so packets may come in any
// order. Lines "0.5,0.5" and "1.0,0.5" give 1.5 - 0.5 = 1 second. Lines without a readable time
// are skipped; if none has one, the result is -1.
double ParsePacketProbe(const QByteArray &answer)
{
    double start = -1;
    double end = -1;
    for (const QByteArray &line : answer.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        bool timed = false;
        const double time = fields.value(0).toDouble(&timed);
        if (!timed)
            continue;
        // A packet of unknown duration ends where it starts.
        const double length = qMax(0.0, fields.value(1).toDouble());
        start = start < 0 ? time : qMin(start, time);
        end = qMax(end, time + length);
    }
    return start < 0 ? -1 : end - start;
}

// An unknown duration matches nothing, not even another unknown one. The limit itself still counts
// as the same: 60 and 61 match, 60 and 61.5 do not.
bool SameDuration(double seconds, double otherSeconds)
{
    return seconds >= 0 && otherSeconds >= 0 && qAbs(seconds - otherSeconds) <= kDurationTolerance;
}

ProbeProcess::ProbeProcess(QObject *parent)
    : QObject(parent)
{
    // A crash or a non-zero exit code counts as failure. A program that fails to start never emits
    // finished, so the second connection reports that case; other errors are left to finished.
    connect(&m_process, &QProcess::finished, this,
            [this] { answer(m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0); });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(false);
    });
}

// Disconnected first, because killing the process in end() would otherwise emit finished into an
// object being destroyed.
ProbeProcess::~ProbeProcess()
{
    disconnect(&m_process, nullptr, this, nullptr);
    end();
}

void ProbeProcess::Start(const QStringList &arguments)
{
    end();
    m_answered = false;
    m_gaveUp = false;
    m_succeeded = false;
    m_output.clear();
    m_warnings.clear();
    m_paused = false;
    m_startedAt = m_clock->now();
    m_process.setProgram(ProbePath());
    m_process.setArguments(arguments);
    // With the null device as input, ffprobe cannot wait for or take input meant for the
    // application.
    m_process.setStandardInputFile(QProcess::nullDevice());
    Platform::PrepareEncoderProcess(m_process);
    m_process.start();
}

// Marking the probe answered before the kill makes answer() ignore the resulting finish, so
// stopping emits nothing.
void ProbeProcess::Stop()
{
    m_answered = true;
    end();
}

// Has no timer of its own and must be called repeatedly. Time counts from Start(). Stop() silences
// the kill, then the flag is reopened so that exactly one failed answer goes out, with m_gaveUp
// already set for its receivers.
void ProbeProcess::GiveUpAfter(qint64 timeoutMs)
{
    if (m_answered || m_clock->now() - m_startedAt < timeoutMs)
        return;
    Stop();
    m_answered = false;
    m_gaveUp = true;
    answer(false);
}

void ProbeProcess::Pause()
{
    if (m_paused || m_process.state() == QProcess::NotRunning)
        return;
    // Stays false if the process group could not be held, so Resume() does not continue something
    // that was never stopped.
    m_paused = Platform::HoldChildGroup(m_process.processId());
}

void ProbeProcess::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_process.state() != QProcess::NotRunning)
        Platform::ContinueChildGroup(m_process.processId());
}

// Lets one answer through per start. Output is read only on success; after a failure both buffers
// stay empty from Start(). The signal comes last because a receiver may call Start() at once, as
// DurationProbe does, and nothing may overwrite the new probe's state.
void ProbeProcess::answer(bool succeeded)
{
    if (m_answered)
        return;
    m_answered = true;
    m_succeeded = succeeded;
    if (succeeded) {
        m_output = m_process.readAllStandardOutput();
        m_warnings = m_process.readAllStandardError();
    }
    emit answered();
}

// A killed probe is gone in a moment, held or not: its exit is collected at once.
void ProbeProcess::end()
{
    m_paused = false;
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(2000);
}

DurationProbe::DurationProbe(QObject *parent)
    : QObject(parent)
{
    connect(&m_probe, &ProbeProcess::answered, this, &DurationProbe::lookAnswered);
}

void DurationProbe::Start(const QString &path)
{
    m_path = path;
    m_countingPackets = false;
    m_answered = false;
    m_paused = false;
    m_answerHeld = false;
    m_seconds = -1;
    m_probe.Start(DurationProbeArguments(path));
}

// Skips the look at the stated duration. The flag selects the packet parser and also keeps
// lookAnswered() from starting another look.
void DurationProbe::StartCountingPackets(const QString &path)
{
    m_path = path;
    m_countingPackets = true;
    m_answered = false;
    m_paused = false;
    m_answerHeld = false;
    m_seconds = -1;
    m_probe.Start(PacketProbeArguments(path));
}

void DurationProbe::Stop()
{
    m_answered = true;
    m_paused = false;
    m_answerHeld = false;
    m_probe.Stop();
}

void DurationProbe::GiveUpAfter(qint64 timeoutMs)
{
    m_probe.GiveUpAfter(timeoutMs);
}

// Set even when no process could be held, because an answer may still arrive; lookAnswered() then
// keeps it back until Resume().
void DurationProbe::Pause()
{
    m_paused = true;
    m_probe.Pause();
}

void DurationProbe::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_probe.Resume();
    if (m_answerHeld) {
        m_answerHeld = false;
        lookAnswered();
    }
}

void DurationProbe::lookAnswered()
{
    if (m_answered)
        return;
    // Its next look, or its answer, waits.
    if (m_paused) {
        m_answerHeld = true;
        return;
    }
    // A duration guessed from the bitrate can be far off, so the packets are counted instead. This
    // starts a second process with a time limit counted afresh, and the flag ensures it happens
    // once at most.
    if (!m_countingPackets && m_probe.succeeded() && DurationIsEstimated(m_probe.warnings())) {
        m_countingPackets = true;
        m_probe.Start(PacketProbeArguments(m_path));
        return;
    }
    // After a failed probe m_seconds stays -1, and answered() is still emitted so the receiver is
    // not left waiting.
    if (m_probe.succeeded())
        m_seconds = m_countingPackets ? ParsePacketProbe(m_probe.output()) : ParseDurationProbe(m_probe.output());
    m_answered = true;
    emit answered();
}
