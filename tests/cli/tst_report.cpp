// The report of --report: each file's line, and the reason code of every
// way a file can end.

#include "cli/batchfiles.h"
#include "cli/report.h"
#include "conversion/batch/statustext.h"
#include "conversion/encoder/encodercommand.h"
#include "language/language.h"
#include "system/filenames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Reports are written, read back and turned into a list of files to convert again, with each stage
// checked on its own and then joined. ReasonOf and OutcomeText turn an outcome into a code and a
// message, ReportLine turns an entry into one line of JSON, and ReportOfContent or ReportOfFile
// reads such lines. FilesOfReport then picks what a retry converts. The small helpers build
// entries and lines for the tests, mostly through ReportLine itself, so writer and reader have to
// agree. The macros let the types stand as columns of the data tables.
Q_DECLARE_METATYPE(ReportEntry)
Q_DECLARE_METATYPE(JobOutcome::Code)
Q_DECLARE_METATYPE(ReadReport::Result)

namespace {
// Makes a file name from raw bytes, the way one read from the disk would arrive. A Latin-1 "\xe9"
// is not valid UTF-8, so such a name cannot be written as plain text and needs its bytes kept
// beside it.
QString bytes(const char *name)
{
    return Platform::DecodeFileName(QByteArray(name));
}

// Leaves the place unset, as in a line that says nothing about where outputs go; placed() adds it.
ReportEntry entryOf(const QString &source, const char *status, const char *reason = "")
{
    ReportEntry entry;
    entry.source = source;
    entry.status = QLatin1String(status);
    entry.reason = QLatin1String(reason);
    return entry;
}

// Works on a copy, so one entry can be placed in several ways. A folder of nullopt means beside
// the video, while an empty string is a folder that was given but has no name.
ReportEntry placed(ReportEntry entry, const std::optional<QString> &folder, const QString &kept = QString(),
                   const QString &suffix = QString())
{
    entry.place = ReportPlace{folder, kept, suffix};
    return entry;
}

// ReportLine ends each line with its own line break, so joining them is enough to make a whole
// report.
QByteArray linesOf(const QList<ReportEntry> &entries)
{
    QByteArray lines;
    for (const ReportEntry &entry : entries)
        lines += ReportLine(entry);
    return lines;
}
} // namespace

// The temporary folder lasts as long as the test object and is removed with it; the tests that
// need a real file or path use it.
class TestReport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_folder;
private slots:
    // Runs after each row, also after one that failed halfway, so the German set in reasons() does
    // not reach the next row.
    void cleanup() { SetActiveLanguageFile(QString()); }

    // Each outcome has its reason, and the status it shows is the one it
    // showed before outcomes told their reasons apart.
    void reasons_data()
    {
        // The detail is the text an outcome carries with it. Where it is empty, the message
        // follows from the code alone; where it is filled, the message is "Error: " and the
        // detail.
        QTest::addColumn<JobOutcome::Code>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        using Code = JobOutcome::Code;
        // Shared by four outcomes that look alike to the user; their reasons are what tells them
        // apart.
        const QString cannot = QStringLiteral("Error: Cannot convert this file");
        // A success has an empty reason, so a reader of the report can take any text there as
        // something that went other than planned.
        QTest::newRow("converted") << Code::Completed << QString() << QString() << "Completed!";
        QTest::newRow("skipped") << Code::Skipped << QString() << "already-converted"
                                 << "Skipped: already converted";
        QTest::newRow("stopped") << Code::Stopped << QString() << "stopped"
                                 << "Stopped";
        // Several codes may share one reason: a missing file and an unreadable folder are both
        // "cannot-read", though their messages differ.
        QTest::newRow("missing") << Code::SourceMissing << QString() << "cannot-read"
                                 << "Error: cannot find the file";
        QTest::newRow("unreadable folder") << Code::FolderNotReadable << QString() << "cannot-read"
                                           << "Error: cannot read the folder";
        QTest::newRow("video's folder") << Code::FolderNotWritable << QString() << "cannot-write"
                                        << "Error: cannot write to the video's folder";
        QTest::newRow("output folder") << Code::OutputNotWritable << QString() << "cannot-write"
                                       << "Error: cannot write to the output folder";
        QTest::newRow("a folder in the way") << Code::OutputIsFolder << QString() << "output-is-folder"
                                             << "Error: a folder has the output's name";
        // The message includes the seconds waited. They are 0 here because reasons() sets nothing
        // but the code and the detail.
        QTest::newRow("streams given up") << Code::ProbeGaveUp << QString() << "probe-timeout"
                                          << "Error: the look at the video's streams was given up after 0 s";
        QTest::newRow("outside the base") << Code::OutsideBase << QString() << "outside-base"
                                          << "Error: the file lies outside the base folder";
        // One status, four reasons.
        QTest::newRow("nothing written") << Code::CannotConvert << QString() << "cannot-convert" << cannot;
        QTest::newRow("too small") << Code::TooSmall << QString() << "too-small" << cannot;
        QTest::newRow("not placed") << Code::NotPlaced << QString() << "cannot-write" << cannot;
        QTest::newRow("the video itself") << Code::OutputIsSource << QString() << "output-is-source" << cannot;
        // The watch's own errors.
        QTest::newRow("no encoder") << Code::EncoderMissing << "Cannot start FFMPEG"
                                    << "encoder-missing"
                                    << "Error: Cannot start FFMPEG";
        // Two details, one reason: whether the duration was unknown or empty shows in the message
        // alone.
        QTest::newRow("duration unknown") << Code::NoDuration << "DURATION_UNKNOWN"
                                          << "no-duration"
                                          << "Error: DURATION_UNKNOWN";
        QTest::newRow("no duration") << Code::NoDuration << "DURATION_EMPTY"
                                     << "no-duration"
                                     << "Error: DURATION_EMPTY";
        // The known errors, as the log's patterns give them.
        QTest::newRow("no such file") << Code::KnownError << "No such file or directory"
                                      << "cannot-read"
                                      << "Error: No such file or directory";
        QTest::newRow("invalid data") << Code::KnownError << "Invalid data found when processing input"
                                      << "invalid-data"
                                      << "Error: Invalid data found when processing input";
        // The stream's number belongs to the detail and varies, so the reason cannot depend on the
        // entire text being the same.
        QTest::newRow("no audio stream") << Code::KnownError << "Stream map '0:1' matches no streams"
                                         << "no-audio"
                                         << "Error: Stream map '0:1' matches no streams";
        QTest::newRow("no matching stream") << Code::KnownError << "Could not find input stream matching output stream"
                                            << "no-audio"
                                            << "Error: Could not find input stream matching output stream";
        QTest::newRow("unknown encoder") << Code::KnownError << "Unknown encoder"
                                         << "unknown-encoder"
                                         << "Error: Unknown encoder";
        // A header that cannot be written counts as a failure to write, with the same reason as a
        // folder that refuses files.
        QTest::newRow("header") << Code::KnownError << "Could not write header for output file"
                                << "cannot-write"
                                << "Error: Could not write header for output file";
        QTest::newRow("codec parameters") << Code::KnownError << "Could not find codec parameters"
                                          << "unreadable-stream"
                                          << "Error: Could not find codec parameters";
        // The encoder's last words: a video without sound as newer encoders
        // tell it, and anything else.
        QTest::newRow("an output without streams")
            << Code::EncoderFailed << "[out#0/mp3 @ 0x55ab] Output file does not contain any stream"
            << "no-audio"
            << "Error: [out#0/mp3 @ 0x55ab] Output file does not contain any stream";
        // Words that match nothing known end in the general reason, while the message still passes
        // them on.
        QTest::newRow("the encoder's last words") << Code::EncoderFailed << "moov atom not found"
                                                  << "encoder-failed"
                                                  << "Error: moov atom not found";
        // Words that only name a known error are no known error.
        QTest::newRow("more than a known error") << Code::EncoderFailed << "Unknown encoder 'x' and more"
                                                 << "encoder-failed"
                                                 << "Error: Unknown encoder 'x' and more";
    }
    void reasons()
    {
        QFETCH(JobOutcome::Code, code);
        QFETCH(QString, detail);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        // Everything except the code and the detail keeps its initial value.
        JobOutcome outcome;
        outcome.code = code;
        outcome.detail = detail;
        QCOMPARE(ReasonOf(outcome), reason);
        QCOMPARE(OutcomeText(outcome), message);
        // The reason does not follow the interface language; the message does.
        SetActiveLanguageFile(QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/Deutsch.ini"));
        // The same outcome gives the same code in German, so scripts that read the report do not
        // depend on the user's language.
        QCOMPARE(ReasonOf(outcome), reason);
        // Each row has to read differently in German, so a status added to the table also needs
        // its translation in Deutsch.ini, if only of the "Error: " before a detail.
        QVERIFY(OutcomeText(outcome) != message);
    }

    // Every error the encoder's log is searched for has a reason of its own.
    void everyKnownErrorHasItsReason()
    {
        // Goes through the list the log is searched with, so a pattern added there without a
        // reason fails here at once.
        for (const QString &pattern : EncoderErrorPatterns()) {
            JobOutcome outcome;
            outcome.code = JobOutcome::Code::KnownError;
            // The pattern goes through the same normalizing as a known error's detail; raw, it
            // might not be the text ReasonOf compares.
            outcome.detail = NormalizeEncoderError(pattern);
            // "encoder-failed" is what unmatched text ends in, so getting it means that the
            // pattern was forgotten. Two patterns may share a reason, as the two about missing
            // streams do; this test does not forbid it.
            QVERIFY2(ReasonOf(outcome) != QLatin1String("encoder-failed"), qPrintable(pattern));
        }
    }

    void reportLine_data()
    {
        QTest::addColumn<ReportEntry>("entry");
        QTest::addColumn<QByteArray>("json");
        // Written with a length and a time, but no log.
        ReportEntry converted;
        converted.source = QStringLiteral("/v/talk.mp4");
        converted.outputs = {QStringLiteral("/a/talk.mp3")};
        converted.status = QStringLiteral("converted");
        converted.message = QStringLiteral("Completed!");
        converted.secondsOfSound = 62;
        // Rounded to three decimals in the line: 1.23456 becomes 1.235.
        converted.secondsTaken = 1.23456;
        QTest::newRow("converted") << converted
                                   << QByteArray(R"({"source":"/v/talk.mp4","outputs":["/a/talk.mp3"],)"
                                                 R"("status":"converted","reason":"","message":"Completed!",)"
                                                 R"("seconds_of_sound":62,"seconds_taken":1.235,"log":null})");
        // The other half of the cases: no outputs, no length of sound and a log. The unknown
        // length is written as null, not as 0, and the outputs stay an empty list.
        ReportEntry failed;
        // The name holds a byte that is no UTF-8 and a line break. The source then shows U+FFFD in
        // place of the byte, and source_bytes carries the real bytes in Base64, so the file can
        // still be found.
        failed.source = Platform::DecodeFileName(QByteArray("/v/caf\xe9\n.mp4"));
        failed.status = QStringLiteral("failed");
        failed.reason = QStringLiteral("unknown-encoder");
        failed.message = QStringLiteral("Error: Unknown encoder");
        failed.log = QStringLiteral("/run/user/1/failed_log.txt");
        QTest::newRow("failed, a name of no text")
            << failed
            << QByteArray(R"({"source":"/v/caf\ufffd\n.mp4","source_bytes":"L3YvY2Fm6QoubXA0","outputs":[],)"
                          R"("status":"failed","reason":"unknown-encoder","message":"Error: Unknown encoder",)"
                          R"("seconds_of_sound":null,"seconds_taken":0,"log":"/run/user/1/failed_log.txt"})");
    }
    void reportLine()
    {
        QFETCH(ReportEntry, entry);
        QFETCH(QByteArray, json);
        const QByteArray line = ReportLine(entry);
        // Each line must close itself, as linesOf() and a report that is added to line by line
        // rely on it.
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1); // one line, whatever the name holds
        // Compared as parsed objects, so the order of the fields and the spelling of escapes are
        // free, but a field missing or too many is an error.
        QCOMPARE(QJsonDocument::fromJson(line).object(), QJsonDocument::fromJson(json).object());
    }

    // Besides the other fields, where the outputs go: the folder (null
    // beside the video), the folders kept under it without their last '/',
    // and the name's suffix, each with its bytes where they are no text.
    void placeFields_data()
    {
        QTest::addColumn<ReportEntry>("entry");
        QTest::addColumn<QByteArray>("fields"); // the fields the place adds
        // The same failed entry is placed in different ways below, so the rows differ in their
        // place alone.
        const ReportEntry failed = entryOf(QStringLiteral("/v/Trip/day1.mp4"), "failed", "invalid-data");
        // The raw string needs the delimiter x because the suffix ends in a bracket followed by a
        // quote, which would close a plain one. "Videos/Trip/" is written without its last slash.
        QTest::newRow("a kept folder and a number")
            << placed(failed, QStringLiteral("/srv/audio"), QStringLiteral("Videos/Trip/"), QStringLiteral(" (2)"))
            << QByteArray(R"x("output_folder":"/srv/audio","kept_folder":"Videos/Trip","name_suffix":" (2)")x");
        // Beside the video the folder is null, but the two other fields are still written, as
        // empty strings. The presence of the fields is what shows that the place is known.
        QTest::newRow("beside the video")
            << placed(failed, std::nullopt) << QByteArray(R"("output_folder":null,"kept_folder":"","name_suffix":"")");
        // The bytes are added field by field: both folders get theirs, while the empty suffix is
        // proper text and gets none.
        QTest::newRow("folders of no text")
            << placed(failed, bytes("/srv/\xe9t\xe9"), bytes("Caf\xe9/"))
            << QByteArray(R"("output_folder":"/srv/\ufffdt\ufffd","output_folder_bytes":"L3Nydi/pdOk=",)"
                          R"("kept_folder":"Caf\ufffd","kept_folder_bytes":"Q2Fm6Q==","name_suffix":"")");
    }
    void placeFields()
    {
        QFETCH(ReportEntry, entry);
        QFETCH(QByteArray, fields);
        // The line of the same entry without its place is the base to compare with. Adding the
        // row's fields to it shows both that the place writes them and that it leaves the other
        // fields as they were.
        ReportEntry bare = entry;
        bare.place.reset();
        QJsonObject expected = QJsonDocument::fromJson(ReportLine(bare)).object();
        const QJsonObject added = QJsonDocument::fromJson("{" + fields + "}").object();
        // A slip in a row's JSON would parse to an empty object; caught here, it is not mistaken
        // for a fault of the line.
        QVERIFY(!added.isEmpty());
        for (auto it = added.begin(); it != added.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(QJsonDocument::fromJson(ReportLine(entry)).object(), expected);
    }

    // A report read back gives each source's last line, in the order of
    // their first lines, with the paths' bytes and the place as written.
    void readBack()
    {
        const QString latin = bytes("/v/Caf\xe9.mp4");
        ReportEntry converted = placed(entryOf(QStringLiteral("/v/a.mp4"), "converted"), QStringLiteral("/out"));
        converted.outputs = {QStringLiteral("/out/a.mp3")};
        const QList<ReportEntry> entries{
            placed(entryOf(latin, "failed", "invalid-data"), bytes("/out/\xe9"), bytes("K\xe9pt/"),
                   QStringLiteral(" (2)")),
            placed(entryOf(QStringLiteral("/v/b.mp4"), "stopped", "stopped"), std::nullopt),
            converted,
            placed(entryOf(QStringLiteral("/v/b.mp4"), "failed", "too-small"), QStringLiteral("/out")),
        };
        // The blank lines at the end are passed over and do not count as lines of a wrong form.
        const ReadReport report = ReportOfContent(linesOf(entries) + "\n\n");
        QCOMPARE(report.result, ReadReport::Result::Read);
        QCOMPARE(report.files.size(), 3);
        // Equal to the name that went in, so the reader took the bytes and not the text with
        // U+FFFD in it.
        QCOMPARE(report.files.at(0).entry.source, latin);
        // Lines are counted from one, which suits a message to the user.
        QCOMPARE(report.files.at(0).line, 1);
        // Checked first, because the next three comparisons look inside the optional.
        QVERIFY(report.files.at(0).entry.place);
        QCOMPARE(report.files.at(0).entry.place->outputFolder, std::optional<QString>(bytes("/out/\xe9")));
        QCOMPARE(report.files.at(0).entry.place->keptFolder, bytes("K\xe9pt/"));
        QCOMPARE(report.files.at(0).entry.place->nameSuffix, QStringLiteral(" (2)"));
        // The later line of b.mp4 in the place of its first.
        QCOMPARE(report.files.at(1).entry.source, QStringLiteral("/v/b.mp4"));
        QCOMPARE(report.files.at(1).entry.status, QStringLiteral("failed"));
        QCOMPARE(report.files.at(1).entry.reason, QStringLiteral("too-small"));
        QCOMPARE(report.files.at(1).line, 4);
        QCOMPARE(report.files.at(1).entry.place->outputFolder, std::optional<QString>(QStringLiteral("/out")));
        QCOMPARE(report.files.at(2).entry.outputs, QStringList{QStringLiteral("/out/a.mp3")});
    }

    // Rows that are read stand among those that are not, to mark the border between the two. The
    // bad line is counted from one and is 0 where the report was read.
    void notAReport_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ReadReport::Result>("result");
        QTest::addColumn<int>("badLine");
        // One sound line, put before or after a bad one to show that the number given is that of
        // the bad line.
        const QByteArray good = ReportLine(placed(entryOf(QStringLiteral("/v/a.mp4"), "failed"), QStringLiteral("/o")));
        // An empty report is a valid one with no files in it, as a run that reached no file would
        // leave.
        QTest::newRow("empty") << QByteArray() << ReadReport::Result::Read << 0;
        QTest::newRow("a last line without its line break") << good.trimmed() << ReadReport::Result::Read << 0;
        // This line is closed by its line break, so it cannot pass for a write that was cut short.
        QTest::newRow("text") << QByteArray("hello\n") << ReadReport::Result::NotAReport << 1;
        // Valid JSON is not enough; each line has to be an object.
        QTest::newRow("a list") << good + "[1, 2]\n" << ReadReport::Result::NotAReport << 2;
        QTest::newRow("no source") << good
                + R"({"status":"failed"})"
                  "\n" << ReadReport::Result::NotAReport
                                   << 2;
        QTest::newRow("no status") << good
                + R"({"source":"/v/b.mp4"})"
                  "\n" << ReadReport::Result::NotAReport
                                   << 2;
        // An unknown status is refused rather than ignored. The sound line after it does not save
        // the report.
        QTest::newRow("another status") << QByteArray(R"({"source":"/v/b.mp4","status":"done"})") + "\n" + good
                                        << ReadReport::Result::NotAReport << 1;
        // A write cut short is passed over where it ends the report, not where
        // other lines follow it.
        QTest::newRow("a last line cut off") << good + good.left(20) << ReadReport::Result::Read << 0;
        // The same 20 bytes that are passed over at the end are an error here: with a line break
        // and another line after them, they are no interrupted write.
        QTest::newRow("a line cut off before others")
            << good.left(20) + "\n" + good << ReadReport::Result::NotAReport << 1;
        // Paths that the program never writes, and that would lead outputs
        // out of the place the run used.
        const auto placedAt = [](const char *source, const std::optional<QString> &folder, const QString &kept,
                                 const QString &suffix) {
            // ReportLine writes what it is given without objecting, so these rows test the checks
            // of the reader.
            return ReportLine(placed(entryOf(QLatin1String(source), "failed"), folder, kept, suffix));
        };
        const QString out = QStringLiteral("/o");
        const auto bad = ReadReport::Result::NotAReport;
        // Only a whole part that is "." or ".." is refused. Names such as "..a", "b." and ".c" are
        // ordinary, and so are dots at the end of a suffix; a plain search for ".." would wrongly
        // refuse them.
        QTest::newRow("dots inside names")
            << placedAt("/v/a.mp4", out, QStringLiteral("..a/b./.c/"), QStringLiteral(" (2).."))
            << ReadReport::Result::Read << 0;
        QTest::newRow("a relative source") << good + placedAt("v/a.mp4", out, QString(), QString()) << bad << 2;
        QTest::newRow("a relative output folder")
            << good + placedAt("/v/b.mp4", QStringLiteral("o"), QString(), QString()) << bad << 2;
        // An empty string is not nullopt: the folder is written as "" and refused, whereas null
        // would mean beside the video.
        QTest::newRow("an empty output folder") << placedAt("/v/b.mp4", QString(), QString(), QString()) << bad << 1;
        QTest::newRow("an absolute kept folder")
            << good + placedAt("/v/b.mp4", out, QStringLiteral("/etc"), QString()) << bad << 2;
        // The parts are looked at one by one, so a harmless first folder does not hide the ones
        // that climb after it.
        QTest::newRow("a kept folder that climbs")
            << good + placedAt("/v/b.mp4", out, QStringLiteral("Videos/../../.."), QString()) << bad << 2;
        // The kept folder is checked beside the video as well, where there is no output folder to
        // leave.
        QTest::newRow("a kept folder that is '..'")
            << good + placedAt("/v/b.mp4", std::nullopt, QStringLiteral(".."), QString()) << bad << 2;
        QTest::newRow("a kept folder with a '.' part")
            << good + placedAt("/v/b.mp4", out, QStringLiteral("Videos/./Trip"), QString()) << bad << 2;
        // Written by hand because ReportLine would make text and bytes agree. The text "x" is fine
        // by itself, so the check has to be made on the name that comes out of the bytes.
        QTest::newRow("a kept folder's bytes that climb") << good
                + R"({"source":"/v/b.mp4","status":"failed","output_folder":"/o","kept_folder":"x",)"
                  R"("kept_folder_bytes":"Li4veA==","name_suffix":""})"
                  "\n" << bad << 2;
        // The suffix becomes part of a file name, so a slash in it would turn the name into a
        // path.
        QTest::newRow("a suffix with a slash")
            << good + placedAt("/v/b.mp4", out, QString(), QStringLiteral("/../../x")) << bad << 2;
        // Control characters are refused in a suffix, a line break here and an escape character in
        // the next row.
        QTest::newRow("a suffix with a line break")
            << good + placedAt("/v/b.mp4", out, QString(), QStringLiteral(" (2)\n")) << bad << 2;
        QTest::newRow("a suffix with an escape")
            << good + placedAt("/v/b.mp4", out, QString(), QStringLiteral("\x1b[2J")) << bad << 2;
    }
    void notAReport()
    {
        QFETCH(QByteArray, content);
        QFETCH(ReadReport::Result, result);
        QFETCH(int, badLine);
        const ReadReport report = ReportOfContent(content);
        QCOMPARE(report.result, result);
        QCOMPARE(report.badLine, badLine);
        // A row that is read has one source, except the empty report. A refused report gives no
        // files at all, not even those of the sound lines before the bad one, so a retry cannot
        // start on half of it.
        QCOMPARE(report.files.size(), result == ReadReport::Result::Read && !content.isEmpty() ? 1 : 0);
    }

    // A report whose last write was cut short, wherever in its line (as on a
    // full disk): the files of the lines before it are converted again.
    void lastLineCutShort_data()
    {
        // Each value must occur in the last line that lastLineCutShort() writes. The cut comes
        // right behind its first occurrence, so the value itself is still in the file.
        QTest::addColumn<QByteArray>("cutAfter"); // the last line ends after the first of these
        QTest::newRow("its first byte") << QByteArray("{");
        QTest::newRow("in a name") << QByteArray("\"sou");
        // A single backslash: the line break in the name is written as an escape, and the cut
        // leaves that escape without its second character.
        QTest::newRow("in an escape") << QByteArray("\\");
        // The first two of the three UTF-8 bytes of U+FFFD, so the file ends in the middle of a
        // character.
        QTest::newRow("inside a character") << QByteArray("\xef\xbf");
        QTest::newRow("all but its end") << QByteArray("\"failed\"");
    }
    void lastLineCutShort()
    {
        QFETCH(QByteArray, cutAfter);
        ReportEntry converted = placed(entryOf(QStringLiteral("/v/done.mp4"), "converted"), QStringLiteral("/o"));
        converted.outputs = {QStringLiteral("/o/done.mp3")};
        // This name is chosen for the cuts: its stray bytes put U+FFFD into the line, and its line
        // break puts in an escape.
        const QByteArray last =
            ReportLine(placed(entryOf(bytes("/v/\xe9t\xe9\n.mp4"), "failed", "invalid-data"), QStringLiteral("/o")));
        // Without a match, indexOf would give -1 and the cut would land at an arbitrary place; a
        // change in how lines are written is noticed here.
        QVERIFY(last.contains(cutAfter));
        // All rows use the same file name, so Truncate is needed to clear away the longer remains
        // of an earlier row.
        QFile file(m_folder.filePath(QStringLiteral("cut.jsonl")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Three whole lines, then the start of the fourth with no line break. The length is the
        // position plus the size of the value: for "{" that is 0 + 1, a single byte.
        file.write(
            linesOf({placed(entryOf(QStringLiteral("/v/a.mp4"), "failed", "invalid-data"), QStringLiteral("/o")),
                     converted, placed(entryOf(QStringLiteral("/v/b.mp4"), "stopped", "not-reached"), std::nullopt)})
            + last.left(last.indexOf(cutAfter) + cutAfter.size()));
        // Closed before reading, so that the buffered bytes are on the disk when ReportOfFile
        // opens the file by name.
        file.close();
        const ReadReport report = ReportOfFile(file.fileName());
        QCOMPARE(report.result, ReadReport::Result::Read);
        int line = 0;
        const std::optional<BatchFiles> files = FilesOfReport(report, &line);
        QVERIFY(files);
        // The failed and the stopped file come back in the report's order. The source of the cut
        // line is missing, since nothing can be relied on in it.
        QCOMPARE(files->paths, (QStringList{QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4")}));
        // The finished file is not converted again, but it is still known with its outputs.
        QCOMPARE(files->converted.size(), 1);
    }

    void unreadableReport_data()
    {
        // Takes the temporary folder's path at run time, so the missing file is missing on any
        // machine.
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << m_folder.path() + QStringLiteral("/none.jsonl");
        // A folder exists but cannot be read as a file; it has to end the same way as a missing
        // one.
        QTest::newRow("a folder") << m_folder.path();
    }
    void unreadableReport()
    {
        QFETCH(QString, path);
        // Kept apart from NotAReport, so the user learns whether the file could not be opened or
        // has the wrong content.
        QCOMPARE(ReportOfFile(path).result, ReadReport::Result::Unreadable);
    }

    // The files to convert again: those whose last line failed or was
    // stopped, placed as the line says; one outside the base fails again;
    // those converted are kept with their outputs, those skipped left out.
    void filesOfReport()
    {
        ReportEntry converted = placed(entryOf(QStringLiteral("/v/done.mp4"), "converted"), QStringLiteral("/o"));
        converted.outputs = {QStringLiteral("/o/done.mp3")};
        // One entry for each fate a file can have in a retry. The entry outside the base has no
        // place, and again.mp4 fails first and is converted later.
        const QList<ReportEntry> entries{
            placed(entryOf(QStringLiteral("/v/a.mp4"), "failed", "invalid-data"), QStringLiteral("/o"),
                   QStringLiteral("Videos/"), QStringLiteral(" (2)")),
            converted,
            placed(entryOf(QStringLiteral("/v/b.mp4"), "stopped", "stopped"), std::nullopt),
            placed(entryOf(QStringLiteral("/v/skip.mp4"), "skipped", "already-converted"), QStringLiteral("/o")),
            entryOf(QStringLiteral("/elsewhere/c.mp4"), "failed", "outside-base"),
            placed(entryOf(QStringLiteral("/v/again.mp4"), "failed", "invalid-data"), QStringLiteral("/o")),
            placed(entryOf(QStringLiteral("/v/again.mp4"), "converted"), QStringLiteral("/o")),
        };
        // Goes through real lines of JSON instead of handing over entries, so writing and reading
        // are tested on the way.
        int line = 0;
        const std::optional<BatchFiles> files = FilesOfReport(ReportOfContent(linesOf(entries)), &line);
        QVERIFY(files);
        // Two of the six sources. The later success of again.mp4 overrides its failure, so it is
        // not converted twice.
        QCOMPARE(files->paths, (QStringList{QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4")}));
        // Subfolders, suffixes and places run parallel to the paths: the same index means the same
        // file. The folder has its final slash again, which the report leaves out, so it can be
        // put before a name directly.
        QCOMPARE(files->subfolders, (QStringList{QStringLiteral("Videos/"), QString()}));
        QCOMPARE(files->nameSuffixes, (QStringList{QStringLiteral(" (2)"), QString()}));
        QCOMPARE(files->places.size(), 2);
        // Each file brings its own place, so one retry can write some outputs to a folder and
        // others beside their video.
        QVERIFY(!files->places.at(0)->besideSource);
        QCOMPARE(files->places.at(0)->outputFolder, QStringLiteral("/o"));
        QVERIFY(files->places.at(1)->besideSource);
        // Its missing place is no obstacle here: a file outside the base is not converted but
        // reported as failed once more.
        QCOMPARE(files->outsideBase, QStringList{QStringLiteral("/elsewhere/c.mp4")});
        // done.mp4 and again.mp4. The skipped file turns up in none of the lists.
        QCOMPARE(files->converted.size(), 2);
        QCOMPARE(files->converted.at(0).path, QStringLiteral("/v/done.mp4"));
        QCOMPARE(files->converted.at(0).outputs, QStringList{QStringLiteral("/o/done.mp3")});

        // A line of a report written before the places were: it cannot be put anywhere.
        const QByteArray older = linesOf({converted, entryOf(QStringLiteral("/v/old.mp4"), "failed", "invalid-data")});
        // One failed file without a place is enough to give no result at all, although the line
        // before it is fine; a guess could put its output in the wrong folder.
        QVERIFY(!FilesOfReport(ReportOfContent(older), &line));
        // The number comes back through the pointer, so the user can be told which line stopped
        // the retry.
        QCOMPARE(line, 2);
    }
};

// Runs with a core application and no window system, so it also works on a machine without a
// display.
QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
