#include "cli/report.h"

#include "conversion/encoder/encodercommand.h"
#include "language/language.h"
#include "system/filenames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// The statuses a file can end with that is not converted, and their codes.
// A status is the text of its language key; one with a key of null is an
// error the encoder's log named: "Error: " and the known error.
struct StatusReason
{
    const char *key;
    const char *english;
    const char *reason;
};

const StatusReason kStatusReasons[] = {
    {"sMexSkipped", "Skipped: already converted", "already-converted"},
    {"sMex2", "Stopped", "stopped"},
    {"sError3", "Error: cannot find the file", "cannot-read"},
    {"sErrorFolderNotReadable", "Error: cannot read the folder", "cannot-read"},
    {"sErrorFolderNotWritable", "Error: cannot write to the video's folder", "cannot-write"},
    {"sErrorOutputNotWritable", "Error: cannot write to the output folder", "cannot-write"},
    {"sErrorOutputIsFolder", "Error: a folder has the output's name", "output-is-folder"},
    {"sErrorProbeGaveUp", "Error: the look at the video's streams was given up after %1 s", "probe-timeout"},
    {"sErrorOutsideBase", "Error: the file lies outside the base folder", "outside-base"},
    {"sError4", "Error: Cannot convert this file", "cannot-convert"},
    {nullptr, ": No such file or directory", "cannot-read"},
    {nullptr, ": could not find codec parameters", "unreadable-stream"},
    {nullptr, "Could not find codec parameters for stream", "unreadable-stream"},
    {nullptr, ": unspecified frame size", "unreadable-stream"},
    {nullptr, "Invalid frame size", "unreadable-stream"},
    {nullptr, ": Invalid data found when processing input", "invalid-data"},
    {nullptr, "Error while opening encoder for output stream", "encoder-refused"},
    {nullptr, "Could not find input stream matching output stream", "no-audio"},
    {nullptr, "Stream map '0:1' matches no streams", "no-audio"},
    {nullptr, ": Invalid argument", "invalid-argument"},
    {nullptr, "Error splitting the argument list", "invalid-argument"},
    {nullptr, ": audio conversion failed", "conversion-failed"},
    {nullptr, "Could not write header for output file", "cannot-write"},
    {nullptr, ": Operation not permitted", "cannot-write"},
    {nullptr, "Unknown encoder", "unknown-encoder"},
};

QString errorPrefix()
{
    return LanguageText(QStringLiteral("sError5"), QStringLiteral("Error:")) + QLatin1Char(' ');
}

// The status text of the table's row in the interface language, up to its
// first placeholder.
QString statusTextOf(const StatusReason &row)
{
    const QString text = row.key ? LanguageText(QLatin1String(row.key), QLatin1String(row.english))
                                 : errorPrefix() + NormalizeEncoderError(QLatin1String(row.english));
    const qsizetype placeholder = text.indexOf(QLatin1String("%1"));
    return placeholder < 0 ? text : text.left(placeholder);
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

QString ReasonOfStatus(const QString &status)
{
    for (const StatusReason &row : kStatusReasons) {
        const QString text = statusTextOf(row);
        // A known error is the whole status; the others may have a number or a note after them.
        if (row.key ? status.startsWith(text) : status == text)
            return QLatin1String(row.reason);
    }
    if (status.startsWith(errorPrefix()))
        return QStringLiteral("encoder-failed");
    return QStringLiteral("cannot-convert");
}

QByteArray ReportLine(const ReportEntry &entry)
{
    QJsonObject line;
    line.insert(QStringLiteral("source"), pathText(entry.source));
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
    line.insert(QStringLiteral("seconds_taken"), qRound64(entry.secondsTaken * 1000) / 1000.0);
    line.insert(QStringLiteral("log"), textOrNull(entry.log.isEmpty() ? QString() : pathText(entry.log)));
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
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void ReportFile::write(const ReportEntry &entry)
{
    if (m_file.isOpen())
        m_file.write(ReportLine(entry));
}
