/*
 * Checks a search for several byte patterns at once: a PatternSearch is built from the list, and a
 * Matches object walks one text with next(), giving the place and the pattern's index for each
 * hit. Hits come in order of place, and of index where the place is the same.
 */
#include "conversion/encoder/patternsearch.h"
#include "testsupport.h"

// Several patterns in one pass: every place and pattern found, in order, on
// texts long enough for the 16-byte steps and short enough for the byte ones.
class TestPatternSearch : public QObject
{
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("found"); // "place:id"
        // The patterns: 0 "Error", 1 "Err", 2 "Duration:", 3 "on:"
        QTest::newRow("nothing") << QByteArray("no such word here, nor in a text of more than sixteen bytes")
                                 << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("one byte") << QByteArray("E") << QStringList();
        QTest::newRow("at the start, two of one place in id order")
            << QByteArray("Error opening") << QStringList{QStringLiteral("0:0"), QStringLiteral("0:1")};
        QTest::newRow("at the very end") << QByteArray("................................Err")
                                         << QStringList{QStringLiteral("32:1")};
        // "Error" would need five bytes from place 32 and the text has four left, so only "Err"
        // matches; the search may not read past the end to decide.
        QTest::newRow("cut off at the end")
            << QByteArray("................................Erro") << QStringList{QStringLiteral("32:1")};
        // "on:" lies inside "Duration:", six bytes after its start at 2, so a hit must not make
        // the search skip the text it covers.
        QTest::newRow("overlapping patterns")
            << QByteArray("  Duration: 00:00:07.00") << QStringList{QStringLiteral("2:2"), QStringLiteral("8:3")};
        QTest::newRow("beyond the first 16 bytes, several")
            << QByteArray("0123456789abcdef0123456789 Err x Error")
            << QStringList{QStringLiteral("27:1"), QStringLiteral("33:0"), QStringLiteral("33:1")};
        QTest::newRow("first bytes alone are no match")
            << QByteArray("Er Du on Durat Erx ......................") << QStringList();
    }
    void matches()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, found);
        const PatternSearch search({"Error", "Err", "Duration:", "on:"});
        // The longest pattern is "Duration:" with 9 bytes.
        QCOMPARE(search.longest(), qsizetype(9));
        PatternSearch::Matches matches(search, text.constData(), text.size());
        QStringList got;
        // next() has to succeed before place() and id() are read, and its false ends the text, at
        // once for an empty one.
        while (matches.next())
            got << QStringLiteral("%1:%2").arg(matches.place()).arg(matches.id());
        QCOMPARE(got, found);
    }
};

AUDIOLYTH_TEST_MAIN(TestPatternSearch)
#include "tst_patternsearch.moc"
