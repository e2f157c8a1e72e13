/*
 * Checks that an encoder log read piece by piece yields the same findings as the same text read at
 * once. Log bytes, captured or composed here, are fed to an EncoderLogScan in pieces, and after a
 * piece the bytes so far also go through a slow reference reading that first strips echoed paths
 * and metadata values. Both results take one plain form and are compared value by value. Another
 * test states the expected error and duration outright, so it does not lean on the reference. The
 * last one feeds a scan through an EncoderLogFollower from a file that grows, shrinks, is replaced
 * and vanishes.
 */
#include "common/texts.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/encoderlog.h"
#include "conversion/encoder/encoderlogfollower.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
// Ends in a slash because folder and file names are appended to it as they stand.
const QString kData = QStringLiteral(AUDIOLYTH_SOURCE_DIR "/tests/conversion/data/");

// A file that cannot be opened gives an empty array. sameAsTheWholeLog rejects an empty log, so an
// unreadable fixture fails there instead of passing with nothing to compare.
QByteArray logFixture(const QString &name)
{
    QFile file(kData + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every captured log, of every encoder version: "ffmpeg5.1/log_success.txt", ...
QStringList capturedLogs()
{
    // Names are relative to kData, the form that logFixture expects.
    QStringList names;
    const QStringList versions = QDir(kData).entryList({QStringLiteral("ffmpeg*")}, QDir::Dirs, QDir::Name);
    for (const QString &version : versions) {
        for (const QString &log : QDir(kData + version).entryList({QStringLiteral("log_*.txt")}, QDir::Files))
            names.append(version + QLatin1Char('/') + log);
    }
    return names;
}

// The common form of both readings. Left as created, it stands for a log in which nothing has been
// found yet.
struct Findings
{
    // Kept apart from the text because the heading can be there before its value: a log that so
    // far ends in "  Duration:" already sets this.
    bool durationSeen = false;
    QString duration;
    QString error;
    QString progress;
    QString message;
};

// The log as a plain reading of the whole text sees it, with the echoes of
// the user's data left out: the paths wherever they stand (the longest first
// where two begin at one place), and the lines indented deeper than a
// "Metadata:" heading, up to the first line that is not.
QString encoderWords(const QString &log, QStringList paths)
{
    // An empty path would match at every position and advance by nothing, so the loop below would
    // never end.
    paths.removeAll(QString());
    // find_if takes the first path that matches, so the order decides. With "/v/Unknown encoder"
    // ahead of "/v/Unknown encoder.mp3", the shorter one would match inside the longer and leave
    // ".mp3" behind among the words.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString text;
    for (qsizetype i = 0; i < log.size();) {
        // The whole path has to be there to match. If the log so far breaks off inside a path, the
        // part that has arrived stays in the text and counts as the encoder's words until the rest
        // comes; the scan is held to the same reading.
        const auto echoed = std::find_if(paths.cbegin(), paths.cend(),
                                         [&](const QString &path) { return QStringView(log).mid(i).startsWith(path); });
        if (echoed != paths.cend()) {
            i += echoed->size();
        } else {
            text += log.at(i);
            ++i;
        }
    }

    QString words;
    bool inMetadata = false;
    qsizetype headingIndent = 0;
    // The test for i == 0 lets an empty text through once; the break at the bottom ends the loop
    // after the last line, whether or not that line has an end.
    for (qsizetype i = 0; i < text.size() || i == 0;) {
        qsizetype end = i;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(i, end - i);
        qsizetype next = end;
        // CR LF has to count as one line end. Taken as two, it would put an empty line after each
        // real one, and an empty line closes a metadata block, so the tags after the heading would
        // be read as the encoder's words.
        if (next < text.size())
            next += text.mid(next, 2) == QLatin1String("\r\n") ? 2 : 1;
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
            ++indent;
        // Example: under "  Metadata:" the heading indent is 2, so "    title" at 4 is a value and
        // is dropped, while "  Duration:" at 2 is not and closes the block. A line of spaces alone
        // is no value either.
        const bool value = inMetadata && indent > headingIndent && indent < line.size();
        if (!value) {
            words += line;
            // Only lines that are kept can open or close a block. A tag whose line reads
            // "Metadata:" is dropped as a value before it gets here and cannot move the heading
            // indent.
            inMetadata = line.mid(indent) == QLatin1String("Metadata:");
            headingIndent = indent;
        }
        // The line end is kept even when its line is dropped, so that the words before and after a
        // tag do not run together into a pattern that neither line holds.
        words += text.mid(end, next - end);
        if (next >= text.size())
            break;
        i = next;
    }
    return words;
}

Findings wholeLogFindings(const QByteArray &log, const QStringList &paths)
{
    const QString text = DecodeLogText(log);
    const QString words = encoderWords(text, paths);
    Findings f;
    f.durationSeen = words.contains(QLatin1String("Duration:"));
    f.duration = TextBetween(words, QStringLiteral("Duration: "), QStringLiteral(", "));
    f.error = FindEncoderError(words);
    // Progress and last message come from the full text, not from the stripped words: a message
    // may well quote a path, and the scan has to give it unshortened.
    f.progress = GetProgressTimeText(LastLines(text, 3));
    f.message = LastMessageLine(text);
    return f;
}

// Only reads from the scan, so it can be called between two feeds without disturbing what comes
// next.
Findings scanFindings(const EncoderLogScan &scan)
{
    Findings f;
    f.durationSeen = scan.durationSeen();
    f.duration = scan.durationText();
    f.error = scan.knownError();
    f.progress = scan.progressTime();
    f.message = scan.lastMessage();
    return f;
}

// Has to stand in the test function itself, since QVERIFY2 returns from the function it is in;
// inside a helper a mismatch would only leave the helper. The do-while makes it one statement,
// which the unbraced if in sameAsTheWholeLog relies on. On failure the message shows the scan's
// value, not the expected one.
#define COMPARE_FINDINGS(actual, expected, where)                                                                      \
    do {                                                                                                               \
        const Findings a = (actual);                                                                                   \
        const Findings e = (expected);                                                                                 \
        QVERIFY2(a.durationSeen == e.durationSeen, qPrintable(where));                                                 \
        QVERIFY2(a.duration == e.duration, qPrintable(where + QLatin1String(": ") + a.duration));                      \
        QVERIFY2(a.error == e.error, qPrintable(where + QLatin1String(": ") + a.error));                               \
        QVERIFY2(a.progress == e.progress, qPrintable(where + QLatin1String(": ") + a.progress));                      \
        QVERIFY2(a.message == e.message, qPrintable(where + QLatin1String(": ") + a.message));                         \
    } while (false)

// Both names hold the text of a known error, so a path that is not recognised shows up as a false
// finding. The letters ü and ß take two bytes each in UTF-8, so small pieces also cut inside a
// character of the path.
const QString kSource = QStringLiteral("/v/Grüße x: No such file or directory.avi");
const QString kOutput = QStringLiteral("/o/Grüße x: No such file or directory.mp3");

// A log in the encoder's manner that echoes the user's data in every way it
// does: paths with a pattern and non-ASCII letters in them, tags of the
// source, the output and a stream (one over two lines), "Duration: " in a
// tag; with CR LF line ends, progress reports split by CR, and a real error.
QByteArray echoingLog()
{
    // The title's "Duration: N/A, " stands ahead of the real duration line, so a reading that took
    // tags for words would meet N/A before 00:00:02.10. The stream's heading is indented by 4 and
    // its tag by 6, which checks that depth is measured from the nearest heading and not from a
    // fixed column.
    return (QStringLiteral("ffmpeg version 5.1\r\n"
                           "Input #0, avi, from '")
            + kSource
            + QStringLiteral("':\r\n"
                             "  Metadata:\r\n"
                             "    title           : How to fix Unknown encoder errors — Duration: N/A, sorry\r\n"
                             "    comment         : first line: Invalid argument\r\n"
                             "                    : Invalid frame size\r\n"
                             "  Duration: 00:00:02.10, start: 0.000000, bitrate: 214 kb/s\r\n"
                             "  Stream #0:0: Audio: aac (LC), 44100 Hz, mono, fltp, 69 kb/s\r\n"
                             "    Metadata:\r\n"
                             "      handler_name    : Could not write header for output file\r\n"
                             "Output #0, mp3, to '")
            + kOutput
            + QStringLiteral("':\r\n"
                             "  Metadata:\r\n"
                             "    TIT2            : Error splitting the argument list 東京\r\n"
                             "  Stream #0:0: Audio: mp3, 48000 Hz, stereo, fltp, 128 kb/s\r\n"
                             "size=       0kB time=00:00:00.00 bitrate=N/A speed=N/A    \r"
                             "size=      17kB time=00:00:01.03 bitrate= 131.2kbits/s speed=  50x    \r"
                             "size=      33kB time=00:00:02.06 bitrate= 131.2kbits/s speed=  53x    \r\n"
                             "[mp3 @ 0x5632] : audio conversion failed\r\n"
                             "video:0kB audio:33kB subtitle:0kB other streams:0kB global headers:0kB\r\n"))
        .toUtf8();
}

// A failed start in the manner of FFmpeg 7: recap lines that echo the output
// path, one of them with a name of fillerSize bytes (longer than what is kept
// of a line, if so wished), one unended, and a known error after them.
QByteArray recapLog(int fillerSize)
{
    // With the output path taken out, its recap line reads "Error opening output file ." and holds
    // no pattern. The filler name is in no list of paths, so it stays in the text and its line is
    // as long as fillerSize makes it.
    return (QStringLiteral("ffmpeg version 7.1\r\n"
                           "Input #0, avi, from '")
            + kSource
            + QStringLiteral("':\r\n"
                             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 128 kb/s\r\n"
                             "Output #0, mp3, to '")
            + kOutput
            + QStringLiteral("':\r\n"
                             "[out#0/mp3 @ 0x55ab] Output file does not contain any stream\r\n"
                             "Error opening output file ")
            + kOutput
            + QStringLiteral(".\r\n"
                             "Error opening output files: Invalid argument\r\n"
                             "Error opening input file ")
            + QString(fillerSize, QLatin1Char('x'))
            + QStringLiteral(": Invalid argument\n"
                             "[aost#0:0 @ 0x55ac] Unknown encoder 'x'\n"
                             "Error opening output files: Invalid argument"))
        .toUtf8();
}

// Lines longer than what is kept of a line, searched in parts: a pattern and
// the end of the duration fall where the first part ends (byte 65537 of the
// line, when the line comes byte by byte).
QByteArray overlongLinesLog()
{
    // 65530 filler bytes and the 7 letters of "Unknown" make 65537, so the first part ends between
    // the two words of the pattern. In the next line the 12 bytes of "  Duration: " and 65524
    // zeros make 65536; the comma is byte 65537 and the space after it falls into the next part,
    // which splits the ", " that ends the duration.
    return "head\n" + QByteArray(65530, 'x') + "Unknown encoder" + QByteArray(70000, 'y')
        + "\n  Duration: " + QByteArray(65536 - 12, '0') + ", start" + QByteArray(70000, 'z')
        + "\nlast words\nsize= 1kB time=00:00:07.00 bitrate= 1\r";
}
} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data at the end supplies the
// rows for the one it is named after.
class TestEncoderLog : public QObject
{
    Q_OBJECT
private slots:
    // Whatever the pieces, at every moment the scan says what reading the
    // whole log so far says: splits fall inside patterns, inside
    // "Duration:", inside progress lines, between CR and LF and inside
    // UTF-8 characters.
    void sameAsTheWholeLog_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<int>>("pieces"); // sizes, used in turn over and over
        QTest::addColumn<bool>("atEveryPiece");

        // Pieces of 1 byte cut at every possible place. The mixed sizes shift the cuts against
        // each other: they fall after 1, 6, 8, 19 and 22 bytes, then the row starts over. The
        // largest size hands over the composed logs in one go.
        const QList<QList<int>> sizes{{1}, {2}, {3}, {7}, {64}, {1, 5, 2, 11, 3}, {100000}};
        const QStringList logs = capturedLogs();
        // Without this, a wrong data folder would quietly leave out every captured log.
        QVERIFY(!logs.isEmpty());
        for (const QString &name : logs) {
            const QByteArray log = logFixture(name);
            for (const QList<int> &pieces : sizes) {
                // Row names show only the first size; the dots keep the mixed row, which also
                // starts with 1, apart from the row of single bytes.
                QTest::addRow("%s in pieces of %d%s", qPrintable(name), pieces.first(),
                              pieces.size() > 1 ? ", ..." : "")
                    << log << QStringList() << pieces << true;
            }
        }
        for (const QList<int> &pieces : sizes) {
            QTest::addRow("echoing log in pieces of %d%s", pieces.first(), pieces.size() > 1 ? ", ..." : "")
                << echoingLog() << QStringList{kSource, kOutput} << pieces << true;
            QTest::addRow("recap log in pieces of %d%s", pieces.first(), pieces.size() > 1 ? ", ..." : "")
                << recapLog(20) << QStringList{kSource, kOutput} << pieces << true;
        }
        // What is kept of a line that long ends the comparison at every piece.
        for (int pieces : {1, 4093, 65537}) {
            // A piece of 65537 bytes takes in "head", its line end, the 65530 filler bytes and
            // just "Un" of the pattern, so here the pattern is cut by the feeding and not only by
            // the length of the line.
            QTest::addRow("over-long lines in pieces of %d", pieces)
                << overlongLinesLog() << QStringList() << QList<int>{pieces} << false;
            QTest::addRow("over-long recap line in pieces of %d", pieces)
                << recapLog(70000) << QStringList{kSource, kOutput} << QList<int>{pieces} << false;
        }
    }
    void sameAsTheWholeLog()
    {
        QFETCH(QByteArray, log);
        QFETCH(QStringList, paths);
        QFETCH(QList<int>, pieces);
        QFETCH(bool, atEveryPiece);
        QVERIFY(!log.isEmpty());

        EncoderLogScan scan(paths);
        qsizetype fed = 0;
        for (int i = 0; fed < log.size(); ++i) {
            // The last piece is cut to what is left, so the scan gets each byte once and is not
            // read past the end of the log.
            const qsizetype size = std::min<qsizetype>(pieces.at(i % pieces.size()), log.size() - fed);
            scan.feed(log.constData() + fed, size);
            fed += size;
            // The reference starts from the first byte each time, so it carries no state that
            // could go wrong in the same way as the scan. The price is a full reading of the log
            // so far per piece, which makes the rows of single bytes the slow ones.
            if (atEveryPiece || fed == log.size())
                COMPARE_FINDINGS(scanFindings(scan), wholeLogFindings(log.left(fed), paths),
                                 QStringLiteral("after %1 bytes").arg(fed));
        }
    }

    void capturedLogsHoldTheirFindings()
    {
        // The same findings as the whole-log routines give on the raw text:
        // these logs echo nothing that could be taken for the encoder's words.
        const QStringList logs = capturedLogs();
        QVERIFY(!logs.isEmpty());
        for (const QString &name : logs) {
            const QByteArray log = logFixture(name);
            const QString text = DecodeLogText(log);
            // The scan is given paths here while the values it is compared with come from the
            // unstripped text. The test thus guards the other side: leaving out echoes must not
            // lose anything the encoder really said.
            EncoderLogScan scan({QStringLiteral("clip.avi"), QStringLiteral("out.mp3")});
            scan.feed(log);
            QCOMPARE(scan.durationText(), TextBetween(text, QStringLiteral("Duration: "), QStringLiteral(", ")));
            QCOMPARE(scan.knownError(), FindEncoderError(text));
            QCOMPARE(scan.progressTime(), GetProgressTimeText(LastLines(text, 3)));
            QCOMPARE(scan.lastMessage(), LastMessageLine(text));
        }
    }

    // Each row gives the finished log, the two paths the scan is told about, and the error and
    // duration it has to report; an empty string means that nothing may be found.
    void echoesAreNotTheEncodersWords_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("duration");

        const QString input = QStringLiteral("Input #0, avi, from '%1':\n");
        const QString duration = QStringLiteral("  Duration: 00:00:02.10, start: 0.000000, bitrate: 214 kb/s\n");
        const QString output = QStringLiteral("Output #0, mp3, to '%1':\n");
        const QString stream = QStringLiteral("  Stream #0:0: Audio: mp3, 48000 Hz, stereo, fltp, 128 kb/s\n");
        const QString src = QStringLiteral("/v/clip.avi");
        const QString dst = QStringLiteral("/o/clip.mp3");

        QTest::newRow("pattern in the title tag")
            << input.arg(src) + QStringLiteral("  Metadata:\n    title           : How to fix Unknown encoder errors\n")
                + duration + output.arg(dst) + stream
            << src << dst << ""
            << "00:00:02.10";
        QTest::newRow("pattern in the source's name")
            << input.arg(QStringLiteral("/v/x: Invalid argument.avi")) + duration + output.arg(dst) + stream
            << "/v/x: Invalid argument.avi" << dst << ""
            << "00:00:02.10";
        QTest::newRow("pattern in the output's name")
            << input.arg(src) + duration + output.arg(QStringLiteral("/o/Unknown encoder.mp3")) + stream << src
            << "/o/Unknown encoder.mp3"
            << ""
            << "00:00:02.10";
        // The tag comes before the real line, so a scan that stopped at the first "Duration: "
        // would give N/A.
        QTest::newRow("duration in a tag") << input.arg(src)
                + QStringLiteral("  Metadata:\n    title           : Duration: N/A, of course\n") + duration
                                           << src << dst << ""
                                           << "00:00:02.10";
        // The second line of the tag has no name, only deep indentation and a colon, so it can be
        // told from the encoder's words by its depth alone. "Output" in the first column then
        // closes the block.
        QTest::newRow("tags of a stream and a tag over two lines") << input.arg(src) + duration
                + QStringLiteral("  Stream #0:0: Audio: aac\n    Metadata:\n      handler_name    : line one\n         "
                                 "             : Error while opening encoder for output stream\n")
                + output.arg(dst) + QStringLiteral("  Metadata:\n    TIT2            : Invalid frame size\n") + stream
                                                                   << src << dst << ""
                                                                   << "00:00:02.10";
        // Only the path is left out, not the line it stands in: ": No such file or directory"
        // remains and has to be found.
        QTest::newRow("missing output folder")
            << input.arg(src) + duration + QStringLiteral("/o/gone/clip.mp3: No such file or directory\n") << src
            << "/o/gone/clip.mp3"
            << "No such file or directory"
            << "00:00:02.10";
        QTest::newRow("output not permitted")
            << input.arg(src) + duration + output.arg(dst) + QStringLiteral("'/o/clip.mp3': Operation not permitted\n")
            << src << dst << "Operation not permitted"
            << "00:00:02.10";
        // The name appears twice and both have to go. Otherwise the error in the name would be
        // reported instead of the one that follows it. The log has no duration line, hence the
        // empty duration.
        QTest::newRow("error about a source whose name holds an earlier pattern")
            << input.arg(QStringLiteral("/v/x: No such file or directory.avi"))
                + QStringLiteral("/v/x: No such file or directory.avi: Invalid data found when processing input\n")
            << "/v/x: No such file or directory.avi" << dst << "Invalid data found when processing input"
            << "";
        // The stream line is indented like the heading and so closes the block; were it still
        // open, real errors could be lost. The expected text is the pattern alone, without the
        // stream number after it.
        QTest::newRow("error after a metadata block") << input.arg(src) + duration + output.arg(dst)
                + QStringLiteral("  Metadata:\n    TSSE            : Lavf59\n") + stream
                + QStringLiteral("Error while opening encoder for output stream #0:0 - maybe incorrect parameters\n")
                                                      << src << dst << "Error while opening encoder for output stream"
                                                      << "00:00:02.10";
        // When the shorter path is complete, the longer one may still be under way, so the scan
        // has to cope with two candidates that begin at the same place.
        QTest::newRow("output path begins with the source's") << input.arg(QStringLiteral("/v/Unknown encoder"))
                + duration + output.arg(QStringLiteral("/v/Unknown encoder.mp3")) + stream
                                                              << "/v/Unknown encoder"
                                                              << "/v/Unknown encoder.mp3"
                                                              << ""
                                                              << "00:00:02.10";
    }
    void echoesAreNotTheEncodersWords()
    {
        QFETCH(QString, log);
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(QString, duration);
        const QByteArray bytes = log.toUtf8();

        EncoderLogScan whole({source, output});
        whole.feed(bytes);
        QCOMPARE(whole.knownError(), error);
        QCOMPARE(whole.durationText(), duration);

        EncoderLogScan byBytes({source, output});
        // The address is that of the loop variable, which changes with the next turn, so the scan
        // must keep its own copy of whatever it needs from earlier bytes.
        for (char c : bytes)
            byBytes.feed(&c, 1);
        QCOMPARE(byBytes.knownError(), error);
        QCOMPARE(byBytes.durationText(), duration);
    }

    // One follower lives through the whole life of a file. The steps build on each other: each
    // check depends on what the follower had read before.
    void followsTheFile()
    {
        const QString path = TestSupport::NewFolder(QStringLiteral("log")) + QStringLiteral("/log.txt");
        EncoderLogFollower follower(path, {QStringLiteral("/v/clip.avi")});
        follower.update(); // no log yet
        QCOMPARE(follower.scan().durationSeen(), false);

        QFile writer(path);
        // Unbuffered, so that each write is in the file before the follower looks.
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        writer.write("Input #0, avi, from '/v/clip.avi':\n  Dura");
        follower.update();
        QCOMPARE(follower.scan().durationSeen(), false);
        // Completes the word begun by the first write. The follower has to go on where it stopped
        // and join the two halves; read alone, this piece holds no "Duration:".
        writer.write("tion: 00:00:02.10, start\nsize= 1kB time=00:00:01.00 bitrate= 1\r");
        follower.update();
        QCOMPARE(follower.scan().durationText(), QStringLiteral("00:00:02.10"));
        QCOMPARE(follower.scan().progressTime(), QStringLiteral("00:00:01.00"));
        writer.write("Unknown encoder 'x'\n");
        follower.update();
        QCOMPARE(follower.scan().knownError(), QStringLiteral("Unknown encoder"));

        // Truncated: read afresh.
        QVERIFY(writer.resize(0));
        writer.seek(0);
        // These are 32 bytes, fewer than the 41 of the first write alone, so the file is now
        // shorter than what has been read.
        writer.write("Input #0\n  Duration: N/A, start\n");
        follower.update();
        // The old error has to go as well, not just the duration: nothing found in the former
        // content may survive.
        QCOMPARE(follower.scan().knownError(), QString());
        QCOMPARE(follower.scan().durationText(), QStringLiteral("N/A"));
        writer.close();

        // Replaced by another file, even a longer one: read afresh.
        const QString other = path + QStringLiteral(".new");
        QFile replacement(other);
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        // At 68 bytes the new file is longer than the 32 already read, so its size looks like mere
        // growth. Reading on from byte 32 would start in the middle of the first line and keep the
        // old N/A.
        replacement.write("a much longer first line than before\n  Duration: 00:00:09.00, start\n");
        replacement.close();
        // QFile::rename does not overwrite an existing file, so the old log has to be removed
        // first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
        follower.update();
        QCOMPARE(follower.scan().durationText(), QStringLiteral("00:00:09.00"));

        // Deleted: nothing to read, as for a log that never was.
        QVERIFY(QFile::remove(path));
        follower.update();
        QCOMPARE(follower.scan().durationSeen(), false);
    }
};

AUDIOLYTH_TEST_MAIN(TestEncoderLog)
#include "tst_encoderlog.moc"
