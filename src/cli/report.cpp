#include "cli/report.h"

#include "common/filenames.h"
#include "common/videosearch.h"
#include "conversion/encoder/encodercommand.h"
#include "system/filenames.h"

#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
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
    {": No space left on device", "cannot-write"},
    {"Error writing trailer", "cannot-write"},
    {"Error closing file", "cannot-write"},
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

// A path under name, and its bytes under name_bytes where they are no text.
void insertPath(QJsonObject &line, const QString &name, const QString &path)
{
    line.insert(name, pathText(path));
    if (!Platform::IsTextName(path))
        line.insert(name + QStringLiteral("_bytes"), QString::fromLatin1(Platform::EncodeFileName(path).toBase64()));
}

// A path as insertPath wrote it: from its bytes where they are given.
std::optional<QString> pathOf(const QJsonObject &line, const QString &name)
{
    const QJsonValue bytes = line.value(name + QStringLiteral("_bytes"));
    if (bytes.isString())
        return Platform::DecodeFileName(QByteArray::fromBase64(bytes.toString().toLatin1()));
    const QJsonValue text = line.value(name);
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}

// The place a line tells, where it tells one whole.
std::optional<ReportPlace> placeOf(const QJsonObject &line)
{
    const std::optional<QString> kept = pathOf(line, QStringLiteral("kept_folder"));
    const std::optional<QString> suffix = pathOf(line, QStringLiteral("name_suffix"));
    const QJsonValue folder = line.value(QStringLiteral("output_folder"));
    if (!kept || !suffix || !(folder.isString() || folder.isNull()))
        return std::nullopt;
    ReportPlace place;
    if (folder.isString())
        place.outputFolder = pathOf(line, QStringLiteral("output_folder"));
    place.keptFolder = kept->isEmpty() ? QString() : WithTrailingSlash(*kept);
    place.nameSuffix = *suffix;
    return place;
}

// Whether the line's paths are such as the program writes them: the source
// and the output folder absolute, the kept folders a path inside the output
// folder (relative, with no "." or ".." part), the name's suffix a part of
// one name (no '/', no control character). A line that was damaged or
// written by hand otherwise could lead outputs out of the place its run used.
bool pathsAsWritten(const QJsonObject &line, const QString &source)
{
    const auto absolute = [](const QString &path) { return path.startsWith(QLatin1Char('/')); };
    if (!absolute(source))
        return false;
    if (const std::optional<QString> folder = pathOf(line, QStringLiteral("output_folder"));
        folder && !absolute(*folder))
        return false;
    if (const std::optional<QString> kept = pathOf(line, QStringLiteral("kept_folder")); kept) {
        if (absolute(*kept))
            return false;
        const QStringList parts = kept->split(QLatin1Char('/'));
        if (parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral("..")))
            return false;
    }
    if (const std::optional<QString> suffix = pathOf(line, QStringLiteral("name_suffix")); suffix) {
        const auto outOfName = [](QChar c) { return c == QLatin1Char('/') || c.category() == QChar::Other_Control; };
        if (std::any_of(suffix->cbegin(), suffix->cend(), outOfName))
            return false;
    }
    return true;
}

bool isStatus(const QString &status)
{
    return status == QLatin1String("converted") || status == QLatin1String("skipped")
        || status == QLatin1String("failed") || status == QLatin1String("stopped");
}

// The report on device, read a line at a time: a report of a million files
// is never all in memory, only what --retry needs of each file's last line.
ReadReport readReport(QIODevice &device)
{
    ReadReport report;
    QHash<QString, qsizetype> known; // FileSystemPathKey of a source: its place in files
    int number = 0;
    // Empty only at the end, or where the device fails (which its owner tells).
    for (QByteArray text = device.readLine(); !text.isEmpty(); text = device.readLine()) {
        ++number;
        if (text.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        // The last line without its line break, no JSON: a write that was
        // cut short (on a full disk, say), passed over. One that is whole
        // JSON is taken as any line.
        if (error.error != QJsonParseError::NoError && !text.endsWith('\n'))
            break;
        const QJsonObject line = document.object();
        const std::optional<QString> source = pathOf(line, QStringLiteral("source"));
        const QString status = line.value(QStringLiteral("status")).toString();
        if (error.error != QJsonParseError::NoError || !document.isObject() || !source || source->isEmpty()
            || !isStatus(status) || !pathsAsWritten(line, *source)) {
            report.result = ReadReport::Result::NotAReport;
            report.badLine = number;
            report.files.clear();
            return report;
        }
        ReadReport::File file;
        file.line = number;
        file.entry.source = *source;
        file.entry.status = status;
        file.entry.reason = line.value(QStringLiteral("reason")).toString();
        const QJsonArray outputs = line.value(QStringLiteral("outputs")).toArray();
        for (const QJsonValue &output : outputs)
            file.entry.outputs << output.toString();
        file.entry.place = placeOf(line);
        const QString key = FileSystemPathKey(*source);
        if (const auto found = known.constFind(key); found != known.cend()) {
            report.files[*found] = file;
        } else {
            known.insert(key, report.files.size());
            report.files << file;
        }
    }
    return report;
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

QString NotReachedReason()
{
    return QStringLiteral("not-reached");
}

QByteArray ReportLine(const ReportEntry &entry)
{
    QJsonObject line;
    insertPath(line, QStringLiteral("source"), entry.source);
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
    if (entry.place) {
        if (entry.place->outputFolder)
            insertPath(line, QStringLiteral("output_folder"), *entry.place->outputFolder);
        else
            line.insert(QStringLiteral("output_folder"), QJsonValue(QJsonValue::Null));
        QString kept = entry.place->keptFolder;
        while (kept.endsWith(QLatin1Char('/')))
            kept.chop(1);
        insertPath(line, QStringLiteral("kept_folder"), kept);
        insertPath(line, QStringLiteral("name_suffix"), entry.place->nameSuffix);
    }
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

ReadReport ReportOfContent(const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return readReport(buffer);
}

ReadReport ReportOfFile(const QString &path)
{
    QFile file;
    if (Platform::IsTextName(path)) {
        file.setFileName(path);
        if (file.open(QIODevice::ReadOnly)) {
            ReadReport report = readReport(file);
            if (file.error() == QFileDevice::NoError)
                return report;
        }
    }
    ReadReport unreadable;
    unreadable.result = ReadReport::Result::Unreadable;
    return unreadable;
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
