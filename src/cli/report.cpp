/*
 * Turns the outcome of a file into one line of JSON and writes it to a report. ReasonOf maps the
 * outcome's code to a short fixed word, and for encoder errors looks the detail up in the tables.
 * ReportLine builds the record from a ReportEntry, and ReportFile writes it. open comes first,
 * because write does nothing on a file that is not open. Names of files need not be valid text, so
 * a source may appear twice, once readable and once as exact bytes.
 */
#include "cli/report.h"

#include "conversion/encoder/encodercommand.h"
#include "system/filenames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// The encoder's known errors and their codes; a known error is the status's
// detail as the log's pattern gave it (NormalizeEncoderError).
struct ErrorReason
{
    const char *pattern;
    const char *reason;
};

const ErrorReason kKnownErrorReasons[] = {
    {": No such file or directory", "cannot-read"},
    {": could not find codec parameters", "unreadable-stream"},
    {"Could not find codec parameters for stream", "unreadable-stream"},
    {": unspecified frame size", "unreadable-stream"},
    {"Invalid frame size", "unreadable-stream"},
    {": Invalid data found when processing input", "invalid-data"},
    {"Error while opening encoder for output stream", "encoder-refused"},
    {"Could not find input stream matching output stream", "no-audio"},
    {"Stream map '0:1' matches no streams", "no-audio"},
    {": Invalid argument", "invalid-argument"},
    {"Error splitting the argument list", "invalid-argument"},
    {": audio conversion failed", "conversion-failed"},
    {"Could not write header for output file", "cannot-write"},
    {": Operation not permitted", "cannot-write"},
    {"Unknown encoder", "unknown-encoder"},
};

// What the encoder's last words may hold where they name a known reason:
// an output with no stream at all is a video without sound (newer encoders
// say so instead of a known error).
const ErrorReason kLastWordsReasons[] = {
    {"does not contain any stream", "no-audio"},
};

QString knownErrorReason(const QString &error)
{
    for (const ErrorReason &row : kKnownErrorReasons) {
        // The detail is already normalized, so the row's pattern goes through the same function
        // before the two are compared. They must be equal as a whole; a detail without a row
        // becomes encoder-failed.
        if (error == NormalizeEncoderError(QLatin1String(row.pattern)))
            return QLatin1String(row.reason);
    }
    return QStringLiteral("encoder-failed");
}

QString lastWordsReason(const QString &words)
{
    for (const ErrorReason &row : kLastWordsReasons) {
        // Free text is searched here rather than compared as a whole. Letter case counts, and the
        // first row found decides.
        if (words.contains(QLatin1String(row.pattern)))
            return QLatin1String(row.reason);
    }
    return QStringLiteral("encoder-failed");
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A path as text: valid UTF-8 as it is, other bytes as U+FFFD.
QString pathText(const QString &path)
{
    return QString::fromUtf8(Platform::EncodeFileName(path));
}

} // namespace

QString ReasonOf(const JobOutcome &outcome)
{
    using Code = JobOutcome::Code;
    switch (outcome.code) {
    case Code::None:
    case Code::Completed:
        return QString();
    case Code::Skipped:
        return QStringLiteral("already-converted");
    case Code::Stopped:
        return QStringLiteral("stopped");
    case Code::KnownError:
        return knownErrorReason(outcome.detail);
    case Code::EncoderMissing:
        return QStringLiteral("encoder-missing");
    case Code::NoDuration:
        return QStringLiteral("no-duration");
    case Code::EncoderFailed:
        return lastWordsReason(outcome.detail);
    case Code::CannotConvert:
        return QStringLiteral("cannot-convert");
    case Code::TooSmall:
        return QStringLiteral("too-small");
    case Code::NotPlaced:
    case Code::FolderNotWritable:
    case Code::OutputNotWritable:
        return QStringLiteral("cannot-write");
    case Code::OutputIsSource:
        return QStringLiteral("output-is-source");
    case Code::OutputIsFolder:
        return QStringLiteral("output-is-folder");
    case Code::SourceMissing:
    case Code::FolderNotReadable:
        return QStringLiteral("cannot-read");
    case Code::ProbeGaveUp:
        return QStringLiteral("probe-timeout");
    case Code::OutsideBase:
        return QStringLiteral("outside-base");
    }
    // Reached when code holds a value without a case above. As the switch has no default, a
    // compiler can warn when a new Code is added and left out.
    return QStringLiteral("cannot-convert");
}

QByteArray ReportLine(const ReportEntry &entry)
{
    QJsonObject line;
    line.insert(QStringLiteral("source"), pathText(entry.source));
    // Base64 carries the exact bytes in plain ASCII. The "source" text may hold U+FFFD in place of
    // some of them, and the name could not be recovered from that.
    if (!Platform::IsTextName(entry.source))
        line.insert(QStringLiteral("source_bytes"),
                    QString::fromLatin1(Platform::EncodeFileName(entry.source).toBase64()));
    QJsonArray outputs;
    for (const QString &output : entry.outputs)
        outputs.append(pathText(output));
    line.insert(QStringLiteral("outputs"), outputs);
    line.insert(QStringLiteral("status"), entry.status);
    line.insert(QStringLiteral("reason"), entry.reason);
    line.insert(QStringLiteral("message"), entry.message);
    line.insert(QStringLiteral("seconds_of_sound"),
                entry.secondsOfSound ? QJsonValue(*entry.secondsOfSound) : QJsonValue(QJsonValue::Null));
    // Rounds to milliseconds: 1.23456 becomes 1235 and then 1.235. Dividing by 1000.0 keeps the
    // fraction, which an integer division would drop.
    line.insert(QStringLiteral("seconds_taken"), qRound64(entry.secondsTaken * 1000) / 1000.0);
    line.insert(QStringLiteral("log"), textOrNull(entry.log.isEmpty() ? QString() : pathText(entry.log)));
    // The compact form has no line breaks of its own, and JSON escapes those inside strings, so
    // the one added here ends the record even when a name holds a line break.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

bool ReportFile::open(const QString &path)
{
    // Unbuffered: each line goes to the system in one write.
    if (path == QLatin1String("-"))
        return m_file.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!Platform::IsTextName(path))
        return false;
    m_file.setFileName(path);
    // Append keeps the lines already in the file and adds new ones behind them; WriteOnly without
    // it would empty the file.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void ReportFile::write(const ReportEntry &entry)
{
    // Without a successful open the call has no effect, so a caller needs no test of its own.
    if (m_file.isOpen())
        m_file.write(ReportLine(entry));
}
