// Paths as the program shows them, makes them absolute, takes them from a
// drop's URLs and hands them to the encoder.

#include "common/filenames.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

namespace {
QString bytes(const char *name)
{
    return Platform::DecodeFileName(QByteArray(name));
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
        QTest::newRow("Latin-1 byte") << bytes("/v/Caf\xe9/one.mp4") << QStringLiteral("/v/Caf\\xe9/one.mp4");
        QTest::newRow("a lone 0xff") << bytes("a\xff.mp4") << QStringLiteral("a\\xff.mp4");
        QTest::newRow("title and clear screen")
            << QStringLiteral("x\x1b]0;PWNED\x07\x1b[2Jy.mp4") << QStringLiteral("x\\x1b]0;PWNED\\x07\\x1b[2Jy.mp4");
        QTest::newRow("line breaks and tab") << QStringLiteral("a\nb\rc\td") << QStringLiteral("a\\nb\\rc\\td");
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << QStringLiteral("a\\x7f");
        QTest::newRow("C1 introducer as a character")
            << QString(QStringLiteral("a") + QChar(0x9B) + QStringLiteral("2J")) << QStringLiteral("a\\u009b2J");
        QTest::newRow("C1 introducer as a byte") << bytes("a\x9b"
                                                          "2J")
                                                 << QStringLiteral("a\\x9b2J");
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

    void absolutePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("absolute"); // "@" is the working folder
        QTest::newRow("absolute") << bytes("/v/./x/../Caf\xe9") << bytes("/v/Caf\xe9");
        QTest::newRow("relative") << bytes("Caf\xe9/one.mp4") << bytes("@/Caf\xe9/one.mp4");
        QTest::newRow("extra slashes") << QStringLiteral("a//b/") << QStringLiteral("@/a/b");
        QTest::newRow("empty") << QString() << QString();
    }
    void absolutePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, absolute);
        QCOMPARE(AbsolutePath(path), absolute.replace(QLatin1Char('@'), Platform::WorkingFolder()));
    }

    // A file manager's drop names a file by its percent-encoded bytes.
    void urls_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("Latin-1") << QByteArray("file:///t/Caf%E9/one.mp4") << bytes("/t/Caf\xe9/one.mp4");
        QTest::newRow("UTF-8") << QByteArray("file:///t/Caf%C3%A9.mp4") << QStringLiteral("/t/Café.mp4");
        QTest::newRow("blank and percent") << QByteArray("file:///t/a%20b%25.mp4") << QStringLiteral("/t/a b%.mp4");
        QTest::newRow("line break") << QByteArray("file:///t/a%0Ab.mp4") << QStringLiteral("/t/a\nb.mp4");
        QTest::newRow("web address") << QByteArray("https://www.corvanel.example/clip.avi") << QString();
    }
    void urls()
    {
        QFETCH(QByteArray, url);
        QFETCH(QString, path);
        QCOMPARE(LocalPathOfUrl(QUrl::fromEncoded(url)), path);
    }

    // The encoder is given a file's own name where it is text, and otherwise
    // a link of the program's own with the file's extension that leads to
    // the file; one link per file, gone with clear().
    void childNames()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("named"));
        const QString plain = folder + QStringLiteral("/clip.mp4");
        const QString latin = folder + bytes("/Caf\xe9.Mp4");
        QVERIFY(TestSupport::WriteFileAt(latin, "the video"));

        ChildNames names;
        QCOMPARE(names.nameFor(plain), plain);
        const QString given = names.nameFor(latin);
        QVERIFY(Platform::IsTextName(given));
        QVERIFY(given.endsWith(QLatin1String(".Mp4")));
        QCOMPARE(names.nameFor(latin), given);
        QFile linked(given);
        QVERIFY(linked.open(QIODevice::ReadOnly));
        QCOMPARE(linked.readAll(), QByteArray("the video"));
        names.clear();
        QVERIFY(!Platform::EntryExists(given));
    }
};

AUDIOLYTH_TEST_MAIN(TestFileNamesShown)

#include "tst_filenames.moc"
