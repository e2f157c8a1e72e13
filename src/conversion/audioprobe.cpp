/*
 * Asks ffprobe about a media file in the background and turns its output into sound properties or
 * a duration in seconds, with -1 for an unknown one. Each set of arguments has a parser that
 * relies on the output format requested there, so the two must change together. ProbeProcess runs
 * one ffprobe at a time and reports its end through answered(), unless it was stopped.
 * DurationProbe builds on it and may run it twice for one answer: when ffprobe only estimated the
 * duration, the packets are read instead.
 */
#include "conversion/audioprobe.h"

#include "conversion/encoderprocess.h"
#include "system/processes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const double kDurationTolerance = 1.0; // seconds

// A duration field of ffprobe's JSON: a number in a text, or "N/A".
double durationField(const QJsonValue &value)
{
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

SourceSound ParseSoundProbe(const QByteArray &answer)
{
    QHash<QString, QString> fields;
    for (const QByteArray &line : answer.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromLatin1(line.left(eq)).trimmed();
        const QString value = QString::fromLatin1(line.mid(eq + 1)).trimmed();
        // The first usable value of a key stands; "N/A" leaves the key open for a later line.
        if (!fields.contains(key) && value != QLatin1String("N/A"))
            fields.insert(key, value);
    }
    SourceSound sound;
    sound.codec = fields.value(QStringLiteral("codec_name"));
    sound.sampleFormat = fields.value(QStringLiteral("sample_fmt"));
    // A missing or unreadable number becomes 0, as does a negative one.
    sound.rawBits = qMax(0, fields.value(QStringLiteral("bits_per_raw_sample")).toInt());
    return sound;
}

QStringList DurationProbeArguments(const QString &path)
{
    // Level "warning" is needed here: at "error" the message that DurationIsEstimated looks for
    // would not be printed.
    return probeArguments("warning", "stream=duration:format=duration", "json", path);
}

double ParseDurationProbe(const QByteArray &answer)
{
    const QJsonObject top = QJsonDocument::fromJson(answer).object();
    // Missing parts of the JSON come out as undefined values, which durationField turns into -1,
    // so no level needs its own check. The stream's duration goes first, as the container's also
    // covers other streams.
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
    // With p=0 the lines carry no section name, so the time is field 0 and the length field 1.
    return probeArguments("error", "packet=pts_time,duration_time", "csv=p=0", path);
}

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
    // Packets at 0.5 and 1.0, each 0.5 long, end at 1.5 and give 1.0. Without a timed line the
    // result is -1.
    return start < 0 ? -1 : end - start;
}

bool SameDuration(double seconds, double otherSeconds)
{
    // Two unknown durations are not the same, although -1 equals -1. 60 and 61 seconds still
    // match, 60 and 61.5 do not.
    return seconds >= 0 && otherSeconds >= 0 && qAbs(seconds - otherSeconds) <= kDurationTolerance;
}

ProbeProcess::ProbeProcess(QObject *parent)
    : QObject(parent)
{
    connect(&m_process, &QProcess::finished, this,
            [this] { answer(m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0); });
    // A process that fails to start never emits finished(), so it is answered here. Other errors
    // are left to finished(), where a crash counts as failure.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(false);
    });
}

ProbeProcess::~ProbeProcess()
{
    // Killing the process emits finished(), which must not reach an object that is being
    // destroyed.
    disconnect(&m_process, nullptr, this, nullptr);
    end();
}

void ProbeProcess::Start(const QStringList &arguments)
{
    // QProcess cannot start again while it runs. The old process is ended before the flags are
    // reset, so that its exit is not taken for the new answer.
    end();
    m_answered = false;
    m_succeeded = false;
    m_output.clear();
    m_warnings.clear();
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_process.setProgram(ProbePath());
    m_process.setArguments(arguments);
    m_process.setStandardInputFile(QProcess::nullDevice());
    Platform::PrepareEncoderProcess(m_process);
    m_process.start();
}

void ProbeProcess::Stop()
{
    // Set before the kill, so that answer() ignores the exit it causes.
    m_answered = true;
    end();
}

void ProbeProcess::GiveUpAfter(qint64 timeoutMs)
{
    if (m_answered || QDateTime::currentMSecsSinceEpoch() - m_startedAt < timeoutMs)
        return;
    Stop();
    // Stop() has silenced the killed process; lowering the flag again lets exactly one failed
    // answer through.
    m_answered = false;
    answer(false);
}

void ProbeProcess::answer(bool succeeded)
{
    if (m_answered)
        return;
    // The state is complete before the signal goes out, because a listener may read the results or
    // start the next probe from its slot. After a failure both outputs stay empty, as Start left
    // them.
    m_answered = true;
    m_succeeded = succeeded;
    if (succeeded) {
        m_output = m_process.readAllStandardOutput();
        m_warnings = m_process.readAllStandardError();
    }
    emit answered();
}

// A killed probe is gone in a moment: its exit is collected at once.
void ProbeProcess::end()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // finished() is emitted from inside this wait, which is why Stop and the destructor silence it
    // first.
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
    m_seconds = -1;
    m_probe.Start(DurationProbeArguments(path));
}

void DurationProbe::StartCountingPackets(const QString &path)
{
    m_path = path;
    m_countingPackets = true;
    m_answered = false;
    m_seconds = -1;
    m_probe.Start(PacketProbeArguments(path));
}

void DurationProbe::Stop()
{
    m_answered = true;
    m_probe.Stop();
}

void DurationProbe::GiveUpAfter(qint64 timeoutMs)
{
    // The time counts from the start of the current ffprobe run, so a packet count gets the full
    // timeout again after the first look.
    m_probe.GiveUpAfter(timeoutMs);
}

void DurationProbe::lookAnswered()
{
    if (m_answered)
        return;
    // The second run starts from within the first one's signal, when that process has already
    // ended. m_answered stays false, so the owner hears of one answer only, and m_countingPackets
    // prevents a third run.
    if (!m_countingPackets && m_probe.succeeded() && DurationIsEstimated(m_probe.warnings())) {
        m_countingPackets = true;
        m_probe.Start(PacketProbeArguments(m_path));
        return;
    }
    // After a failed run m_seconds keeps the -1 set at the start.
    if (m_probe.succeeded())
        m_seconds = m_countingPackets ? ParsePacketProbe(m_probe.output()) : ParseDurationProbe(m_probe.output());
    m_answered = true;
    emit answered();
}
