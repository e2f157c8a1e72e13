// The main window's pictures on a screen of twice the density (200 %): drawn
// from the artwork made at twice the size, not enlarged from the plain one.

#include "programwindows.h"
#include "testsupport.h"

#include <QLabel>

class TestDensity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CreateTestWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCOMPARE(Form1->devicePixelRatioF(), 2.0);
    }

    void cleanupTestCase() { DestroyTestWindows(); }

    void picturesAreSharp_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QSize>("size");
        QTest::newRow("banner") << QStringLiteral("Image1") << QSize(734, 65);
        QTest::newRow("Like badge") << QStringLiteral("Image2") << QSize(60, 23);
    }
    void picturesAreSharp()
    {
        QFETCH(QString, label);
        QFETCH(QSize, size);
        const QPixmap shown = Form1->findChild<QLabel *>(label)->pixmap();
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QCOMPARE(shown.deviceIndependentSize().toSize(), size);
        QCOMPARE(shown.size(), size * 2);
    }
};

int main(int argc, char *argv[])
{
    TestSupport::PrepareIsolatedEnvironment();
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestDensity test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_density.moc"
