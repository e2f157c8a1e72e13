// What the batch without a window writes: a live line rewritten in place on a
// terminal, the lines of the ended files above it, and nothing but those
// lines, without control characters, anywhere else.

#include "cli/consolereport.h"
#include "system/filenames.h"
#include "testsupport.h"

namespace {
// Feeds the report a short batch; events: "live:TEXT", "ok:PATH",
// "fail:PATH", "summary".
QByteArray written(bool terminal, bool quiet, const QStringList &events)
{
    QByteArray out;
    ConsoleReport report(terminal, quiet, [&out](const QByteArray &bytes) { out += bytes; });
    for (const QString &event : events) {
        const QString what = event.section(QLatin1Char(':'), 0, 0);
        const QString text = event.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("live"))
            report.setLiveLine(text);
        else if (what == QLatin1String("ok"))
            report.fileEnded(text, QStringLiteral("Completed!"), false, QString());
        else if (what == QLatin1String("fail"))
            report.fileEnded(text, QStringLiteral("Error: Invalid data"), true, QStringLiteral("/run/log1.txt"));
        else if (what == QLatin1String("summary"))
            report.summary(1, 1, 0);
    }
    return out;
}
} // namespace

class TestConsoleReport : public QObject
{
    Q_OBJECT

private slots:
    void report_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray lines = "/v/a.mkv: Completed!\n"
                                 "/v/b.mkv: Error: Invalid data\n"
                                 "  encoder log: /run/log1.txt\n"
                                 "1 converted, 1 failed, 0 skipped\n";
        QTest::newRow("pipe: the lines only") << false << false << lines;
        // A shorter text covers the rest of the longer one with blanks; a
        // line goes above the live line, which is drawn again; the summary
        // takes it away.
        QTest::newRow("terminal: the live line in place")
            << true << false
            << QByteArray("\rFile 1 of 2 · 10%"
                          "\rFile 1 of 2 · 9% "
                          "\r                 \r/v/a.mkv: Completed!\n"
                          "\rFile 1 of 2 · 9%"
                          "\rFile 2 of 2 · 50%"
                          "\r                 \r/v/b.mkv: Error: Invalid data\n  encoder log: /run/log1.txt\n"
                          "\rFile 2 of 2 · 50%"
                          "\r                 \r1 converted, 1 failed, 0 skipped\n");
        const QByteArray failure = "/v/b.mkv: Error: Invalid data\n  encoder log: /run/log1.txt\n";
        QTest::newRow("quiet: failures only") << false << true << failure;
        QTest::newRow("quiet on a terminal: no live line") << true << true << failure;
    }
    void report()
    {
        QFETCH(bool, terminal);
        QFETCH(bool, quiet);
        QFETCH(QByteArray, expected);
        const QByteArray out = written(
            terminal, quiet,
            {QStringLiteral("live:File 1 of 2 · 10%"), QStringLiteral("live:File 1 of 2 · 9%"),
             QStringLiteral("live:File 1 of 2 · 9%"), QStringLiteral("ok:/v/a.mkv"),
             QStringLiteral("live:File 2 of 2 · 50%"), QStringLiteral("fail:/v/b.mkv"), QStringLiteral("summary")});
        QCOMPARE(out, expected);
    }

    // A name, the encoder's words in a status, a message: what would move
    // the cursor, retitle or clear the terminal is written out instead, on
    // a terminal and in a pipe alike.
    void escaped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a name that retitles and clears")
            << QStringLiteral("/v/x\x1b]0;PWNED\x07\x1b[2Jy.mp4") << QStringLiteral("Completed!")
            << QByteArray("/v/x\\x1b]0;PWNED\\x07\\x1b[2Jy.mp4: Completed!\n");
        QTest::newRow("a name of Latin-1 bytes")
            << Platform::DecodeFileName("/v/Caf\xe9.mp4") << QStringLiteral("Completed!")
            << QByteArray("/v/Caf\\xe9.mp4: Completed!\n");
        QTest::newRow("a line break and C1")
            << QString(QStringLiteral("/v/a\nb") + QChar(0x9B) + QStringLiteral("2J.mp4")) << QStringLiteral("Stopped")
            << QByteArray("/v/a\\nb\\u009b2J.mp4: Stopped\n");
        QTest::newRow("the encoder quoting a name")
            << QStringLiteral("/v/a.mp4") << QStringLiteral("Error: /o/\x1b[2J.mp3: Permission denied")
            << QByteArray("/v/a.mp4: Error: /o/\\x1b[2J.mp3: Permission denied\n");
    }
    void escaped()
    {
        QFETCH(QString, path);
        QFETCH(QString, status);
        QFETCH(QByteArray, expected);
        for (const bool terminal : {false, true}) {
            QByteArray out;
            ConsoleReport report(terminal, false, [&out](const QByteArray &bytes) { out += bytes; });
            report.fileEnded(path, status, false, QString());
            report.message(QStringLiteral("note \x1b[31m"));
            QCOMPARE(out, expected + "note \\x1b[31m\n");
        }
    }
};

AUDIOLYTH_TEST_MAIN(TestConsoleReport)

#include "tst_consolereport.moc"
