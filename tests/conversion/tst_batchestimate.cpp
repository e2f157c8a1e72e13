/*
 * Scripts of progress events are replayed against a BatchEstimate, and the fraction done and
 * seconds left it ends with are compared with worked-out values. Each data row supplies a file
 * count, a script and both results; run() plays the script while a lambda gives the estimate the
 * same clock variable that run() moves. The remaining tests check the rounding of the time text
 * and the status line that joins file number, percentage and time.
 */
#include "conversion/batch/batchestimate.h"
#include "testsupport.h"

#include <QTest>

// The batch estimate driven by a script of events on a clock of its own:
//   @ms       the clock moves to ms and the time left is asked for
//   s<i>=n    file i has n bytes        d<i>=s   its duration is reported
//   p<i>=s    s seconds of it are done  c<i>     it completed
//   n<i>=k    it takes k passes         a<i>=k   its pass k (from 0) begins
//   x<i>      it failed, was stopped or was missing
class TestBatchEstimate : public QObject
{
    Q_OBJECT

    static int run(BatchEstimate &estimate, qint64 &now, const QString &script)
    {
        // Stays -1 if the script has no @ step; otherwise the last @ decides the result, so events
        // after it affect the fraction but not the returned time.
        int left = -1;
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar op = step.at(0);
            const int eq = step.indexOf(QLatin1Char('='));
            // For "s0=1000" eq is 2, so one character, "0", is the file number. Without '=' the
            // length -1 takes the rest of the step, as in "c0".
            const int file = step.mid(1, eq < 0 ? -1 : eq - 1).toInt();
            const double value = eq < 0 ? 0 : step.mid(eq + 1).toDouble();
            if (op == QLatin1Char('@')) {
                // The clock must move first, because secondsLeft() is asked for the time at this
                // step.
                now = step.mid(1).toLongLong();
                left = estimate.secondsLeft();
            } else if (op == QLatin1Char('s')) {
                estimate.setSize(file, qint64(value));
            } else if (op == QLatin1Char('d')) {
                estimate.setStarted(file);
                estimate.setDuration(file, value);
            } else if (op == QLatin1Char('p')) {
                estimate.setDone(file, value);
            } else if (op == QLatin1Char('n')) {
                estimate.setPasses(file, int(value));
            } else if (op == QLatin1Char('a')) {
                estimate.setPass(file, int(value));
            } else if (op == QLatin1Char('c')) {
                estimate.setCompleted(file);
            } else if (op == QLatin1Char('x')) {
                estimate.setDropped(file);
            }
        }
        return left;
    }

private slots:
    void estimate_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("script");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("left"); // -1: not shown

        QTest::newRow("no duration known: one file each") << 4 << "c0 @1000" << 0.25 << -1;
        // File 0 has 10 s for 1000 bytes, so 3000 bytes count as 30 s: 5 of 40 are done.
        QTest::newRow("unknown duration weighed by size") << 2 << "s0=1000 s1=3000 d0=10 p0=5 @1000" << 5.0 / 40 << -1;
        QTest::newRow("unknown size: the mean of the known durations")
            << 3 << "s0=1000 d0=10 d1=30 c0 @1000" << 10.0 / 60 << -1;
        QTest::newRow("a failed file drops out") << 2 << "d0=10 d1=10 c0 x1 @1000" << 1.0 << -1;
        QTest::newRow("a missing file drops out before any duration") << 3 << "x1 c0 @1000" << 0.5 << -1;
        QTest::newRow("a stopped file's done seconds drop out too")
            << 2 << "d0=10 d1=30 p1=20 x1 p0=5 @1000" << 0.5 << -1;
        // Seconds done start again with each pass: 10 from the first plus 5 from the second, out
        // of 2 * 10 + 10.
        QTest::newRow("a measured file weighs its duration twice")
            << 2 << "n0=2 d0=10 p0=10 a0=1 p0=5 d1=10 @1000" << 15.0 / 30 << -1;
        QTest::newRow("two passes before any duration: two files' weight") << 2 << "n0=2 c1 @1000" << 1.0 / 3 << -1;
        QTest::newRow("two passes weighed by size")
            << 2 << "s0=1000 s1=1000 n1=2 d0=10 c0 a1=1 @1000" << 10.0 / 30 << -1;
        QTest::newRow("steady throughput") << 1 << "d0=100 @0 p0=10 @10000" << 0.1 << 90;
        QTest::newRow("not before 5 s") << 1 << "d0=100 @0 p0=50 @4000" << 0.5 << -1;
        QTest::newRow("not below 3 %") << 1 << "d0=1000 @0 p0=20 @10000" << 0.02 << -1;
        QTest::newRow("two files at once add up") << 2 << "d0=100 d1=100 @0 p0=10 p1=10 @10000" << 0.1 << 90;
        // The last 30 s gained 30 s of audio, a rate of 1, so 670 remain. The average since the
        // start, 5.5, would give about 122.
        QTest::newRow("throughput of the last half minute")
            << 1 << "d0=1000 @0 p0=300 @30000 p0=330 @60000" << 0.33 << 670;
        // The rate drops from 10 to 108 / 11, which alone gives about 91 s. The earlier 90 less
        // the second elapsed is kept instead.
        QTest::newRow("small changes do not move it up")
            << 1 << "d0=1000 @0 p0=100 @10000 p0=108 @11000" << 0.108 << 89;
        // 890 s at 110 / 20 per second take about 162 s, too far from the 80 left by counting down
        // to be held back.
        QTest::newRow("a lasting slowdown replaces it") << 1 << "d0=1000 @0 p0=100 @10000 p0=110 @20000" << 0.11 << 162;
        QTest::newRow("held and counted down") << 1 << "d0=1000 @0 p0=100 @10000 p0=128 @13000" << 0.128 << 87;
        QTest::newRow("nothing encoded yet") << 1 << "d0=100 c0 @0 @10000" << 1.0 << -1;
    }
    void estimate()
    {
        QFETCH(int, files);
        QFETCH(QString, script);
        QFETCH(double, fraction);
        QFETCH(int, left);
        // Captured by reference, so it must outlive the estimate and is declared before it.
        qint64 now = 0;
        BatchEstimate estimate(files, [&now] { return now; });
        QCOMPARE(run(estimate, now, script), left);
        QVERIFY2(qAbs(estimate.fraction() - fraction) < 1e-9, qPrintable(QString::number(estimate.fraction())));
    }

    void timeLeftText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 s") << 0 << "less than a minute left";
        QTest::newRow("59 s") << 59 << "less than a minute left";
        QTest::newRow("60 s") << 60 << "about 1 min left";
        QTest::newRow("2.5 min rounds up") << 150 << "about 3 min left";
        QTest::newRow("59 min 29 s") << 3569 << "about 59 min left";
        QTest::newRow("59 min 30 s is an hour") << 3570 << "about 1 h left";
        QTest::newRow("2 h 10 min") << 7800 << "about 2 h 10 min left";
        // 125 min round to 130; the 124 min of the next row round to 120, and the zero minutes are
        // left out.
        QTest::newRow("2 h 5 min to tens of minutes") << 7500 << "about 2 h 10 min left";
        QTest::newRow("2 h 4 min") << 7440 << "about 2 h left";
    }
    void timeLeftText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(BatchEstimate::TimeLeftText(seconds), text);
    }

    void line()
    {
        qint64 now = 0;
        BatchEstimate estimate(20, [&now] { return now; });
        estimate.setStarted(0);
        // Started out of order: the last start is file 1, yet the line must say 3.
        estimate.setStarted(2);
        estimate.setStarted(1);
        QCOMPARE(estimate.line(), QStringLiteral("File 3 of 20 · 0%"));

        BatchEstimate three(3, [&now] { return now; });
        // Files 0 and 1 complete before the first @, so their 120 s count towards 162 / 180 = 90%
        // but not towards the rate. That is 42 / 200, and the last 18 s take about 86 s, shown as
        // 1 min.
        run(three, now, QStringLiteral("d0=60 d1=60 d2=60 c0 c1 @0 p2=42 @200000"));
        QCOMPARE(three.line(), QStringLiteral("File 3 of 3 · 90% · about 1 min left"));

        // A batch waiting for files, "File 1 of 0" would be nonsense.
        BatchEstimate none(0, [&now] { return now; });
        QCOMPARE(none.line(), QString());
    }
};

AUDIOLYTH_TEST_MAIN(TestBatchEstimate)
#include "tst_batchestimate.moc"
