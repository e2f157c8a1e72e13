#include "conversion/encoder/loudness.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// The streaming services' target: from it on, louder ones too, the true
// peak may reach -1 dBTP as they allow, else -1.5 dBTP.
const int kStreamingTarget = -14;
// The loudness range the measuring run is given; it does not change what is
// measured.
const double kMeasuringRange = 7;
// The filter's own limits on the range target and the measured values.
const double kLargestRange = 50;
const double kLowestMeasure = -99;
const qint64 kSummaryTailBytes = 64 * 1024;

// A measured value as the filter writes it: a number, or "-inf" and "inf"
// for silence. NaN when it is neither.
double measuredValue(const QJsonObject &summary, const char *key)
{
    const QString text = summary.value(QLatin1String(key)).toString().trimmed();
    if (text == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("inf") || text == QLatin1String("+inf"))
        return std::numeric_limits<double>::infinity();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

QString tailOf(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(qMax<qint64>(0, log.size() - kSummaryTailBytes)))
        return {};
    return DecodeLogText(log.readAll());
}
} // namespace

LoudnessSummary ParseLoudnessSummary(const QString &logText)
{
    LoudnessSummary summary;
    const qsizetype named = logText.lastIndexOf(QLatin1String("[Parsed_loudnorm_"));
    if (named < 0)
        return summary;
    const qsizetype open = logText.indexOf(QLatin1Char('{'), named);
    const qsizetype close = open < 0 ? -1 : logText.indexOf(QLatin1Char('}'), open);
    if (close < 0)
        return summary;
    const QJsonObject object = QJsonDocument::fromJson(logText.mid(open, close - open + 1).toUtf8()).object();
    summary.inputI = measuredValue(object, "input_i");
    summary.inputTp = measuredValue(object, "input_tp");
    summary.inputLra = measuredValue(object, "input_lra");
    summary.inputThresh = measuredValue(object, "input_thresh");
    summary.targetOffset = measuredValue(object, "target_offset");
    summary.normalizationType = object.value(QLatin1String("normalization_type")).toString();
    summary.found = !std::isnan(summary.inputI) && !std::isnan(summary.inputTp) && !std::isnan(summary.inputLra)
        && !std::isnan(summary.inputThresh) && !std::isnan(summary.targetOffset);
    return summary;
}

QList<LoudnessSummary> ParseLoudnessSummaries(const QString &logText)
{
    const QLatin1String named("[Parsed_loudnorm_");
    QList<LoudnessSummary> summaries;
    for (qsizetype at = logText.indexOf(named); at >= 0;) {
        const qsizetype next = logText.indexOf(named, at + 1);
        summaries.append(ParseLoudnessSummary(logText.mid(at, next < 0 ? -1 : next - at)));
        at = next;
    }
    return summaries;
}

LoudnessSummary ReadLoudnessSummary(const QString &logPath)
{
    return ParseLoudnessSummary(tailOf(logPath));
}

QList<LoudnessSummary> ReadLoudnessSummaries(const QString &logPath)
{
    return ParseLoudnessSummaries(tailOf(logPath));
}

QString LoudnessTargetFilter(int lufs)
{
    const int target = qBound(kQuietestLoudnessTarget, lufs, kLoudestLoudnessTarget);
    const double peak = target >= kStreamingTarget ? -1 : -1.5;
    return QStringLiteral("loudnorm=I=%1:TP=%2").arg(QString::number(target), QString::number(peak));
}

bool MeasuresLoudness(const EncoderSettings &settings)
{
    return settings.evenLoudness && !KeepsOriginalSound(settings);
}

QStringList LoudnessMeasuringArgs(const QString &sourcePath, const StreamChoice &choice, int target,
                                  const std::optional<Chapter> &chapter)
{
    QStringList args;
    // Read from the chapter's start to its end only, which the encoder cuts
    // exactly as it decodes.
    if (chapter)
        args << QStringLiteral("-ss") << SecondsText(chapter->start) << QStringLiteral("-to")
             << SecondsText(chapter->end);
    args << QStringLiteral("-i") << sourcePath;
    if (choice.known) {
        // The stream the conversion's own arguments name.
        const QStringList streams = StreamArguments(choice, false, QString());
        args << streams.mid(0, 2);
    }
    args << QStringLiteral("-af")
         << LoudnessTargetFilter(target)
            + QStringLiteral(":LRA=%1:print_format=json").arg(QString::number(kMeasuringRange))
         << QStringLiteral("-vn") << QStringLiteral("-sn") << QStringLiteral("-dn") << QStringLiteral("-f")
         << QStringLiteral("null") << QStringLiteral("-");
    return args;
}

QString MeasuredLoudnessFilter(const LoudnessSummary &measured, int target)
{
    if (!std::isfinite(measured.inputI))
        return {};
    // The filter takes one gain only when the input's range fits its range
    // target: the target is the input's own range, so that only the peak can
    // forbid the gain. A range of 0 (a steady tone) counts as none measured
    // to the filter, hence the smallest range above it.
    const double range = qBound(0.01, measured.inputLra, kLargestRange);
    const auto limited = [](double value, double highest) {
        return std::isfinite(value) ? qBound(kLowestMeasure, value, highest) : value > 0 ? highest : kLowestMeasure;
    };
    return LoudnessTargetFilter(target) + QStringLiteral(":LRA=") + number(qMax(kMeasuringRange, range))
        + QStringLiteral(":measured_I=") + number(limited(measured.inputI, 0)) + QStringLiteral(":measured_TP=")
        + number(limited(measured.inputTp, 99)) + QStringLiteral(":measured_LRA=") + number(range)
        + QStringLiteral(":measured_thresh=") + number(limited(measured.inputThresh, 0)) + QStringLiteral(":offset=")
        + number(limited(measured.targetOffset, 99)) + QStringLiteral(":linear=true:print_format=json");
}

QStringList WithMeasuredLoudness(QStringList encoderArgs, const LoudnessSummary &measured, int target)
{
    return WithMeasuredLoudness(std::move(encoderArgs), QList<LoudnessSummary>{measured}, target);
}

QStringList WithMeasuredLoudness(QStringList encoderArgs, const QList<LoudnessSummary> &measured, int target)
{
    qsizetype output = 0;
    for (qsizetype i = 0; i + 1 < encoderArgs.size() && output < measured.size();) {
        if (encoderArgs.at(i) != QLatin1String("-af")) {
            ++i;
            continue;
        }
        // None of the program's filters has a comma within its options.
        QStringList chain = encoderArgs.at(i + 1).split(QLatin1Char(','));
        const auto loudness = std::find_if(chain.begin(), chain.end(), [](const QString &filter) {
            return filter.startsWith(QLatin1String("loudnorm="));
        });
        if (loudness == chain.end()) {
            i += 2;
            continue;
        }
        const QString filter = MeasuredLoudnessFilter(measured.at(output++), target);
        if (filter.isEmpty())
            chain.erase(loudness);
        else
            *loudness = filter;
        if (chain.isEmpty()) {
            encoderArgs.remove(i, 2);
        } else {
            encoderArgs[i + 1] = chain.join(QLatin1Char(','));
            i += 2;
        }
    }
    return encoderArgs;
}
