// The program's start: the application object's general error handler, the
// four windows and their creation, files named on the command line.

#include "common/handlererror.h"
#include "programwindows.h"
#include "settings/store/preferences.h"
#include "settings/store/settingsstore.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTreeView>

namespace {

// Throws from inside its event handler, as a handler hit by a store error does.
class FailingWidget : public QWidget
{
public:
    // Nothing here catches what it throws, so the exception travels up through sendEvent to the
    // application object, which has to turn it into a report. The two event types cover the
    // program's own error class and a plain standard exception; other events keep QWidget's
    // behaviour.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw HandlerError(QStringLiteral("Invalid data type for 'cbBitrate'"));
        if (event->type() == QEvent::User + 1)
            throw std::runtime_error("out of luck");
        return QWidget::event(event);
    }
};

} // namespace

// Cases share m_reported, which the reporter installed by init fills and which holds the messages
// in the order they came. The windows are globals, so cleanup destroys them after each case,
// whether it passed or failed.
class TestStartup : public QObject
{
    Q_OBJECT

    QStringList m_reported;

private slots:
    void init()
    {
        m_reported.clear();
        // The lambda holds this, which is why cleanup puts an empty reporter in its place. Both
        // this and the clearing of the store precede any window, because windows read the store
        // while they are created.
        SetHandlerErrorReporter([this](const QString &message) { m_reported << message; });
        TestSupport::ClearStore();
    }

    void cleanup()
    {
        // Runs a second time after fourWindowsOwnedByTheMainWindow, which destroys the windows
        // itself, so it must cope with windows already gone.
        DestroyTestWindows();
        SetHandlerErrorReporter({});
    }

    void fourWindowsOwnedByTheMainWindow()
    {
        CreateTestWindows();
        QVERIFY(Form1 && FrmUpdate2 && FrmEncoderOptions && FrmSettings);
        QCOMPARE(Form1->objectName(), QStringLiteral("Form1"));
        QCOMPARE(FrmUpdate2->objectName(), QStringLiteral("FrmUpdate2"));
        QCOMPARE(FrmEncoderOptions->objectName(), QStringLiteral("FrmEncoderOptions"));
        QCOMPARE(FrmSettings->objectName(), QStringLiteral("FrmSettings"));
        for (QWidget *window : {static_cast<QWidget *>(FrmUpdate2), static_cast<QWidget *>(FrmEncoderOptions),
                                static_cast<QWidget *>(FrmSettings)}) {
            QCOMPARE(window->parentWidget(), Form1);
            // A widget with a parent is normally embedded in it; this makes sure each is still a
            // separate window, though Form1 owns it and deletes it.
            QVERIFY(window->isWindow());
            QVERIFY(!window->isVisible());
        }
        // Each window's creation has loaded its stored values: the output folder
        // is there, and the store holds the language the settings window applied.
        QCOMPARE(Form1->edOutputDir()->text(), QDir::homePath() + QStringLiteral("/Documents/Audiolyth/"));
        const QSettings store(QStringLiteral("Corvanel"), QStringLiteral("Audiolyth"));
        // Compares the whole key list: init emptied the store, so any other key written during
        // creation would fail here.
        QCOMPARE(store.allKeys(), QStringList{QStringLiteral("cbLang")});
        QCOMPARE(store.value(QStringLiteral("cbLang")).toString(), QStringLiteral("English"));
        QVERIFY(m_reported.isEmpty());
        DestroyTestWindows();
        QVERIFY(!Form1 && !FrmUpdate2 && !FrmEncoderOptions && !FrmSettings);
    }

    void failedCreationIsReportedAndTheStartGoesOn()
    {
        // Both values have the wrong type for their key, a number for the folder and a text for
        // the bitrate. They must be stored before the windows are created, and the messages are
        // expected in the order of creation.
        SettingsStore::writeInteger(QStringLiteral("edOutputDir"), 7);
        SettingsStore::writeString(QStringLiteral("cbBitrate"), QStringLiteral("high"));
        CreateTestWindows();
        QCOMPARE(m_reported,
                 (QStringList{QStringLiteral("Invalid data type for 'edOutputDir'"),
                              QStringLiteral("Invalid data type for 'cbBitrate'")}));
        QVERIFY(Form1 && FrmUpdate2 && FrmEncoderOptions && FrmSettings);
        // The failed load leaves the field empty; the default folder is not filled in instead.
        QCOMPARE(Form1->edOutputDir()->text(), QString());
    }

    void commandLineFiles()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("given"));
        // Each temporary QFile creates an empty file and closes it at once, hence the "0 bytes"
        // expected below.
        for (const char *name : {"b.mkv", "a.MOV", "readme.txt"})
            QVERIFY(QFile(folder + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly));
        const QString single = TestSupport::NewFolder(QStringLiteral("single")) + QStringLiteral("/clip.avi");
        QVERIFY(QFile(single).open(QIODevice::WriteOnly));

        // The first argument stands for the program name. The other four give three rows:
        // clip.avi, then a.MOV and b.mkv from the folder. The text file, the upper-case path and
        // the missing none.avi add none.
        StartTestApplication(
            {QStringLiteral("audiolyth"), single, folder, single.toUpper(), folder + QStringLiteral("/none.avi")});
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->windowIcon().availableSizes().contains(QSize(128, 128)));
        QCOMPARE(JobRows(), 3);
        QCOMPARE(JobText(0, 0), single);
        // a.MOV was created after b.mkv but is listed before it, and its upper-case extension
        // still counts as a video.
        QCOMPARE(JobText(1, 0), folder + QStringLiteral("/a.MOV"));
        QCOMPARE(JobText(2, 0), folder + QStringLiteral("/b.mkv"));
        QCOMPARE(JobText(2, 1), QStringLiteral("0 bytes"));
        QCOMPARE(JobText(2, 2), QStringLiteral("Ready..."));
    }

    // With the folders of added folders kept, a folder named at the first
    // start brings its whole tree, as a drop does.
    void commandLineFolderTree()
    {
        const QString folder = TestSupport::NewFolder(QStringLiteral("tree"));
        QVERIFY(QDir(folder).mkpath(QStringLiteral("Trip/Night")));
        for (const char *name : {"b.mkv", "Trip/day1.mp4", "Trip/Night/day2.avi"})
            QVERIFY(QFile(folder + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly));
        // Has to be stored before the start, since the settings window takes it over when created.
        Preferences().setKeepFolders(true);

        StartTestApplication({QStringLiteral("audiolyth"), folder});
        QVERIFY(FrmSettings->keepFolders());

        QStringList rows;
        for (int row = 0; row < JobRows(); ++row)
            rows << JobText(row, 0);
        // A folder's own files come before those of its subfolders: a plain sort by character code
        // would put Trip/Night/day2.avi ahead of Trip/day1.mp4, as "N" sorts before "d".
        QCOMPARE(rows,
                 (QStringList{folder + QStringLiteral("/b.mkv"), folder + QStringLiteral("/Trip/day1.mp4"),
                              folder + QStringLiteral("/Trip/Night/day2.avi")}));
    }

    void noFilesNoRows()
    {
        StartTestApplication({QStringLiteral("audiolyth")});
        QCOMPARE(JobRows(), 0);
        QCOMPARE(Form1->cbAudioCodec()->currentText(), QStringLiteral("MP3"));
    }

    void errorEscapingAHandler_data()
    {
        // The type travels as an int because QEvent::User + 1 has no enumerator of its own.
        QTest::addColumn<int>("eventType");
        QTest::addColumn<QString>("message");
        QTest::newRow("handler error") << int(QEvent::User) << QStringLiteral("Invalid data type for 'cbBitrate'");
        QTest::newRow("other exception") << int(QEvent::User + 1) << QStringLiteral("out of luck");
    }

    void errorEscapingAHandler()
    {
        QFETCH(int, eventType);
        QFETCH(QString, message);
        FailingWidget widget;
        QEvent event(QEvent::Type(eventType + 0));
        // sendEvent delivers at once and leaves the event with its caller, so the event can live
        // on the stack and the report is already there on return.
        QCoreApplication::sendEvent(&widget, &event);
        QCOMPARE(m_reported, QStringList{message});
        // The program goes on: events are still delivered.
        QEvent again(QEvent::Type(eventType + 0));
        QCoreApplication::sendEvent(&widget, &again);
        // The same message counts twice: a repeated error is reported again, not merged with the
        // first.
        QCOMPARE(m_reported.size(), 2);
    }

    void generalErrorHandlerShowsAMessageBox()
    {
        SetHandlerErrorReporter(ShowHandlerError);
        QString text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Scheduled before the event is sent, because sendEvent does not return while the message
        // box is open. The callback copies what the box shows and then closes it; if it finds no
        // box, text stays empty and the comparison fails.
        TestSupport::WhenIdle(20, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto box = qobject_cast<QMessageBox *>(window);
                if (box && box->isVisible()) {
                    text = box->text();
                    caption = box->windowTitle();
                    icon = box->icon();
                    box->reject();
                }
            }
        });
        FailingWidget widget;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&widget, &event);
        QCOMPARE(text, QStringLiteral("Invalid data type for 'cbBitrate'"));
        QCOMPARE(caption, QStringLiteral("Audiolyth"));
        QCOMPARE(icon, QMessageBox::Critical);
    }
};

// The program's own application object, so that its event dispatch is tested.
int main(int argc, char *argv[])
{
    // Comes before the application object, so that whatever that object reads from the environment
    // is already the test's own.
    TestSupport::PrepareIsolatedEnvironment();
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
