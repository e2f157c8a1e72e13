// What the main window does once its batch is over: the power-off request
// (recorded, never made) after every row has its final status, then the end
// sound, then the buttons come back; each once.

#include "app/mainwindow.h"
#include "common/localfiles.h"
#include "common/sound.h"
#include "fakeencoder.h"
#include "programwindows.h"
#include "testsupport.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>

// One program folder and one set of windows serve every data row, so each run first resets the Job
// list, both switches, the shutdown count and the sound file.
class TestBatchEnd : public QObject
{
    Q_OBJECT

    QString m_programFolder;
    QString m_sources;
    QString m_output;

private slots:
    void initTestCase()
    {
        m_programFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output")) + QLatin1Char('/');
        SetProgramFolder(m_programFolder);
        CreateTestWindows();
        Form1->show();
    }

    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetSoundPlayer({});
        SetProgramFolder(QString());
    }

    void endOfBatchAfterTheLastRow_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("soundFile"); // the end sound beside the program
        QTest::newRow("shutdown and sound") << true << true << true;
        QTest::newRow("sound only") << false << true << true;
        QTest::newRow("shutdown only") << true << false << true;
        // The switch alone must not reach the player: with the file absent, no sound event is
        // expected.
        QTest::newRow("sound switch on, no sound file") << false << true << false;
    }
    void endOfBatchAfterTheLastRow()
    {
        QFETCH(bool, shutdown);
        QFETCH(bool, sound);
        QFETCH(bool, soundFile);
        ClearJobList();
        Form1->edOutputDir()->setText(m_output);
        FrmSettings->playSoundBox()->setChecked(sound);
        FrmSettings->shutdownBox()->setChecked(shutdown);
        TestSupport::ResetShutdownRequests();
        const QString soundPath = m_programFolder + QStringLiteral("/sound/success.wav");
        // Earlier data rows leave the file behind, so it is removed first and written again only
        // where the row asks for it.
        QFile::remove(soundPath);
        if (soundFile) {
            QVERIFY(QDir().mkpath(QFileInfo(soundPath).absolutePath()));
            QVERIFY(TestSupport::WriteFileAt(soundPath, QByteArray(100, 'w')));
        }
        QStringList events;
        auto convertButton = Form1->findChild<QToolButton *>(QStringLiteral("btnConvert"));
        // The power-off count and the button's state are taken at the moment of the call, since
        // afterwards only their final values could be seen. This turns the order of the steps into
        // text that can be compared.
        SetSoundPlayer([&](const QString &path) {
            events << QStringLiteral("sound %1 (shutdowns %2, Convert %3)")
                          .arg(QFileInfo(path).fileName())
                          .arg(TestSupport::ShutdownRequests())
                          .arg(convertButton->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
        });
        // A change reported from column 0 or 1 may extend to the status in column 2, so those
        // count too; the text is read from column 2 in each case.
        const QMetaObject::Connection statusWatch =
            connect(Form1->jobList()->model(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) {
                if (from.column() <= 2 && from.row() < JobRows())
                    events << QStringLiteral("status %1 (shutdowns %2)")
                                  .arg(JobText(from.row(), 2))
                                  .arg(TestSupport::ShutdownRequests());
            });
        Form1->addFiles({FakeEncoder::MakeSourceIn(m_sources, QStringLiteral("one.avi"), QString()),
                         FakeEncoder::MakeSourceIn(m_sources, QStringLiteral("two.avi"), QString())});

        // The spy is in place before the click so that it cannot miss the signal. The click
        // returns with the batch still running, and wait() then runs the event loop for at most
        // two minutes.
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        convertButton->click();
        QVERIFY(Form1->isConverting());
        QVERIFY(ended.wait(120000));
        // The handler refers to local variables of this function, while its receiver, the test
        // object, lives on.
        disconnect(statusWatch);

        QCOMPARE(TestSupport::ShutdownRequests(), shutdown ? 1 : 0);
        QVERIFY(convertButton->isEnabled());
        // Every status before the power-off request; the sound once, after
        // it, before the buttons come back.
        const QString shutdowns = QString::number(shutdown ? 1 : 0);
        QStringList sounds;
        // A status set after the power-off request would carry "shutdowns 1" and fail here. Only
        // the data rows with shutdown on can show this, as the count otherwise stays 0.
        for (const QString &event : std::as_const(events)) {
            if (event.startsWith(QLatin1String("status")))
                QVERIFY2(event.endsWith(QLatin1String("(shutdowns 0)")), qPrintable(event));
            else
                sounds << event;
        }
        QStringList expectedSounds;
        if (sound && soundFile)
            expectedSounds << QStringLiteral("sound success.wav (shutdowns %1, Convert off)").arg(shutdowns);
        // Comparing whole lists also catches a second sound or one that should not have played.
        // With both switches on, the single entry is "sound success.wav (shutdowns 1, Convert
        // off)".
        QCOMPARE(sounds, expectedSounds);
        // The loop above would also pass with no status recorded at all, so at least one completed
        // row must have been seen.
        QVERIFY(events.contains(QStringLiteral("status Completed! (shutdowns 0)")));
    }
};

AUDIOLYTH_TEST_MAIN(TestBatchEnd)
#include "tst_batchend.moc"
