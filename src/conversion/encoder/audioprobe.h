#pragma once

// What the source's sound is, and how long a file's sound lasts, asked of
// ffprobe without waiting for it.

#include "common/runclock.h"
#include "conversion/encoder/encodercommand.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// ffprobe's arguments that ask for the codec, the decoded sample format and
// the depth of the first sound stream of sourcePath, one "key=value" a line.
QStringList SoundProbeArguments(const QString &sourcePath);
// What those lines tell; the first line of a key counts (a stream may be
// listed once more under its program), "N/A" means unknown.
SourceSound ParseSoundProbe(const QByteArray &answer);

// ffprobe's arguments that ask, as JSON, for every stream of sourcePath (its
// kind, codec, samples, channels, default and cover marks, language and
// title) and for the file's title. With describe also for its artist,
// album, date and creation time, its start and duration, and its chapters
// with their titles.
QStringList StreamsProbeArguments(const QString &sourcePath, bool describe = false);
// What that answer tells; an answer that is no JSON tells nothing. The
// chapters' times count from the file's start; a chapter that holds nothing
// of the file (none of its time lies before the file's end) is left out.
SourceStreams ParseStreamsProbe(const QByteArray &answer);
// Whether the run asks ffprobe for every stream of the source before it
// names a row's output.
bool NeedsStreams(const EncoderSettings &settings);
// ffprobe's arguments that a row's source is asked with under settings
// before the row's outputs are named (its sound for "Original", its streams
// where they are needed, and with describe also its tags and chapters, for
// the outputs' names and cuts); empty when the settings need none of them.
QStringList SourceProbeArguments(const EncoderSettings &settings, const QString &sourcePath, bool describe = false);
// Whether the settings ask ffprobe about a row's source at all.
bool ProbesSource(const EncoderSettings &settings, bool describe = false);
// The track the settings choose of the source's streams.
StreamChoice ChooseStreams(const SourceStreams &streams, const EncoderSettings &settings);
// The choices of a row's outputs, one each: with "All tracks", one per track
// of a source with two or more, in the order of the file; otherwise choice
// alone.
QList<StreamChoice> OutputChoicesOf(const StreamChoice &choice, const EncoderSettings &settings);
// The chosen track's sound, for "Original"; nothing known when there is none.
SourceSound SoundOf(const StreamChoice &choice);

// ffprobe's arguments that ask, as JSON, for the duration of the first sound
// stream of path and of the whole file; its warnings go to standard error.
QStringList DurationProbeArguments(const QString &path);
// The seconds of sound in ffprobe's answer to those: the stream's duration,
// else the file's; below 0 when neither is known.
double ParseDurationProbe(const QByteArray &answer);
// Whether ffprobe's warnings say that the duration is only estimated from the
// bitrate, as for a raw AAC file, where it may be seconds off.
bool DurationIsEstimated(const QByteArray &warnings);

// ffprobe's arguments that list the time and the duration of every packet of
// the first sound stream of path: the whole file is read, nothing decoded.
QStringList PacketProbeArguments(const QString &path);
// The seconds from the first packet's start to the last one's end in
// ffprobe's answer to those; below 0 when there are none.
double ParsePacketProbe(const QByteArray &answer);

// Whether two durations in seconds are both known and at most one second apart.
bool SameDuration(double seconds, double otherSeconds);

// ffprobe (ProbePath()) run once, without waiting for it: answered() follows
// when it has ended, failed to start, or not answered in time.
class ProbeProcess : public QObject
{
    Q_OBJECT
public:
    explicit ProbeProcess(QObject *parent = nullptr);
    // A probe still running goes with the object.
    ~ProbeProcess() override;

    void Start(const QStringList &arguments);
    // Ends a probe that still runs; no answer follows.
    void Stop();
    // A probe that has not answered within timeoutMs of its start is ended
    // and answers as failed. For the looks of whoever drives it.
    void GiveUpAfter(qint64 timeoutMs);
    // The clock that time counts by (RunClock::steady() until set); it must
    // outlive the probe.
    void setClock(const RunClock *clock) { m_clock = clock; }
    // Holds ffprobe where it is until Resume, and lets it go on; a probe held
    // still ends at once when it is stopped or goes.
    void Pause();
    void Resume();

    bool isAnswered() const { return m_answered; }
    // Once answered: whether it was given up on (GiveUpAfter).
    bool gaveUp() const { return m_gaveUp; }
    // Once answered: whether ffprobe ended by itself with success, and then
    // what it wrote to its standard output and its standard error.
    bool succeeded() const { return m_succeeded; }
    QByteArray output() const { return m_output; }
    QByteArray warnings() const { return m_warnings; }

signals:
    void answered();

private:
    void answer(bool succeeded);
    void end();

    QProcess m_process;
    bool m_answered = true;
    bool m_gaveUp = false;
    bool m_succeeded = false;
    QByteArray m_output;
    QByteArray m_warnings;
    const RunClock *m_clock = &RunClock::steady();
    qint64 m_startedAt = 0; // of m_clock
    bool m_paused = false;
};

// How many seconds of sound a file holds, asked of ffprobe without waiting.
// answered() follows; below 0 when it is not known.
class DurationProbe : public QObject
{
    Q_OBJECT
public:
    explicit DurationProbe(QObject *parent = nullptr);

    // The file's own word, quick for any size; where it is only estimated
    // from the bitrate, its packets are counted instead.
    void Start(const QString &path);
    // Its packets counted, which reads the whole file: the one answer that a
    // file cut off mid-way cannot get wrong (its header may still promise
    // the whole length).
    void StartCountingPackets(const QString &path);
    // Ends a probe that still runs; no answer follows.
    void Stop();
    // Each look that has not answered within timeoutMs of its start is ended
    // and the duration is not known.
    void GiveUpAfter(qint64 timeoutMs);
    void setClock(const RunClock *clock) { m_probe.setClock(clock); }
    // Holds ffprobe where it is until Resume; an answer it gave meanwhile
    // follows once it is resumed.
    void Pause();
    void Resume();

    bool isAnswered() const { return m_answered; }
    double seconds() const { return m_seconds; }

signals:
    void answered();

private:
    void lookAnswered();

    ProbeProcess m_probe;
    QString m_path;
    bool m_countingPackets = false;
    bool m_answered = true;
    bool m_paused = false;
    bool m_answerHeld = false; // ffprobe answered while paused
    double m_seconds = -1;
};
