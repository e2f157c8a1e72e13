// The report of --report: each file's line, and the reason code of every
// status a file can end with.

#include "cli/report.h"
#include "language/language.h"
#include "system/filenames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

Q_DECLARE_METATYPE(ReportEntry)

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetActiveLanguageFile(QString()); }

    void reasonOfStatus_data()
    {
        QTest::addColumn<QString>("language"); // a shipped file, or "" for English
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        const QString english;
        QTest::newRow("skipped") << english << "Skipped: already converted"
                                 << "already-converted";
        QTest::newRow("stopped") << english << "Stopped"
                                 << "stopped";
        QTest::newRow("missing") << english << "Error: cannot find the file"
                                 << "cannot-read";
        QTest::newRow("unreadable folder") << english << "Error: cannot read the folder"
                                           << "cannot-read";
        QTest::newRow("video's folder") << english << "Error: cannot write to the video's folder"
                                        << "cannot-write";
        QTest::newRow("output folder") << english << "Error: cannot write to the output folder"
                                       << "cannot-write";
        QTest::newRow("a folder in the way") << english << "Error: a folder has the output's name"
                                             << "output-is-folder";
        QTest::newRow("streams given up") << english << "Error: the look at the video's streams was given up after 30 s"
                                          << "probe-timeout";
        QTest::newRow("outside the base") << english << "Error: the file lies outside the base folder"
                                          << "outside-base";
        QTest::newRow("cannot convert") << english << "Error: Cannot convert this file"
                                        << "cannot-convert";
        QTest::newRow("no such file") << english << "Error: No such file or directory"
                                      << "cannot-read";
        QTest::newRow("invalid data") << english << "Error: Invalid data found when processing input"
                                      << "invalid-data";
        QTest::newRow("no audio stream") << english << "Error: Stream map '0:1' matches no streams"
                                         << "no-audio";
        QTest::newRow("no matching stream") << english << "Error: Could not find input stream matching output stream"
                                            << "no-audio";
        QTest::newRow("unknown encoder") << english << "Error: Unknown encoder"
                                         << "unknown-encoder";
        QTest::newRow("header") << english << "Error: Could not write header for output file"
                                << "cannot-write";
        QTest::newRow("codec parameters") << english << "Error: Could not find codec parameters"
                                          << "unreadable-stream";
        QTest::newRow("the encoder's last words") << english << "Error: moov atom not found"
                                                  << "encoder-failed";
        // A known error's name that the encoder's last words only begin with.
        QTest::newRow("more than a known error") << english << "Error: Unknown encoder 'x' and more"
                                                 << "encoder-failed";
        // In another language: @key@ stands for the key's text there.
        QTest::newRow("German, missing") << "Deutsch"
                                         << "@sError3@"
                                         << "cannot-read";
        QTest::newRow("German, unknown encoder") << "Deutsch"
                                                 << "@sError5@ Unknown encoder"
                                                 << "unknown-encoder";
        QTest::newRow("German, the encoder's last words") << "Deutsch"
                                                          << "@sError5@ moov atom not found"
                                                          << "encoder-failed";
    }
    void reasonOfStatus()
    {
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        SetActiveLanguageFile(language.isEmpty() ? QString()
                                                 : QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/Langs/") + language
                                      + QStringLiteral(".ini"));
        if (status.startsWith(QLatin1Char('@'))) {
            const QString key = status.section(QLatin1Char('@'), 1, 1);
            const QString text = LanguageText(key, QString());
            QVERIFY(!text.isEmpty());
            const QString after = status.section(QLatin1Char('@'), 2);
            status = text + after;
        }
        QCOMPARE(ReasonOfStatus(status), reason);
    }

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
        converted.secondsTaken = 1.23456;
        QTest::newRow("converted") << converted
                                   << QByteArray(R"({"source":"/v/talk.mp4","outputs":["/a/talk.mp3"],)"
                                                 R"("status":"converted","reason":"","message":"Completed!",)"
                                                 R"("seconds_of_sound":62,"seconds_taken":1.235,"log":null})");
        ReportEntry failed;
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
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1); // one line, whatever the name holds
        QCOMPARE(QJsonDocument::fromJson(line).object(), QJsonDocument::fromJson(json).object());
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
