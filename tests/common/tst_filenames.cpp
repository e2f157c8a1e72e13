// Paths as the program shows them.

#include "common/filenames.h"
#include "testsupport.h"

namespace {
// A text with the bytes of no character that a name may hold: each '#' in
// text stands for U+DC00 + the byte given for it, in order.
QString withBytes(const char *text, std::initializer_list<uchar> bytes)
{
    QString result;
    auto byte = bytes.begin();
    for (const char *c = text; *c; ++c)
        result += *c == '#' ? QChar(char16_t(0xDC00 + *byte++)) : QLatin1Char(*c);
    return result;
}
} // namespace

class TestFileNamesShown : public QObject
{
    Q_OBJECT

private slots:
    // What a terminal would take for a command is written out, and so is
    // every byte of no character; the shown text reads back to the name.
    void shownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("/v/Trip day 1.mp4") << QStringLiteral("/v/Trip day 1.mp4");
        QTest::newRow("letters of any script") << QString::fromUtf8("/v/Café ñ 日本 \xf0\x9f\x8e\xac.mp4")
                                               << QString::fromUtf8("/v/Café ñ 日本 \xf0\x9f\x8e\xac.mp4");
        QTest::newRow("Latin-1 byte") << withBytes("/v/Caf#/one.mp4", {0xE9}) << QStringLiteral("/v/Caf\\xe9/one.mp4");
        QTest::newRow("a lone 0xff") << withBytes("a#.mp4", {0xFF}) << QStringLiteral("a\\xff.mp4");
        QTest::newRow("title and clear screen")
            << QStringLiteral("x\x1b]0;PWNED\x07\x1b[2Jy.mp4") << QStringLiteral("x\\x1b]0;PWNED\\x07\\x1b[2Jy.mp4");
        QTest::newRow("line breaks and tab") << QStringLiteral("a\nb\rc\td") << QStringLiteral("a\\nb\\rc\\td");
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << QStringLiteral("a\\x7f");
        QTest::newRow("C1 introducer as a character")
            << QString(QStringLiteral("a") + QChar(0x9B) + QStringLiteral("2J")) << QStringLiteral("a\\u009b2J");
        QTest::newRow("C1 introducer as a byte") << withBytes("a#2J", {0x9B}) << QStringLiteral("a\\x9b2J");
        QTest::newRow("backslash") << QStringLiteral("a\\xe9") << QStringLiteral("a\\\\xe9");
        QTest::newRow("no-break space stays") << QString::fromUtf8("a\xc2\xa0"
                                                                   "b")
                                              << QString::fromUtf8("a\xc2\xa0"
                                                                   "b");
    }
    void shownText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ShownText(text), shown);
    }
};

AUDIOLYTH_TEST_MAIN(TestFileNamesShown)

#include "tst_filenames.moc"
