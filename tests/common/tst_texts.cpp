// Texts read out of the encoder's log, and file sizes as the Job list shows them.

#include "common/texts.h"
#include "testsupport.h"

#include <QLocale>

#include <climits>

// Checks plain functions that turn a value or a text into another: sizes into words, log text into
// a passage or its last lines, clock text into seconds. Qt Test runs each slot that has a matching
// _data function once per row, and QFETCH takes the columns by name, so a column's name and type
// must agree in both. The default locale is the only state the tests share, and the size tests set
// it before they format.
class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    void formatFileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 bytes");
        QTest::newRow("negative") << qint64(-1) << QStringLiteral("-1 bytes");
        // A unit is left only once its 1024 is exceeded: 1024 stays in bytes, while 1025 is
        // 1.00098 KB and shows as 1 without decimals.
        QTest::newRow("1024 stays bytes") << qint64(1024) << QStringLiteral("1024 bytes");
        QTest::newRow("1025") << qint64(1025) << QStringLiteral("1 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("exactly 1 MiB") << qint64(1048576) << QStringLiteral("1024 KB");
        QTest::newRow("1048577") << qint64(1048577) << QStringLiteral("1 MB");
        QTest::newRow("exactly 1 GiB") << qint64(1073741824) << QStringLiteral("1024 MB");
        QTest::newRow("1.5 GiB") << qint64(1610612736) << QStringLiteral("1.5 GB");
        // Cut to 32 bits, 5368709120 would become 1073741824 and show as 1024 MB.
        QTest::newRow("5 GiB, beyond 32 bits") << qint64(5368709120LL) << QStringLiteral("5 GB");
        // The integer division gives 341, so these 1365 bytes are 1.333 KB.
        QTest::newRow("rounds to two decimals") << qint64(1024 + 1024 / 3) << QStringLiteral("1.33 KB");
    }
    void formatFileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The default locale holds for the whole process, so the decimal point expected here is
        // not left to the machine's settings.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(FormatFileSize(bytes), text);
    }

    void formatFileSizeUsesLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(FormatFileSize(1536), QStringLiteral("1,5 KB"));
        QCOMPARE(FormatFileSize(5000000), QStringLiteral("4,77 MB"));
        QLocale::setDefault(QLocale::c());
    }

    void textBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("result");
        QTest::newRow("progress at the very start")
            << QStringLiteral("time=00:00:05.12 bitrate= 128kbits/s") << QStringLiteral("time=")
            << QStringLiteral(" bitrate=") << QStringLiteral("00:00:05.12");
        QTest::newRow("duration followed by more")
            << QStringLiteral("  Duration: 00:01:23.45, start: 0.0, bitrate: 1") << QStringLiteral("Duration: ")
            << QStringLiteral(", ") << QStringLiteral("00:01:23.45");
        QTest::newRow("first start marker counts")
            << QStringLiteral("a=1; a=2;") << QStringLiteral("a=") << QStringLiteral(";") << QStringLiteral("1");
        // The end marker counts only after the start marker; the comma at position 0 does not, so
        // the result is empty.
        QTest::newRow("end marker only before start")
            << QStringLiteral(", Duration: 1") << QStringLiteral("Duration: ") << QStringLiteral(", ") << QString();
        QTest::newRow("no start marker") << QStringLiteral("nothing") << QStringLiteral("time=")
                                         << QStringLiteral(" bitrate=") << QString();
        QTest::newRow("empty between") << QStringLiteral("time= bitrate=") << QStringLiteral("time=")
                                       << QStringLiteral(" bitrate=") << QString();
    }
    void textBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, result);
        QCOMPARE(TextBetween(text, start, end), result);
    }

    void lastLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("five lines, three wanted")
            << QStringLiteral("1\n2\n3\n4\n5") << 3 << QStringLiteral("5\r\n4\r\n3\r\n");
        // The first line is left out however many are wanted: three lines give two, even for a
        // count of 5.
        QTest::newRow("never the first line") << QStringLiteral("1\n2\n3") << 5 << QStringLiteral("3\r\n2\r\n");
        // A CR LF pair is one break; read as two, it would add an empty line to the result.
        QTest::newRow("two lines") << QStringLiteral("1\r\n2") << 3 << QStringLiteral("2\r\n");
        QTest::newRow("one line") << QStringLiteral("only") << 3 << QString();
        QTest::newRow("empty") << QString() << 3 << QString();
        QTest::newRow("trailing break adds no line") << QStringLiteral("1\n2\n3\n") << 1 << QStringLiteral("3\r\n");
        // A lone carriage return ends a line too, so this text has four lines and the last two
        // come out, newest first.
        QTest::newRow("carriage returns separate progress")
            << QStringLiteral("head\nsize=1 time=00:00:01.00\rsize=2 time=00:00:02.00\rsize=3 time=00:00:03.00\n") << 2
            << QStringLiteral("size=3 time=00:00:03.00\r\nsize=2 time=00:00:02.00\r\n");
        QTest::newRow("empty lines count") << QStringLiteral("1\n\n\n4") << 2 << QStringLiteral("4\r\n\r\n");
    }
    void lastLines()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(LastLines(text, count), result);
    }

    void clockTextToSeconds_data()
    {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("seconds");
        QTest::newRow("01:02:03") << QStringLiteral("01:02:03") << 3723;
        QTest::newRow("00:00:59") << QStringLiteral("00:00:59") << 59;
        QTest::newRow("00:01:23") << QStringLiteral("00:01:23") << 83;
        QTest::newRow("fraction dropped") << QStringLiteral("00:00:41.99") << 41;
        QTest::newRow("further fields ignored") << QStringLiteral("00:01:02:99") << 62;
        QTest::newRow("many hours") << QStringLiteral("100:00:00") << 360000;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("N/A") << QStringLiteral("N/A") << 0;
        QTest::newRow("bare seconds") << QStringLiteral("12") << 12;
        // With fewer than three fields the last one is still the seconds: 1 * 60 + 2 = 62.
        QTest::newRow("minutes and seconds") << QStringLiteral("1:2") << 62;
        QTest::newRow("negative time at the start of a file") << QStringLiteral("-577014:32:22") << 0;
        // One empty field voids the whole text; taken as zero it would give 3603.
        QTest::newRow("empty field") << QStringLiteral("01::03") << 0;
        QTest::newRow("letters") << QStringLiteral("aa:bb:cc") << 0;
        // The hours alone exceed 32 bits, and so do the seconds they make; the result stops at
        // INT_MAX instead of wrapping.
        QTest::newRow("does not overflow") << QStringLiteral("999999999999:00:00") << INT_MAX;
    }
    void clockTextToSeconds()
    {
        QFETCH(QString, clock);
        QFETCH(int, seconds);
        QCOMPARE(ClockTextToSeconds(clock), seconds);
    }
};

AUDIOLYTH_TEST_MAIN(TestTexts)
#include "tst_texts.moc"
