/*
 * Checks the helpers for size texts, text cut from the encoder's output, clock times, file names,
 * files on disk, waiting, and the end sound. Most tests come in pairs: a method ending in _data
 * fills a table, and Qt Test runs the method of the same name once per row. The tests share no
 * fields, but the default locale belongs to the whole process, so those that depend on it set it
 * themselves. The waiting tests use real timers and rely on wide gaps between their times.
 */
#include "common/functions.h"
#include "common/sound.h"
#include "testsupport.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include <climits>

class TestFunctions : public QObject
{
    Q_OBJECT
private slots:
    // A size moves to the next unit only when it is above 1024 of the current one, so each exact
    // limit still shows as 1024 of the smaller unit.
    void formatFileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 bytes");
        // FileSize() returns -1 for a missing file, so a negative number can get here; it is
        // written as plain bytes.
        QTest::newRow("negative") << qint64(-1) << QStringLiteral("-1 bytes");
        QTest::newRow("1024 stays bytes") << qint64(1024) << QStringLiteral("1024 bytes");
        // 1025 / 1024 is 1.00098, which rounds to 1.00; zeros at the end are dropped, leaving "1
        // KB".
        QTest::newRow("1025") << qint64(1025) << QStringLiteral("1 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("exactly 1 MiB") << qint64(1048576) << QStringLiteral("1024 KB");
        QTest::newRow("1048577") << qint64(1048577) << QStringLiteral("1 MB");
        QTest::newRow("exactly 1 GiB") << qint64(1073741824) << QStringLiteral("1024 MB");
        QTest::newRow("1.5 GiB") << qint64(1610612736) << QStringLiteral("1.5 GB");
        // 5368709120 is above 4294967296, the range of 32 bits, so a narrower type on the way
        // would show 1 GB.
        QTest::newRow("5 GiB, beyond 32 bits") << qint64(5368709120LL) << QStringLiteral("5 GB");
        // 1024 / 3 is 341 as whole numbers, so the size is 1365 bytes, and 1365 / 1024 = 1.333
        // shows as 1.33.
        QTest::newRow("rounds to two decimals") << qint64(1024 + 1024 / 3) << QStringLiteral("1.33 KB");
    }
    void formatFileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The decimal separator follows the default locale, so the rows with "1.5" would fail on a
        // machine set to German without this.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(FormatFileSize(bytes), text);
    }
    // The result is the text after the first start marker up to the next end marker, without
    // either marker.
    void textBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("result");
        // The marker stands at position 0, which has to count as found.
        QTest::newRow("progress at the very start")
            << QStringLiteral("time=00:00:05.12 bitrate= 128kbits/s") << QStringLiteral("time=")
            << QStringLiteral(" bitrate=") << QStringLiteral("00:00:05.12");
        QTest::newRow("duration followed by more")
            << QStringLiteral("  Duration: 00:01:23.45, start: 0.0, bitrate: 1") << QStringLiteral("Duration: ")
            << QStringLiteral(", ") << QStringLiteral("00:01:23.45");
        QTest::newRow("first start marker counts")
            << QStringLiteral("a=1; a=2;") << QStringLiteral("a=") << QStringLiteral(";") << QStringLiteral("1");
        // The end marker is searched for only behind the start marker, so the comma in front does
        // not count and nothing is found.
        QTest::newRow("end marker only before start")
            << QStringLiteral(", Duration: 1") << QStringLiteral("Duration: ") << QStringLiteral(", ") << QString();
        QTest::newRow("no start marker") << QStringLiteral("nothing") << QStringLiteral("time=")
                                         << QStringLiteral(" bitrate=") << QString();
        // Nothing between the markers and no match at all both compare equal to an empty string,
        // so a caller cannot tell the two apart by the text.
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

    // Lines come back newest first, each ended by "\r\n" whatever break the input used. The
    // input's first line is never returned.
    void lastLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        // Takes 5, 4 and 3 from the end, in that order.
        QTest::newRow("five lines, three wanted")
            << QStringLiteral("1\n2\n3\n4\n5") << 3 << QStringLiteral("5\r\n4\r\n3\r\n");
        // Five are wanted, but only 3 and 2 are available once the first line is left out.
        QTest::newRow("never the first line") << QStringLiteral("1\n2\n3") << 5 << QStringLiteral("3\r\n2\r\n");
        // "\r\n" is one break. Taken as two it would make an empty line, and the result would be
        // "2\r\n\r\n".
        QTest::newRow("two lines") << QStringLiteral("1\r\n2") << 3 << QStringLiteral("2\r\n");
        QTest::newRow("one line") << QStringLiteral("only") << 3 << QString();
        QTest::newRow("empty") << QString() << 3 << QString();
        QTest::newRow("trailing break adds no line") << QStringLiteral("1\n2\n3\n") << 1 << QStringLiteral("3\r\n");
        // A lone "\r" ends a line too, as progress output rewrites its line that way. Without this
        // rule the three sizes would be one long line.
        QTest::newRow("carriage returns separate progress")
            << QStringLiteral("head\nsize=1 time=00:00:01.00\rsize=2 time=00:00:02.00\rsize=3 time=00:00:03.00\n") << 2
            << QStringLiteral("size=3 time=00:00:03.00\r\nsize=2 time=00:00:02.00\r\n");
        // The lines are "1", "", "" and "4"; the last two are "4" and an empty one, which shows as
        // a bare line break.
        QTest::newRow("empty lines count") << QStringLiteral("1\n\n\n4") << 2 << QStringLiteral("4\r\n\r\n");
    }
    void lastLines()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(LastLines(text, count), result);
    }

    // Fields are hours, minutes and seconds, with the leading ones optional. A text that cannot be
    // read as a time gives 0, so 0 does not prove that a time was there.
    void clockTextToSeconds_data()
    {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("seconds");
        // 1 * 3600 + 2 * 60 + 3 = 3723.
        QTest::newRow("01:02:03") << QStringLiteral("01:02:03") << 3723;
        QTest::newRow("00:00:59") << QStringLiteral("00:00:59") << 59;
        QTest::newRow("00:01:23") << QStringLiteral("00:01:23") << 83;
        // Cut off, not rounded: 41.99 stays 41.
        QTest::newRow("fraction dropped") << QStringLiteral("00:00:41.99") << 41;
        // Only the first three fields count: 1 * 60 + 2 = 62, and the 99 is left out.
        QTest::newRow("further fields ignored") << QStringLiteral("00:01:02:99") << 62;
        QTest::newRow("many hours") << QStringLiteral("100:00:00") << 360000;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("N/A") << QStringLiteral("N/A") << 0;
        QTest::newRow("bare seconds") << QStringLiteral("12") << 12;
        // With two fields the first is minutes: 1 * 60 + 2 = 62.
        QTest::newRow("minutes and seconds") << QStringLiteral("1:2") << 62;
        QTest::newRow("negative time at the start of a file") << QStringLiteral("-577014:32:22") << 0;
        // One bad field spoils the whole text; the hour and the seconds are not used on their own.
        QTest::newRow("empty field") << QStringLiteral("01::03") << 0;
        QTest::newRow("letters") << QStringLiteral("aa:bb:cc") << 0;
        // The hours alone are beyond an int, so the result stops at INT_MAX instead of wrapping
        // round to a small or negative number.
        QTest::newRow("does not overflow") << QStringLiteral("999999999999:00:00") << INT_MAX;
    }
    void clockTextToSeconds()
    {
        QFETCH(QString, clock);
        QFETCH(int, seconds);
        QCOMPARE(ClockTextToSeconds(clock), seconds);
    }

    void fileNameWithoutExt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("last dot only") << QStringLiteral("/v/clip.part1.avi") << QStringLiteral("clip.part1");
        QTest::newRow("no dot") << QStringLiteral("/v/clip") << QStringLiteral("clip");
        // The only dot comes first, so everything is extension and the name is empty. Callers have
        // to expect that.
        QTest::newRow("only an extension") << QStringLiteral("/v/.avi") << QString();
        // The dot is looked for in the last part of the path only; otherwise the folder's dot
        // would cut the name.
        QTest::newRow("dot in a folder name") << QStringLiteral("/v.d/clip") << QStringLiteral("clip");
    }
    void fileNameWithoutExt()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(FileNameWithoutExt(path), name);
    }

    // Cut between characters: a two-byte letter, a four-byte one (two
    // UTF-16 units) never in half.
    void nameCutToBytes_data()
    {
        // The limit counts bytes of the encoded name, not characters, so the same limit leaves
        // fewer letters of some scripts than of others.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("cut");
        const QString umlauts = QString(4, QChar(0xe4));       // "ä", 2 bytes each
        const QString clef = QString::fromUcs4(U"\U0001D11E"); // 4 bytes
        QTest::newRow("fits") << QStringLiteral("talk") << 4 << QStringLiteral("talk");
        QTest::newRow("one byte too many") << QStringLiteral("talks") << 4 << QStringLiteral("talk");
        QTest::newRow("an even cut of two-byte letters") << umlauts << 6 << QString(3, QChar(0xe4));
        // Three letters take 6 bytes and a fourth would need 8, so the seventh byte stays unused.
        QTest::newRow("never half a two-byte letter") << umlauts << 7 << QString(3, QChar(0xe4));
        // "a" and one clef take 1 + 4 = 5 bytes; the second clef would make 9. Cutting at 8 would
        // leave part of a character.
        QTest::newRow("never part of a four-byte letter")
            << QStringLiteral("a") + clef + clef << 8 << QStringLiteral("a") + clef;
        QTest::newRow("nothing fits") << umlauts << 1 << QString();
        QTest::newRow("no room") << QStringLiteral("talk") << 0 << QString();
    }
    void nameCutToBytes()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(QString, cut);
        QCOMPARE(NameCutToBytes(name, bytes), cut);
        // The expected cut equals the result by now, so this checks that FileNameBytes() measures
        // it within the limit, for example 6 bytes for a limit of 7.
        QVERIFY(FileNameBytes(cut) <= bytes);
    }

    void fileRoutines()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("files"));
        const QString file = folder + QStringLiteral("/data.bin");
        // A missing file gives -1, which keeps it apart from an existing but empty one.
        QCOMPARE(FileSize(file), qint64(-1));
        QVERIFY(ReadFileBytes(file).isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5001, 'x'));
        // QFile buffers what it writes, so the size on disk is certain only after closing.
        f.close();
        QCOMPARE(FileSize(file), qint64(5001));
        QCOMPARE(ReadFileBytes(file).size(), 5001);
        // A folder exists, so it does not give -1, but it counts as size 0.
        QCOMPARE(FileSize(folder), qint64(0));

        // A read-only file goes as well.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        QVERIFY(ForceDeleteFile(file));
        QVERIFY(!QFile::exists(file));
        // Success means that the file is gone, not that this call removed it, so deleting twice is
        // fine.
        QVERIFY(ForceDeleteFile(file)); // nothing there: nothing left
    }

    void tempDirIsPrivateRuntimeFolder()
    {
        const QString temp = RuntimeFolder();
        // Callers can append a file name directly, without a slash of their own.
        QVERIFY(temp.endsWith(QLatin1Char('/')));
        // Both sides are resolved, so a symbolic link or the slash at the end makes no difference.
        QCOMPARE(QDir(temp).canonicalPath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
    }

    void waitHandlesEventsAndWakes()
    {
        // Events are handled while the wait lasts.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(10);
        bool fired = false;
        QTimer::singleShot(20, this, [&fired] { fired = true; });
        WaitWithMessages(100);
        QVERIFY(fired);

        // A condition that comes true ends the wait early: a later timer, well
        // inside the wait's full time, has not fired when it returns.
        bool lateFired = false;
        QTimer late;
        late.setSingleShot(true);
        connect(&late, &QTimer::timeout, this, [&lateFired] { lateFired = true; });
        // Counts from here, as the ticker has already run during the first wait.
        const int before = ticks;
        // Lies between the expected end, about 30 ms for three ticks, and the full 6000 ms. A wait
        // that ignored its condition would last long enough for this timer to fire.
        late.start(3000);
        WaitWithMessages(6000, [&] { return ticks >= before + 3; });
        QVERIFY(ticks >= before + 3);
        QVERIFY(!lateFired);
    }

    void waitGoesOnWhenTheApplicationQuits()
    {
        // Closing the main window quits the application's loop, which makes
        // every event loop return at once. A wait of the run must still last
        // its time and keep handling events.
        bool lateEventSeen = false;
        bool waited = false;
        // Starts the wait from inside the application's loop, since quit() has an effect only
        // while that loop runs.
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(20, qApp, &QCoreApplication::quit);
            // Timed after the quit at 20 ms and before the wait's end at 300 ms, so it is seen
            // only if events are still handled after the quit.
            QTimer::singleShot(150, this, [&lateEventSeen] { lateEventSeen = true; });
            WaitWithMessages(300);
            waited = true;
        });
        // Returns only after the handler above has finished, so both flags are final when they are
        // checked.
        QCoreApplication::exec();
        QVERIFY(waited);
        QVERIFY(lateEventSeen);
    }

    void endSoundWithoutDeviceIsSilentAndAtOnce()
    {
        // With a device the sound would really play and the call could wait for it, so the check
        // below would mean nothing.
        if (!QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("this machine has a sound device");
        // Nothing is waited for, so no event is handled meanwhile.
        bool eventHandled = false;
        // Due at once, so the first round of any event loop would set the flag. If it stays false,
        // the call ran no loop.
        QTimer::singleShot(0, this, [&eventHandled] { eventHandled = true; });
        PlaySoundSync(QStringLiteral(AUDIOLYTH_SOURCE_DIR "/resources/sound/success.wav"), 3000);
        QVERIFY(!eventHandled);
    }

    void formatFileSizeUsesLocaleSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(FormatFileSize(1536), QStringLiteral("1,5 KB"));
        // 5000000 / 1048576 is 4.768, rounded to 4,77 with the German comma.
        QCOMPARE(FormatFileSize(5000000), QStringLiteral("4,77 MB"));
        QLocale::setDefault(QLocale::c());
    }
};

AUDIOLYTH_TEST_MAIN(TestFunctions)
#include "tst_functions.moc"
