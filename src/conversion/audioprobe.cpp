#include "audioprobe.h"

#include "encoderprocess.h"
#include "functions.h"
#include "platform.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
const double kDurationTolerance = 1.0; // seconds

// A duration field of ffprobe's JSON: a number in a text, or "N/A".
double durationField(const QJsonValue &value)
{
    bool isNumber = false;
    const double seconds = value.toString().toDouble(&isNumber);
    return isNumber && seconds >= 0 ? seconds : -1;
}
} // namespace

QStringList SoundProbeArguments(const QString &sourcePath)
{
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-select_streams"),
            QStringLiteral("a:0"),
            QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_name,sample_fmt,bits_per_raw_sample"),
            QStringLiteral("-of"),
            QStringLiteral("default=nw=1"),
            sourcePath};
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
        if (!fields.contains(key) && value != QLatin1String("N/A"))
            fields.insert(key, value);
    }
    SourceSound sound;
    sound.codec = fields.value(QStringLiteral("codec_name"));
    sound.sampleFormat = fields.value(QStringLiteral("sample_fmt"));
    sound.rawBits = qMax(0, fields.value(QStringLiteral("bits_per_raw_sample")).toInt());
    return sound;
}

SourceSound ProbeSourceSound(const QString &sourcePath, const RunState &state, int timeoutMs)
{
    QProcess probe;
    probe.setProgram(ProbePath());
    probe.setArguments(SoundProbeArguments(sourcePath));
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    Platform::PrepareEncoderProcess(probe);
    probe.start();
    WaitWithMessages(timeoutMs,
                     [&] { return probe.state() == QProcess::NotRunning || state.StopRequested || state.AppClosing; });
    if (probe.state() != QProcess::NotRunning) {
        probe.kill();
        probe.waitForFinished(2000);
        return {};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    return ParseSoundProbe(probe.readAllStandardOutput());
}

QStringList DurationProbeArguments(const QString &path)
{
    return {QStringLiteral("-v"),  QStringLiteral("error"),         QStringLiteral("-select_streams"),
            QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=duration:format=duration"),
            QStringLiteral("-of"), QStringLiteral("json"),          path};
}

double ParseDurationProbe(const QByteArray &answer)
{
    const QJsonObject top = QJsonDocument::fromJson(answer).object();
    const double stream =
        durationField(top.value(QLatin1String("streams")).toArray().at(0).toObject().value(QLatin1String("duration")));
    if (stream >= 0)
        return stream;
    return durationField(top.value(QLatin1String("format")).toObject().value(QLatin1String("duration")));
}

bool SameDuration(double seconds, double otherSeconds)
{
    return seconds >= 0 && otherSeconds >= 0 && qAbs(seconds - otherSeconds) <= kDurationTolerance;
}
