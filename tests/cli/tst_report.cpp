// The report of --report: each file's line, and the reason code of every
// way a file can end.

#include "cli/report.h"
#include "conversion/batch/statustext.h"
#include "conversion/encoder/encodercommand.h"
#include "language/language.h"
#include "system/filenames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// A table cell is stored without its static type and read back by QFETCH, so a type used as a
// column has to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(ReportEntry)
Q_DECLARE_METATYPE(JobOutcome::Code)

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and each data row. reasons() leaves German active, and a
    // failed comparison returns from it early, so the reset belongs here; otherwise the next row
    // would compare its English message with a German one.
    void cleanup() { SetActiveLanguageFile(QString()); }

    // Each outcome has its reason, and the status it shows is the one it
    // showed before outcomes told their reasons apart.
    void reasons_data()
    {
        // The first two columns are the input, the last two the expected results. Cells must
        // follow this order and these types; a plain string literal is stored as a QString, so it
        // may fill a QString column.
        QTest::addColumn<JobOutcome::Code>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        using Code = JobOutcome::Code;
        // Four codes share this text, so a reader of the message alone cannot tell them apart;
        // only the reason does.
        const QString cannot = QStringLiteral("Error: Cannot convert this file");
        // Success has an empty reason, while a skipped or stopped file does carry one.
        QTest::newRow("converted") << Code::Completed << QString() << QString() << "Completed!";
        QTest::newRow("skipped") << Code::Skipped << QString() << "already-converted"
                                 << "Skipped: already converted";
        QTest::newRow("stopped") << Code::Stopped << QString() << "stopped"
                                 << "Stopped";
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
        // The seconds in the text are not part of this table: reasons() fills in the code and the
        // detail only, so the message shows 0 s.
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
        // The reason comes from the code, and the detail goes into the message unchanged after
        // "Error: ". This row and the next differ in detail but share one reason.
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
        // With KnownError the code alone does not settle the reason: the rows of this group have
        // the same code and get their reasons from the detail's words.
        QTest::newRow("invalid data") << Code::KnownError << "Invalid data found when processing input"
                                      << "invalid-data"
                                      << "Error: Invalid data found when processing input";
        // The detail names a concrete stream, 0:1, so the reason has to be found without comparing
        // against one fixed sentence.
        QTest::newRow("no audio stream") << Code::KnownError << "Stream map '0:1' matches no streams"
                                         << "no-audio"
                                         << "Error: Stream map '0:1' matches no streams";
        QTest::newRow("no matching stream") << Code::KnownError << "Could not find input stream matching output stream"
                                            << "no-audio"
                                            << "Error: Could not find input stream matching output stream";
        QTest::newRow("unknown encoder") << Code::KnownError << "Unknown encoder"
                                         << "unknown-encoder"
                                         << "Error: Unknown encoder";
        // Gives the same reason as a folder that cannot be written to, so one reason can stem from
        // several codes.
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
        // The fallback: words that match nothing special keep the general reason, and the message
        // still shows them in full.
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
        // Only the code and the detail are set; whatever else the outcome holds keeps its default.
        JobOutcome outcome;
        outcome.code = code;
        outcome.detail = detail;
        QCOMPARE(ReasonOf(outcome), reason);
        QCOMPARE(OutcomeText(outcome), message);
        // The reason does not follow the interface language; the message does.
        SetActiveLanguageFile(QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/Deutsch.ini"));
        // Both functions get the same outcome again, so the language is the only thing that has
        // changed since the first comparisons.
        QCOMPARE(ReasonOf(outcome), reason);
        // Each row must read differently in German, even where the detail is the encoder's own
        // English; a translated "Error" in front is enough for that. A language file that did not
        // load would fail here too.
        QVERIFY(OutcomeText(outcome) != message);
    }

    // Every error the encoder's log is searched for has a reason of its own.
    void everyKnownErrorHasItsReason()
    {
        // Walks the program's own list instead of a copy, so a pattern added there without a
        // reason fails this test.
        for (const QString &pattern : EncoderErrorPatterns()) {
            JobOutcome outcome;
            outcome.code = JobOutcome::Code::KnownError;
            // The pattern is normalized first because ReasonOf() is to be tested with the
            // normalized form as the detail, not with the raw search pattern.
            outcome.detail = NormalizeEncoderError(pattern);
            // "encoder-failed" is what unrecognized words get, so seeing it here means the pattern
            // was not recognized. The pattern is printed, as the loop has no row name to show
            // which one failed.
            QVERIFY2(ReasonOf(outcome) != QLatin1String("encoder-failed"), qPrintable(pattern));
        }
    }

    // One row has every field filled except the reason and the log; the other leaves the outputs
    // and both times at their defaults and has a name that is not valid text.
    void reportLine_data()
    {
        QTest::addColumn<ReportEntry>("entry");
        QTest::addColumn<QByteArray>("json");
        ReportEntry converted;
        converted.source = QStringLiteral("/v/talk.mp4");
        converted.outputs = {QStringLiteral("/a/talk.mp3")};
        converted.status = QStringLiteral("converted");
        converted.message = QStringLiteral("Completed!");
        converted.secondsOfSound = 62;
        // Has more decimals than the report keeps: 1.23456 is expected as 1.235, rounded to three
        // places.
        converted.secondsTaken = 1.23456;
        // The expected JSON has all its keys even where there is nothing to tell: the reason is an
        // empty string and the missing log is null.
        QTest::newRow("converted") << converted
                                   << QByteArray(R"({"source":"/v/talk.mp4","outputs":["/a/talk.mp3"],)"
                                                 R"("status":"converted","reason":"","message":"Completed!",)"
                                                 R"("seconds_of_sound":62,"seconds_taken":1.235,"log":null})");
        // Sets neither outputs nor times. The expected line shows them as an empty list, null for
        // the seconds of sound and 0 for the seconds taken.
        ReportEntry failed;
        // The lone byte 0xe9 is not valid UTF-8, and the line break would split the report's line
        // if written as it is. JSON cannot hold such a byte, so "source" shows U+FFFD in its place
        // and the row expects an extra "source_bytes" key, which the first row lacks.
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
        // The line brings its own line break, so lines can be written one after another without
        // adding a separator.
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1); // one line, whatever the name holds
        // Compares parsed objects, so the order of keys and the way characters are escaped do not
        // matter. A line that is not valid JSON parses to an empty object and fails.
        QCOMPARE(QJsonDocument::fromJson(line).object(), QJsonDocument::fromJson(json).object());
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
