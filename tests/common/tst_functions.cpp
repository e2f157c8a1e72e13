#include "functions.h"
#include "testsupport.h"

class TestFunctions : public QObject
{
    Q_OBJECT
private slots:
    void formatFileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 bytes");
        QTest::newRow("negative") << qint64(-1) << QStringLiteral("-1 bytes");
        QTest::newRow("1024 stays bytes") << qint64(1024) << QStringLiteral("1024 bytes");
        QTest::newRow("1025") << qint64(1025) << QStringLiteral("1 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("exactly 1 MiB") << qint64(1048576) << QStringLiteral("1024 KB");
        QTest::newRow("1048577") << qint64(1048577) << QStringLiteral("1 MB");
        QTest::newRow("exactly 1 GiB") << qint64(1073741824) << QStringLiteral("1024 MB");
        QTest::newRow("1.5 GiB") << qint64(1610612736) << QStringLiteral("1.5 GB");
        QTest::newRow("5 GiB, beyond 32 bits") << qint64(5368709120LL) << QStringLiteral("5 GB");
        QTest::newRow("rounds to two decimals") << qint64(1024 + 1024 / 3) << QStringLiteral("1.33 KB");
    }
    void formatFileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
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
};

AUDIOLYTH_TEST_MAIN(TestFunctions)
#include "tst_functions.moc"
