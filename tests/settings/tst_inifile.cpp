/*
 * Checks ReadIniString by writing exact bytes to a file and comparing the text it gives back. Most
 * cases are rows of a table holding the content, the key and the expected text, and one test
 * function runs once for each row. The section asked for is always "Language", and the table tests
 * pass "DEFAULT" as the default, so a row that expects this word is one where the lookup must find
 * nothing. Two further tests cover a path with no file behind it and a file rewritten between two
 * calls.
 */
#include "language/inifile.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QStringEncoder>

using namespace SettingsTest;

namespace {
// The encoder writes no byte-order mark unless asked, so the bytes FF FE are put in front by hand.
// They hold no zero byte, so QByteArray takes the literal whole.
QByteArray utf16le(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Must be the same word as the default passed in readString, or the rows that expect
        // nothing to be found would fail.
        const QString fallback = QStringLiteral("DEFAULT");

        QTest::newRow("plain") << QByteArray("[Language]\nsMex3=Fertig!\n") << "sMex3"
                               << "Fertig!";
        QTest::newRow("section in lower case") << QByteArray("[language]\nsMex3=Fertig!\n") << "sMex3"
                                               << "Fertig!";
        QTest::newRow("key in capitals") << QByteArray("[LANGUAGE]\nSMEX3=Fertig!\n") << "sMex3"
                                         << "Fertig!";
        QTest::newRow("text after the first =") << QByteArray("[Language]\nsMex3=a=b=c\n") << "sMex3"
                                                << "a=b=c";
        QTest::newRow("blanks around key and text")
            << QByteArray("[Language]\n  sMex3 \t=  \t Fertig!  \t\n") << "sMex3"
            << "Fertig!";
        QTest::newRow("blanks inside the text stay")
            << QByteArray("[Language]\nsMex3=Fertig,  \"alles\" ; \\n gut\n") << "sMex3"
            << "Fertig,  \"alles\" ; \\n gut";
        // A key with nothing after "=" counts as found: the result is the empty text, not the
        // default. The next row shows the same for a text of blanks only.
        QTest::newRow("empty text") << QByteArray("[Language]\nsMex3=\n") << "sMex3"
                                    << "";
        QTest::newRow("only blanks") << QByteArray("[Language]\nsMex3=   \n") << "sMex3"
                                     << "";
        QTest::newRow("missing key") << QByteArray("[Language]\nsMex2=Gestoppt\n") << "sMex3" << fallback;
        // The whole name has to match: sMex33 begins with the key and sMex is a beginning of it,
        // yet neither may answer for sMex3.
        QTest::newRow("key is a longer name") << QByteArray("[Language]\nsMex33=x\nsMex=y\n") << "sMex3" << fallback;
        QTest::newRow("line without =") << QByteArray("[Language]\nsMex3\n") << "sMex3" << fallback;
        QTest::newRow("comment line") << QByteArray("[Language]\n;sMex3=x\n") << "sMex3" << fallback;
        QTest::newRow("other section only") << QByteArray("[Other]\nsMex3=x\n") << "sMex3" << fallback;
        // A line above the first header belongs to no section, even when "Language" follows it.
        QTest::newRow("before any section") << QByteArray("sMex3=x\n[Language]\n") << "sMex3" << fallback;
        QTest::newRow("after the section ended")
            << QByteArray("[Language]\nsMex2=a\n[Other]\nsMex3=x\n") << "sMex3" << fallback;
        QTest::newRow("section after another") << QByteArray("[Other]\nsMex3=x\n[Language]\nsMex3=y\n") << "sMex3"
                                               << "y";
        QTest::newRow("first of two lines") << QByteArray("[Language]\nsMex3=first\nsMex3=second\n") << "sMex3"
                                            << "first";
        QTest::newRow("CRLF and no final newline") << QByteArray("[Language]\r\nsMex2=a\r\nsMex3=b") << "sMex3"
                                                   << "b";
        QTest::newRow("CR only") << QByteArray("[Language]\rsMex3=b\r") << "sMex3"
                                 << "b";
        QTest::newRow("header with blanks") << QByteArray("  [Language]  \nsMex3=b\n") << "sMex3"
                                            << "b";
        QTest::newRow("empty file") << QByteArray() << "sMex3" << fallback;

        // The longest text returned is 2047 characters: of 3000 the first 2047 stay and 953 are
        // dropped. The next row sits exactly on the limit and loses nothing.
        QTest::newRow("3000 characters cut to 2047")
            << QByteArray("[Language]\nsMex3=" + QByteArray(3000, 'x') + "\n") << "sMex3" << QString(2047, u'x');
        QTest::newRow("2047 characters kept")
            << QByteArray("[Language]\nsMex3=" + QByteArray(2047, 'y') + "\n") << "sMex3" << QString(2047, u'y');

        // The dash and the low quotation mark do not exist in Latin-1, so decoding the bytes in
        // the wrong way shows up at once.
        const QString german = QStringLiteral("Größe – „Datei“");
        QTest::newRow("UTF-8") << QByteArray("[Language]\nsMex3=" + german.toUtf8() + "\n") << "sMex3" << german;
        // The mark stands directly before "[Language]", so the row passes only if it is not taken
        // as part of the header line.
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Language]\nsMex3=" + german.toUtf8() + "\n") << "sMex3" << german;
        QTest::newRow("UTF-16 LE with byte-order mark")
            << utf16le(QStringLiteral("[Language]\r\nsMex3=") + german + QStringLiteral("\r\n")) << "sMex3" << german;
        QTest::newRow("UTF-16 LE, key in capitals")
            << utf16le(QStringLiteral("[LANGUAGE]\r\nSMEX3=Größe\r\n")) << "sMex3"
            << "Größe";
        // F6 and DF are "ö" and "ß" in Latin-1 and do not form valid UTF-8. The literal is split
        // before the "e" because a hex escape takes in every hex digit that follows it.
        QTest::newRow("8-bit text that is not UTF-8") << QByteArray("[Language]\nsMex3=Gr\xF6\xDF"
                                                                    "e\n")
                                                      << "sMex3"
                                                      << "Größe";
    }
    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = NewFolderFile();
        QVERIFY(WriteTextFile(path, content));
        QCOMPARE(ReadIniString(path, QStringLiteral("Language"), key, QStringLiteral("DEFAULT")), expected);
    }

    void missingFileGivesDefault()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("ini"));
        QCOMPARE(ReadIniString(folder + QStringLiteral("/none.ini"), QStringLiteral("Language"),
                               QStringLiteral("sMex3"), QStringLiteral("Completed!")),
                 QStringLiteral("Completed!"));
        // An empty path is handled like a missing file and gives the default.
        QCOMPARE(ReadIniString(QString(), QStringLiteral("Language"), QStringLiteral("sMex3"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // Both contents have the same length and are written in quick succession, so a result kept
    // from the first call would show here. The default is empty, so neither answer can come from
    // it.
    void fileIsReadAtEveryCall()
    {
        const QString path = NewFolderFile();
        QVERIFY(WriteTextFile(path, "[Language]\nsMex3=one\n"));
        QCOMPARE(ReadIniString(path, QStringLiteral("Language"), QStringLiteral("sMex3"), QString()),
                 QStringLiteral("one"));
        QVERIFY(WriteTextFile(path, "[Language]\nsMex3=two\n"));
        QCOMPARE(ReadIniString(path, QStringLiteral("Language"), QStringLiteral("sMex3"), QString()),
                 QStringLiteral("two"));
    }

private:
    static QString NewFolderFile()
    {
        return TestSupport::NewFolder(QStringLiteral("ini")) + QStringLiteral("/Test.ini");
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included after
// it.
AUDIOLYTH_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
