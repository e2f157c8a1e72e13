// What the batch without a window writes: a live line rewritten in place on a
// terminal, the lines of the ended files above it, and nothing but those
// lines, without control characters, anywhere else.

#include "cli/consolereport.h"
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
};

AUDIOLYTH_TEST_MAIN(TestConsoleReport)

#include "tst_consolereport.moc"
