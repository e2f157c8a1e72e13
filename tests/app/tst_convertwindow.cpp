// A batch run through the real main window: Convert, Stop and closing pressed
// as a user does, the two warnings, the tool buttons at each moment, the end
// of batch, and a real conversion with the codec and options the windows hold;
// outputs beside the videos, skipping converted videos, and the log window of
// a failed row.

#include "common/localfiles.h"
#include "fakeencoder.h"
#include "programwindows.h"
#include "settings/store/settingsstore.h"
#include "system/desktop.h"
#include "system/filenames.h"
#include "system/files.h"
#include "testsupport.h"
#include "widgets/windowhelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSessionManager>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

namespace {

QToolButton *button(const char *name)
{
    return Form1->findChild<QToolButton *>(QLatin1String(name));
}

QString status(int row)
{
    return JobText(row, 2);
}

QStringList statuses()
{
    QStringList texts;
    for (int i = 0; i < JobRows(); ++i)
        texts << status(i);
    return texts;
}

// Add, Remove, Clear, Convert, Stop: enabled or not.
QList<bool> toolButtons()
{
    QList<bool> states;
    for (const char *name : {"btnAddFiles", "btnRemove", "btnClearAll", "btnConvert", "btnStop"})
        states << button(name)->isEnabled();
    return states;
}

// Runs action once, as soon as row shows text; the run keeps the event loop going.
void whenStatus(int row, const QString &text, std::function<void()> action)
{
    auto timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, row, text, action] {
        if (!Form1 || JobRows() <= row || status(row) != text)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// Chooses the entry of the Stop button's menu, opened as a user opens it;
// the entry's text as the menu showed it.
QString chooseStopMenuEntry()
{
    QString text;
    TestSupport::WhenIdle(20, [&text] {
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *entry = menu->actions().value(0);
        text = entry ? entry->text() : QString();
        menu->close();
        if (entry)
            entry->trigger();
    });
    button("btnStop")->showMenu();
    return text;
}

// The encoder log window on screen, if any.
QDialog *logWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("FrmEncoderLog") && window->isVisible())
            return qobject_cast<QDialog *>(window);
    }
    return nullptr;
}

// The row's context menu as it shows: whether its entry of that text is
// enabled; triggers it when trigger is set, closes the menu otherwise.
bool rowMenuEntryEnabled(int row, const QString &text, bool trigger)
{
    QTreeView *list = Form1->jobList();
    const QPoint position = JobRowRect(row).center();
    bool enabled = false;
    TestSupport::WhenIdle(20, [&] {
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const auto actions = menu->actions();
        for (QAction *entry : actions) {
            if (entry->text() != text)
                continue;
            enabled = entry->isEnabled();
            if (trigger && enabled)
                entry->trigger();
        }
        menu->close();
    });
    emit list->customContextMenuRequested(position);
    return enabled;
}

// The first entry of the row's context menu, "Show encoder log".
bool rowMenuEntryEnabled(int row, bool trigger)
{
    return rowMenuEntryEnabled(row, QStringLiteral("Show encoder log"), trigger);
}

QAction *convertFailedAgainEntry()
{
    return Form1->findChild<QAction *>(QStringLiteral("ConvertFailedAgain1"));
}

// Selects these rows of the Job list alone, as clicks with Ctrl held do.
void selectRows(const QList<int> &rows)
{
    QItemSelectionModel *selection = Form1->jobList()->selectionModel();
    selection->clearSelection();
    for (const int row : rows)
        selection->select(Form1->jobList()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A double click on the row, as the list sees it: the press that selects the
// row, then the second click.
void doubleClickRow(int row)
{
    QTreeView *list = Form1->jobList();
    const QPoint position = JobRowRect(row).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, position);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, position);
}

// Whether an encoder started from programFolder is still running.
bool encoderStillRunning(const QString &programFolder)
{
    const QString encoder = QFileInfo(programFolder + QStringLiteral("/ffmpeg/ffmpeg")).canonicalFilePath();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : processes) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == encoder)
            return true;
    }
    return false;
}

// The window of that kind that is open, if any: "settings window", "encoder
// options window", "row menu" or "warning box".
QWidget *openWindow(const QString &kind)
{
    QWidget *window = nullptr;
    if (kind == QLatin1String("settings window"))
        window = FrmSettings;
    else if (kind == QLatin1String("encoder options window"))
        window = FrmEncoderOptions;
    else if (kind == QLatin1String("row menu"))
        window = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    else
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(candidate) && candidate->isVisible())
                window = candidate;
        }
    return window && window->isVisible() ? window : nullptr;
}

// Opens a window of that kind as the user does; returns when it has closed.
// Once it shows, action runs with it, and then it is closed.
void underWindow(const QString &kind, std::function<void(QWidget *)> action)
{
    auto timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, kind, action] {
        QWidget *window = openWindow(kind);
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        action(window);
        if (auto dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    });
    timer->start();
    if (kind == QLatin1String("settings window")) {
        Form1->findChild<QAction *>(QStringLiteral("Settings1"))->trigger();
    } else if (kind == QLatin1String("encoder options window")) {
        QTest::mouseClick(Form1->findChild<QPushButton *>(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
    } else if (kind == QLatin1String("row menu")) {
        emit Form1->jobList()->customContextMenuRequested(JobRowRect(0).center());
    } else {
        ShowMessage(QMessageBox::Warning, QStringLiteral("Audiolyth"), QStringLiteral("A warning"));
    }
}

bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("go") == 2;
}

} // namespace

class TestConvertWindow : public QObject
{
    Q_OBJECT

    QString m_programFolder;
    QString m_sources;
    QString m_output;
    QList<QUrl> m_opened;

    // A source file that tells the fake encoder how to behave for it.
    QString fakeSource(const QString &name, const QString &behaviour = QString())
    {
        return FakeEncoder::MakeSourceIn(m_sources, name, behaviour);
    }

    // Presses Convert and waits for the batch to end.
    void convert()
    {
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        QTest::mouseClick(button("btnConvert"), Qt::LeftButton);
        if (Form1->isConverting())
            QVERIFY(ended.wait(120000));
        // A close held back until the end of the batch follows it.
        QCoreApplication::sendPostedEvents();
    }

public slots:
    void recordOpened(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        m_programFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output")) + QLatin1Char('/');
    }

    void init()
    {
        SetProgramFolder(m_programFolder);
        if (!Form1 || !Form1->isVisible()) {
            DestroyTestWindows();
            CreateTestWindows();
            Form1->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form1));
        }
        ClearJobList();
        Form1->edOutputDir()->setText(m_output);
        FrmSettings->playSoundBox()->setChecked(false); // no end sound: it would only slow the tests
        FrmSettings->shutdownBox()->setChecked(false);
        TestSupport::ResetShutdownRequests();
    }

    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetProgramFolder(QString());
    }

    void warnings_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list, folder missing")
            << false << false << QStringLiteral("There are no files to convert!");
        QTest::newRow("empty list") << false << true << QStringLiteral("There are no files to convert!");
        QTest::newRow("folder missing") << true << false << QStringLiteral("The destination folder does not exist!");
    }

    void warnings()
    {
        QFETCH(bool, withRows);
        QFETCH(bool, folderExists);
        QFETCH(QString, text);
        if (withRows)
            Form1->addFiles({fakeSource(QStringLiteral("a.avi")), fakeSource(QStringLiteral("b.avi"))});
        if (!folderExists)
            Form1->edOutputDir()->setText(m_output + QStringLiteral("missing/"));
        const QList<bool> buttonsBefore = toolButtons();

        QString shownText, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool mainWindowUsable = false;
        QList<bool> buttonsWhileShown;
        QStringList statusesWhileShown;
        QStringList statusesAfterMend;
        bool answered = false;
        TestSupport::WhenIdle(20, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto box = qobject_cast<QMessageBox *>(window);
                if (box && box->isVisible()) {
                    shownText = box->text();
                    caption = box->windowTitle();
                    icon = box->icon();
                    mainWindowUsable = !QApplication::activeModalWidget() && Form1->isEnabled();
                    buttonsWhileShown = toolButtons();
                    statusesWhileShown = statuses();
                    // The box leaves the window usable: the user mends the
                    // cause and presses Convert again before closing it.
                    if (!withRows)
                        Form1->addFiles({fakeSource(QStringLiteral("a.avi"))});
                    Form1->edOutputDir()->setText(m_output);
                    convert();
                    statusesAfterMend = statuses();
                    box->reject();
                    answered = true;
                }
            }
        });
        convert();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);

        QCOMPARE(shownText, text);
        QCOMPARE(caption, QStringLiteral("Audiolyth"));
        QCOMPARE(icon, QMessageBox::Warning);
        QVERIFY(mainWindowUsable);
        QCOMPARE(buttonsWhileShown, buttonsBefore);
        if (withRows)
            QCOMPARE(statusesWhileShown, (QStringList{QStringLiteral("Ready..."), QStringLiteral("Ready...")}));
        QCOMPARE(statusesAfterMend, QStringList(withRows ? 2 : 1, QStringLiteral("Completed!")));
        QCOMPARE(toolButtons(), buttonsBefore);
    }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QList<bool>>("expected"); // Add, Remove, Clear, Convert, Stop
        QTest::newRow("window created") << QStringLiteral("created") << QList<bool>{true, true, true, true, false};
        QTest::newRow("run starts") << QStringLiteral("starts") << QList<bool>{false, false, false, false, true};
        QTest::newRow("stop pressed") << QStringLiteral("stop") << QList<bool>{true, false, false, true, false};
        QTest::newRow("run ends") << QStringLiteral("ends") << QList<bool>{true, true, true, true, false};
    }

    void buttonStates()
    {
        QFETCH(QString, moment);
        QFETCH(QList<bool>, expected);
        if (moment == QLatin1String("created")) {
            DestroyTestWindows();
            CreateTestWindows();
            QCOMPARE(toolButtons(), expected);
            Form1->show();
            return;
        }
        Form1->addFiles({fakeSource(QStringLiteral("hang.avi"), QStringLiteral("hang=1"))});
        QList<bool> seen;
        whenStatus(0, QStringLiteral("Converting..."), [&] {
            if (moment == QLatin1String("starts"))
                seen = toolButtons();
            QTest::mouseClick(button("btnStop"), Qt::LeftButton);
            if (moment == QLatin1String("stop"))
                seen = toolButtons();
        });
        convert();
        if (moment == QLatin1String("ends"))
            seen = toolButtons();
        QCOMPARE(seen, expected);
    }

    // The taskbar follows the batch and lets go at its end; the notification
    // reaches a user who is elsewhere, unless the machine is to power off.
    void outsideTheWindow_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("notified");
        QTest::newRow("window elsewhere") << false << false << true;
        QTest::newRow("window active") << true << false << false;
        QTest::newRow("power-off switch on") << false << true << false;
    }
    void outsideTheWindow()
    {
        QFETCH(bool, active);
        QFETCH(bool, shutdown);
        QFETCH(bool, notified);
        QList<QPair<double, bool>> taskbar;
        QStringList notes;
        Desktop::SetTaskbarHandler([&](double fraction, bool visible) { taskbar.append({fraction, visible}); });
        Desktop::SetNotificationHandler([&](const Desktop::Notification &notification) {
            notes << notification.summary + QLatin1Char('|') + notification.body;
        });
        FrmSettings->shutdownBox()->setChecked(shutdown);
        Form1->addFiles({fakeSource(QStringLiteral("fine.avi")),
                         fakeSource(QStringLiteral("broken.avi"), QStringLiteral("exit=1\nlast=Conversion failed!"))});
        QWidget elsewhere;
        QWidget *activeWindow = active ? static_cast<QWidget *>(Form1) : &elsewhere;
        activeWindow->show();
        activeWindow->activateWindow();
        const bool activated = QTest::qWaitForWindowActive(activeWindow);
        convert();
        Desktop::SetTaskbarHandler({});
        Desktop::SetNotificationHandler({});
        QVERIFY(activated);

        QCOMPARE(statuses(), (QStringList{QStringLiteral("Completed!"), QStringLiteral("Error: Conversion failed!")}));
        QVERIFY(!taskbar.isEmpty());
        QCOMPARE(taskbar.last(), qMakePair(0.0, false));
        bool progressShown = false;
        for (int i = 0; i + 1 < taskbar.size(); ++i) {
            QVERIFY(taskbar.at(i).second);
            progressShown = progressShown || taskbar.at(i).first > 0;
        }
        QVERIFY(progressShown);
        QCOMPARE(notes,
                 notified ? QStringList{QStringLiteral("Audiolyth|Conversion finished: 1 converted, 1 failed")}
                          : QStringList());
    }

    // The notification offers the folder of the outputs, opened by a click on
    // it or on its button: the output folder, or beside the videos the
    // folder of the topmost file converted; nothing when none was.
    void notificationOpensTheFolder_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("anyConverted");
        QTest::addColumn<QString>("action");
        QTest::newRow("output folder, button") << false << true << QStringLiteral("open-folder");
        QTest::newRow("output folder, click") << false << true << QStringLiteral("default");
        QTest::newRow("output folder, none converted") << false << false << QStringLiteral("open-folder");
        QTest::newRow("beside the videos") << true << true << QStringLiteral("open-folder");
        QTest::newRow("beside the videos, none converted") << true << false << QString();
    }
    void notificationOpensTheFolder()
    {
        QFETCH(bool, beside);
        QFETCH(bool, anyConverted);
        QFETCH(QString, action);
        QList<Desktop::Notification> notes;
        Desktop::SetNotificationHandler([&](const Desktop::Notification &notification) { notes << notification; });
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpened");
        m_opened.clear();
        Form1->cbxBesideVideo()->setChecked(beside);
        const QString failing = QStringLiteral("exit=1\nlast=Conversion failed!");
        QStringList files{fakeSource(QStringLiteral("first/broken.avi"), failing),
                          fakeSource(QStringLiteral("second/fine.avi"), anyConverted ? QString() : failing)};
        if (anyConverted)
            files << fakeSource(QStringLiteral("third/fine.avi"));
        Form1->addFiles(files);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        const bool activated = QTest::qWaitForWindowActive(&elsewhere);
        convert();
        Form1->cbxBesideVideo()->setChecked(false);
        Desktop::SetNotificationHandler({});
        QVERIFY(activated);
        QCOMPARE(notes.size(), 1);
        const Desktop::Notification &note = notes.constFirst();
        QStringList offered;
        for (const Desktop::NotificationAction &offer : note.actions)
            offered << offer.key + QLatin1Char('=') + offer.text;
        if (action.isEmpty()) {
            QCOMPARE(offered, QStringList());
        } else {
            QCOMPARE(offered,
                     (QStringList{QStringLiteral("default=Open folder"), QStringLiteral("open-folder=Open folder")}));
            QVERIFY(note.invoked);
            note.invoked(action);
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QString folder = beside ? m_sources + QStringLiteral("/second") : m_output;
        QCOMPARE(m_opened, action.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void stopThroughTheWindow()
    {
        Form1->addFiles({fakeSource(QStringLiteral("first.avi"), QStringLiteral("hang=1")),
                         fakeSource(QStringLiteral("second.avi")), fakeSource(QStringLiteral("third.avi"))});
        bool addUsableAfterStop = false;
        whenStatus(0, QStringLiteral("Converting..."), [&] {
            QTest::mouseClick(button("btnStop"), Qt::LeftButton);
            addUsableAfterStop = button("btnAddFiles")->isEnabled();
        });
        convert();
        QVERIFY(addUsableAfterStop);
        QCOMPARE(statuses(),
                 (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ready..."), QStringLiteral("Ready...")}));
        QVERIFY(!QFileInfo::exists(m_output + QStringLiteral("first.mp3")));
        QVERIFY(!encoderStillRunning(m_programFolder));
        QCOMPARE(Form1->progressBar()->value(), 0);
    }

    // Menu > Convert the failed ones again converts the rows that failed, were
    // stopped, or that the Stop never reached, and no others: a completed row
    // stays as it is, and so does a row added after the batch. The batch
    // line counts the rows that run. The entry is there only while no batch
    // runs and a row is to be converted again.
    void convertTheFailedOnesAgain()
    {
        const QString gate = m_sources + QStringLiteral("/again-gate");
        const QString lastGate = m_sources + QStringLiteral("/again-last-gate");
        QFile::remove(gate);
        QFile::remove(lastGate);
        const QString fails =
            fakeSource(QStringLiteral("again-fails.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        Form1->addFiles({fakeSource(QStringLiteral("again-works.avi")), fails,
                         fakeSource(QStringLiteral("again-held.avi"), QStringLiteral("until=") + gate),
                         fakeSource(QStringLiteral("again-last.avi"), QStringLiteral("until=") + lastGate)});
        QVERIFY(!convertFailedAgainEntry()->isEnabled());
        bool enabledDuringBatch = true;
        whenStatus(2, QStringLiteral("Converting..."), [&] {
            QTest::mouseClick(button("btnStop"), Qt::LeftButton);
            enabledDuringBatch = convertFailedAgainEntry()->isEnabled();
        });
        convert();
        QVERIFY(!enabledDuringBatch);
        const QString done = QStringLiteral("Completed!");
        const QString ready = QStringLiteral("Ready...");
        QCOMPARE(statuses(),
                 (QStringList{done, QStringLiteral("Error: Unknown encoder"), QStringLiteral("Stopped"), ready}));
        Form1->addFiles({fakeSource(QStringLiteral("again-late.avi"))});
        QVERIFY(convertFailedAgainEntry()->isEnabled());

        QVERIFY(FakeEncoder::MakeSource(fails));
        QVERIFY(writeFile(gate));
        FakeEncoder::ClearInvocations(m_programFolder);
        QString lineOfTheLast;
        whenStatus(3, QStringLiteral("Converting..."), [&] {
            lineOfTheLast = Form1->lblBatch()->text();
            QVERIFY(writeFile(lastGate));
        });
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        convertFailedAgainEntry()->trigger();
        QVERIFY(Form1->isConverting());
        const QStringList atStart = statuses();
        QVERIFY(!convertFailedAgainEntry()->isEnabled());
        QVERIFY(ended.wait(120000));
        // The rows to convert again are ready from the start, the first one under way.
        QCOMPARE(atStart, (QStringList{done, QStringLiteral("Converting..."), ready, ready, ready}));
        QVERIFY2(lineOfTheLast.startsWith(QStringLiteral("File 3 of 3 · ")), qPrintable(lineOfTheLast));
        QCOMPARE(statuses(), (QStringList{done, done, done, done, ready}));
        QStringList converted;
        for (const QStringList &run : FakeEncoder::Invocations(m_programFolder))
            converted << QFileInfo(run.value(run.indexOf(QStringLiteral("-i")) + 1)).fileName();
        converted.sort();
        QCOMPARE(converted,
                 (QStringList{QStringLiteral("again-fails.avi"), QStringLiteral("again-held.avi"),
                              QStringLiteral("again-last.avi")}));
        QVERIFY(!convertFailedAgainEntry()->isEnabled());
        QCOMPARE(toolButtons(), (QList<bool>{true, true, true, true, false}));
    }

    // The row menu's "Convert again" converts those of the selected rows that
    // are to be converted again; a failed row not selected stays failed.
    void rowMenuConvertsTheSelectedAgain()
    {
        const QString first =
            fakeSource(QStringLiteral("selected-fails.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        const QString second =
            fakeSource(QStringLiteral("other-fails.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        Form1->addFiles({fakeSource(QStringLiteral("selected-works.avi")), first, second});
        convert();
        const QString failed = QStringLiteral("Error: Unknown encoder");
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Completed!"), failed, failed}));
        const QString entry = QStringLiteral("Convert again");
        selectRows({0});
        QVERIFY(!rowMenuEntryEnabled(0, entry, false));

        QVERIFY(FakeEncoder::MakeSource(first));
        QVERIFY(FakeEncoder::MakeSource(second));
        FakeEncoder::ClearInvocations(m_programFolder);
        selectRows({0, 1});
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        QVERIFY(rowMenuEntryEnabled(1, entry, true));
        QVERIFY(ended.wait(120000));
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Completed!"), QStringLiteral("Completed!"), failed}));
        QCOMPARE(FakeEncoder::Runs(m_programFolder).size(), 1);
        QVERIFY(convertFailedAgainEntry()->isEnabled());
    }

    // Pause in the Stop button's menu holds the encoder; the rows and the
    // batch line say so, and the entry offers Resume, which lets the batch
    // go on; Stop ends a paused batch as a running one.
    void pauseThroughTheWindow_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("resumed") << false;
        QTest::newRow("stopped while paused") << true;
    }
    void pauseThroughTheWindow()
    {
        QFETCH(bool, stop);
        FakeEncoder::ClearInvocations(m_programFolder);
        const QString gate = m_sources + QStringLiteral("/gate");
        QFile::remove(gate);
        Form1->addFiles({fakeSource(QStringLiteral("held.avi"), QStringLiteral("until=") + gate),
                         fakeSource(QStringLiteral("next.avi"))});
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        QTest::mouseClick(button("btnConvert"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_programFolder).size(), 1, 60000);
        const qint64 encoder = FakeEncoder::Runs(m_programFolder).first().value(QStringLiteral("pid")).toInteger();
        QTRY_COMPARE_WITH_TIMEOUT(status(0), QStringLiteral("Converting..."), 60000);

        QCOMPARE(chooseStopMenuEntry(), QStringLiteral("Pause"));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(encoder), 'T', 60000);
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Paused"), QStringLiteral("Ready...")}));
        QVERIFY2(Form1->lblBatch()->text().endsWith(QStringLiteral(" · paused")),
                 qPrintable(Form1->lblBatch()->text()));
        QCOMPARE(toolButtons(), (QList<bool>{false, false, false, false, true}));
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));

        if (stop) {
            QTest::mouseClick(button("btnStop"), Qt::LeftButton);
            QVERIFY(ended.wait(60000));
            QCOMPARE(statuses(), (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
            // Neither the output nor its temporary file.
            QCOMPARE(QDir(m_output).entryList({QStringLiteral("held.*"), QStringLiteral(".held.*")},
                                              QDir::Files | QDir::Hidden),
                     QStringList());
            QVERIFY(!TestSupport::ProcessRuns(encoder));
        } else {
            QCOMPARE(chooseStopMenuEntry(), QStringLiteral("Resume"));
            QVERIFY(ended.wait(60000));
            QCOMPARE(statuses(), (QStringList{QStringLiteral("Completed!"), QStringLiteral("Completed!")}));
            QFile::remove(m_output + QStringLiteral("held.mp3"));
            QFile::remove(m_output + QStringLiteral("next.mp3"));
        }
        QAction *pause = Form1->findChild<QAction *>(QStringLiteral("actPause"));
        QVERIFY(pause && !pause->isEnabled());
        QCOMPARE(pause->text(), QStringLiteral("Pause"));
    }

    void closingDuringARun_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close box") << false;
        QTest::newRow("Exit") << true;
    }

    void closingDuringARun()
    {
        QFETCH(bool, byExit);
        FrmSettings->shutdownBox()->setChecked(true); // the end of batch still runs
        Form1->addFiles(
            {fakeSource(QStringLiteral("long.avi"), QStringLiteral("hang=1")), fakeSource(QStringLiteral("next.avi"))});
        bool visibleAfterClose = false;
        whenStatus(0, QStringLiteral("Converting..."), [&] {
            if (byExit)
                Form1->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
            else
                Form1->windowHandle()->close(); // as the window manager's close box does
            visibleAfterClose = Form1->isVisible();
        });
        convert();

        QVERIFY(visibleAfterClose);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form1->runState().AppClosing);
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!encoderStillRunning(m_programFolder));
        QCOMPARE(TestSupport::ShutdownRequests(), 1);
    }

    void programEndsWhenTheClosedRunHasReturned()
    {
        // The program's own message loop: closing the main window ends it.
        Form1->addFiles(
            {fakeSource(QStringLiteral("long.avi"), QStringLiteral("hang=1")), fakeSource(QStringLiteral("next.avi"))});
        whenStatus(0, QStringLiteral("Converting..."), [] { Form1->windowHandle()->close(); });
        bool runReturned = false;
        QStringList statusesWhenReturned;
        connect(Form1, &MainWindow::batchEnded, this, [&] {
            runReturned = true;
            statusesWhenReturned = statuses();
        });
        QTimer::singleShot(0, qApp, [] { QTest::mouseClick(button("btnConvert"), Qt::LeftButton); });
        QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(99); }); // never hang the suite
        const int result = QApplication::exec();
        QCOMPARE(result, 0);
        QVERIFY(runReturned);
        QCOMPARE(statusesWhenReturned, (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!encoderStillRunning(m_programFolder));
    }

    // No window pauses a batch: while one is open, the first row's encoder
    // ends, its row settles and the next row starts.
    void runGoesOnUnderWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("simultaneous");
        for (const char *window : {"settings window", "encoder options window", "row menu", "warning box"}) {
            for (const int simultaneous : {1, 2})
                QTest::addRow("%s, %d at once", window, simultaneous) << QString::fromLatin1(window) << simultaneous;
        }
    }
    void runGoesOnUnderWindow()
    {
        QFETCH(QString, window);
        QFETCH(int, simultaneous);
        FrmSettings->seSimultaneous()->setValue(simultaneous);
        const int atOnce = FrmSettings->simultaneousConversions();
        const QString go = m_sources + QStringLiteral("/go-") + QString::number(qHash(QTest::currentDataTag()));
        const QString hold = go + QStringLiteral("-hold");
        // The first row ends when told to; the others hold their slots, so
        // that the next row can only start in the first row's.
        QStringList files{fakeSource(QStringLiteral("first.avi"), QStringLiteral("until=") + go)};
        for (int row = 1; row <= atOnce; ++row)
            files << fakeSource(QStringLiteral("held%1.avi").arg(row), QStringLiteral("until=") + hold);
        Form1->addFiles(files);
        const int next = atOnce;

        bool settledUnderWindow = false;
        bool stillOpen = false;
        whenStatus(0, QStringLiteral("Converting..."), [&] {
            underWindow(window, [&](QWidget *open) {
                QVERIFY(writeFile(go));
                QTRY_VERIFY_WITH_TIMEOUT(status(0) == QLatin1String("Completed!")
                                             && status(next).startsWith(QLatin1String("Converting...")),
                                         30000);
                settledUnderWindow = true;
                stillOpen = open->isVisible();
                QVERIFY(writeFile(hold));
            });
        });
        convert();
        FrmSettings->seSimultaneous()->setValue(1);
        QVERIFY(settledUnderWindow);
        QVERIFY(stillOpen);
        QCOMPARE(statuses(), QStringList(atOnce + 1, QStringLiteral("Completed!")));
    }

    // One at a time the bar follows the current file and the row says
    // "Converting..."; several at once, the bar shows the batch and each row
    // its percent.
    void progressBarFollows_data()
    {
        QTest::addColumn<int>("simultaneous");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two at once") << 2;
    }
    void progressBarFollows()
    {
        QFETCH(int, simultaneous);
        FrmSettings->seSimultaneous()->setValue(simultaneous);
        const int atOnce = FrmSettings->simultaneousConversions();
        // Each encoder runs long enough for several of the batch's one-second
        // looks to find it under way, however late a loaded machine starts it.
        Form1->addFiles(
            {fakeSource(QStringLiteral("seven.avi"), QStringLiteral("duration=00:00:07.00\nsteps=5\npace=800")),
             fakeSource(QStringLiteral("eleven.avi"), QStringLiteral("duration=00:00:11.00\nsteps=5\npace=800"))});
        QList<int> maximums;
        QTimer rangeWatch;
        connect(&rangeWatch, &QTimer::timeout, this, [&] {
            // An empty bar has the range 0 to 1.
            const int maximum = Form1->progressBar()->maximum();
            if (maximum > 1 && (maximums.isEmpty() || maximums.last() != maximum))
                maximums << maximum;
        });
        rangeWatch.start(10);
        QStringList converting;
        const auto textWatch =
            connect(Form1->jobList()->model(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &first) {
                const QString text = JobText(first.row(), 2);
                if (text.startsWith(QLatin1String("Converting...")))
                    converting << text;
            });
        convert();
        rangeWatch.stop();
        disconnect(textWatch);
        FrmSettings->seSimultaneous()->setValue(1);
        QCOMPARE(statuses(), QStringList(2, QStringLiteral("Completed!")));
        if (atOnce == 1) {
            QCOMPARE(maximums, (QList<int>{7, 11}));
            converting.removeDuplicates();
            QCOMPARE(converting, QStringList{QStringLiteral("Converting...")});
        } else {
            QCOMPARE(Form1->progressBar()->maximum(), 18);
            QVERIFY(!maximums.contains(7));
            QVERIFY(!converting.filter(QStringLiteral("%")).isEmpty());
        }
        QCOMPARE(Form1->progressBar()->value(), 0);
    }

    // A session save (the desktop's "save session", or a logout that is
    // cancelled later) is no end: the batch goes on.
    void sessionSaveLeavesTheBatchRunning()
    {
        EndTestProgramOnRequest();
        auto manager = qApp->findChild<QSessionManager *>();
        if (!manager)
            QSKIP("no session manager here");
        Form1->addFiles({fakeSource(QStringLiteral("saved.avi"), QStringLiteral("steps=4\npace=300")),
                         fakeSource(QStringLiteral("after.avi"))});
        bool goesOn = false;
        whenStatus(0, QStringLiteral("Converting..."), [&] {
            emit qApp->commitDataRequest(*manager);
            emit qApp->saveStateRequest(*manager);
            QCoreApplication::processEvents();
            goesOn = Form1->isConverting() && Form1->isVisible();
        });
        convert();
        QVERIFY(goesOn);
        QVERIFY(Form1->isVisible());
        QCOMPARE(statuses(), QStringList(2, QStringLiteral("Completed!")));
    }

    // The end of the session quits the application: with the Settings window
    // open, the batch ends at once, the window closes and the program ends.
    void quitWithSettingsOpen()
    {
        Form1->addFiles(
            {fakeSource(QStringLiteral("long.avi"), QStringLiteral("hang=1")), fakeSource(QStringLiteral("next.avi"))});
        bool settingsWasOpen = false;
        whenStatus(0, QStringLiteral("Converting..."), [&] {
            underWindow(QStringLiteral("settings window"), [&](QWidget *) {
                settingsWasOpen = true;
                QCoreApplication::quit();
            });
        });
        QTimer::singleShot(0, qApp, [] { QTest::mouseClick(button("btnConvert"), Qt::LeftButton); });
        QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(99); }); // never hang the suite
        const int result = QApplication::exec();
        QCOMPARE(result, 0);
        QVERIFY(settingsWasOpen);
        QVERIFY(!FrmSettings->isVisible());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Stopped"), QStringLiteral("Ready...")}));
        QVERIFY(!QFileInfo::exists(m_output + QStringLiteral("long.mp3")));
        QVERIFY(!encoderStillRunning(m_programFolder));
    }

    void shutdownAskedOnce_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("requests");
        QTest::newRow("unchecked") << false << false << 0;
        QTest::newRow("checked, batch done") << true << false << 1;
        QTest::newRow("checked, batch stopped") << true << true << 1;
    }

    void shutdownAskedOnce()
    {
        QFETCH(bool, checked);
        QFETCH(bool, stop);
        QFETCH(int, requests);
        FrmSettings->shutdownBox()->setChecked(checked);
        Form1->addFiles({fakeSource(QStringLiteral("one.avi"), stop ? QStringLiteral("hang=1") : QString()),
                         fakeSource(QStringLiteral("two.avi")), m_sources + QStringLiteral("/missing.avi")});
        if (stop)
            whenStatus(0, QStringLiteral("Converting..."),
                       [] { QTest::mouseClick(button("btnStop"), Qt::LeftButton); });
        convert();
        QCOMPARE(TestSupport::ShutdownRequests(), requests);
        if (!stop) {
            QCOMPARE(statuses(),
                     (QStringList{QStringLiteral("Completed!"), QStringLiteral("Completed!"),
                                  QStringLiteral("Error: cannot find the file")}));
            // The missing file left a maximum of 0: an empty bar, not Qt's busy indicator.
            QVERIFY(Form1->progressBar()->maximum() > Form1->progressBar()->minimum());
            QCOMPARE(Form1->progressBar()->value(), 0);
        }
    }

    // The box sends each output beside its video: the output folder's
    // controls are off and the folder need not exist. Its state is stored at
    // once and comes back with the next start.
    void besideTheVideo()
    {
        const QString a = fakeSource(QStringLiteral("beside/a/clip.avi"));
        const QString b = fakeSource(QStringLiteral("beside/b/clip.avi"));
        QCheckBox *box = Form1->cbxBesideVideo();
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxBesideVideo")));
        const QList<bool> folderControls{Form1->edOutputDir()->isEnabled(),
                                         Form1->findChild<QPushButton *>(QStringLiteral("btnBrowse"))->isEnabled(),
                                         Form1->findChild<QPushButton *>(QStringLiteral("btnOpenFolder"))->isEnabled()};
        QCOMPARE(folderControls, (QList<bool>{false, false, false}));

        Form1->edOutputDir()->setText(QString());
        Form1->addFiles({a, b});
        convert();
        QCOMPARE(statuses(), QStringList(2, QStringLiteral("Completed!")));
        QCOMPARE(FileSize(m_sources + QStringLiteral("/beside/a/clip.mp3")), qint64(20000));
        QCOMPARE(FileSize(m_sources + QStringLiteral("/beside/b/clip.mp3")), qint64(20000));

        DestroyTestWindows();
        CreateTestWindows();
        QVERIFY(Form1->cbxBesideVideo()->isChecked());
        QVERIFY(!Form1->edOutputDir()->isEnabled());
        Form1->cbxBesideVideo()->setChecked(false);
        QVERIFY(Form1->edOutputDir()->isEnabled());
        QVERIFY(!SettingsStore::readBool(QStringLiteral("cbxBesideVideo")));
    }

    // With the setting on, a video whose audio file is there, as long as its
    // sound, is skipped and its file left as it is.
    void skipConverted()
    {
        const QString clip = fakeSource(QStringLiteral("skip.avi"));
        QFile existing(m_output + QStringLiteral("skip.mp3"));
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write(QByteArray(6000, 'x')) == 6000);
        existing.close();
        QVERIFY(FakeEncoder::SetProbeDurations(
            m_programFolder, {{clip, QStringLiteral("2.0")}, {existing.fileName(), QStringLiteral("2.0")}}));
        FrmSettings->cbxSkipConverted()->setChecked(true);
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxSkipConverted")));
        Form1->addFiles({clip});
        convert();
        FrmSettings->cbxSkipConverted()->setChecked(false);
        QCOMPARE(statuses(), QStringList{QStringLiteral("Skipped: already converted")});
        QCOMPARE(ReadFileBytes(m_output + QStringLiteral("skip.mp3")), QByteArray(6000, 'x'));
    }

    // With "Keep the folders of added folders" on, a folder added brings its
    // whole tree but for hidden folders and links to folders, and each
    // output goes under the output folder where its video lay, from the
    // folder's own name on; a file added by itself goes into the output
    // folder. No column of the list shows the folders.
    void keptFolders()
    {
        const QString videos = m_sources + QStringLiteral("/kept/Videos");
        for (const char *name : {"kept/Videos/a.avi", "kept/Videos/Trip/day1.avi", "kept/Videos/Trip/day1.mkv",
                                 "kept/Videos/Trip/Night/day1.avi", "kept/Videos/.hidden/c.avi"})
            fakeSource(QLatin1String(name));
        QVERIFY(QFile::link(videos, videos + QStringLiteral("/Trip/Back")));
        const QString loose = fakeSource(QStringLiteral("kept/loose.avi"));
        const QString output = TestSupport::NewFolder(QStringLiteral("kept"));
        Form1->edOutputDir()->setText(output);
        FrmSettings->cbxKeepFolders()->setChecked(true);
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxKeepFolders")));

        Form1->addFiles({loose});
        Form1->addPaths({videos});
        QStringList rows;
        for (int row = 0; row < JobRows(); ++row)
            rows << JobText(row, 0);
        QCOMPARE(
            rows,
            (QStringList{loose, videos + QStringLiteral("/a.avi"), videos + QStringLiteral("/Trip/day1.avi"),
                         videos + QStringLiteral("/Trip/day1.mkv"), videos + QStringLiteral("/Trip/Night/day1.avi")}));
        QCOMPARE(Form1->jobList()->model()->columnCount(), 3);
        convert();
        FrmSettings->cbxKeepFolders()->setChecked(false);
        QCOMPARE(statuses(), QStringList(5, QStringLiteral("Completed!")));
        QStringList tree;
        QDirIterator files(output, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            tree << QDir(output).relativeFilePath(files.next());
        tree.sort();
        QCOMPARE(tree,
                 (QStringList{QStringLiteral("Videos/Trip/Night/day1.mp3"), QStringLiteral("Videos/Trip/day1 (2).mp3"),
                              QStringLiteral("Videos/Trip/day1.mp3"), QStringLiteral("Videos/a.mp3"),
                              QStringLiteral("loose.mp3")}));
    }

    // "Keep the video's date" in the settings reaches the batch: the audio
    // file has its video's times.
    void videosDateKept()
    {
        const QString video = fakeSource(QStringLiteral("dated/film.avi"));
        QVERIFY(TestSupport::SetFileTimes(video, TestSupport::kPastAccessedNs, TestSupport::kPastModifiedNs));
        const QString output = TestSupport::NewFolder(QStringLiteral("dated"));
        Form1->edOutputDir()->setText(output);
        FrmSettings->cbxKeepDates()->setChecked(true);
        Form1->addFiles({video});
        convert();
        FrmSettings->cbxKeepDates()->setChecked(false);
        QCOMPARE(statuses(), QStringList{QStringLiteral("Completed!")});
        const Platform::FileStamp audio = Platform::StampOfFile(output + QStringLiteral("/film.mp3"));
        QCOMPARE(audio.modifiedNs, TestSupport::kPastModifiedNs);
        QCOMPARE(audio.accessedNs, TestSupport::kPastAccessedNs);
    }

    // Videos whose names hold any bytes, added as a drop adds them: each is
    // converted, its output under its own name's bytes, in folders kept
    // under theirs; the hidden companion beside one is left out.
    void namesOfBytes()
    {
        const QString archive = m_sources + QLatin1Char('/') + Platform::DecodeFileName("Caf\xe9");
        QStringList videos;
        for (const char *name : {"a\xff.avi", "n\nl.avi", "x\x1b]0;T\x07.avi"})
            videos << fakeSource(Platform::DecodeFileName("Caf\xe9/") + QString::fromLatin1(name));
        fakeSource(Platform::DecodeFileName("Caf\xe9/._a\xff.avi"));
        const QString single = fakeSource(Platform::DecodeFileName("d\xe9j\xe0.avi"));
        const QString output = TestSupport::NewFolder(QStringLiteral("bytes"));
        Form1->edOutputDir()->setText(output);
        FrmSettings->cbxKeepFolders()->setChecked(true);
        Form1->addPaths({single, archive});
        QCOMPARE(Form1->jobCount(), 4);
        convert();
        FrmSettings->cbxKeepFolders()->setChecked(false);
        QCOMPARE(statuses(), QStringList(4, QStringLiteral("Completed!")));
        const QString kept = Platform::DecodeFileName("Caf\xe9");
        QCOMPARE(TestSupport::NamesIn(output), (QStringList{kept, Platform::DecodeFileName("d\xe9j\xe0.mp3")}));
        QStringList audio;
        for (const QString &video : std::as_const(videos))
            audio << QFileInfo(video).completeBaseName() + QStringLiteral(".mp3");
        audio.sort();
        QCOMPARE(TestSupport::NamesIn(output + QLatin1Char('/') + kept), audio);
    }

    // A failed row keeps the encoder's log: its context menu and a double
    // click show it, scrolled to the end; Remove, Clear and the end of the
    // program delete it. A completed row has none.
    void failedRowLog()
    {
        const QString failing = QStringLiteral("noise=1\noutput=0\nexit=1\nlast=the encoder gave up");
        Form1->addFiles({fakeSource(QStringLiteral("fails.avi"), failing), fakeSource(QStringLiteral("works.avi")),
                         fakeSource(QStringLiteral("fails too.avi"), failing)});
        convert();
        QCOMPARE(statuses(),
                 (QStringList{QStringLiteral("Error: the encoder gave up"), QStringLiteral("Completed!"),
                              QStringLiteral("Error: the encoder gave up")}));
        const QString first = Form1->FailedLogOf(0);
        const QString second = Form1->FailedLogOf(2);
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(first != second);
        QVERIFY(Form1->FailedLogOf(1).isEmpty());

        QVERIFY(!rowMenuEntryEnabled(1, false));
        doubleClickRow(1);
        QVERIFY(!logWindow());

        QVERIFY(rowMenuEntryEnabled(0, true));
        QTRY_VERIFY(logWindow());
        QDialog *window = logWindow();
        auto text = window->findChild<QPlainTextEdit *>();
        QVERIFY(text->isReadOnly());
        QVERIFY(text->toPlainText().trimmed().endsWith(QLatin1String("the encoder gave up")));
        QVERIFY(text->verticalScrollBar()->maximum() > 0);
        QTRY_COMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
        window->close();
        QTRY_VERIFY(!logWindow());

        doubleClickRow(2);
        QTRY_VERIFY(logWindow());
        logWindow()->close();

        Form1->jobList()->setCurrentIndex(Form1->jobList()->model()->index(0, 0));
        QTest::mouseClick(button("btnRemove"), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(QFileInfo::exists(second));
        QCOMPARE(Form1->FailedLogOf(1), second); // moved up with its row
        QTest::mouseClick(button("btnClearAll"), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(second));

        Form1->addFiles({fakeSource(QStringLiteral("fails.avi"), failing)});
        convert();
        const QString last = Form1->FailedLogOf(0);
        QVERIFY(QFileInfo::exists(last));
        DestroyTestWindows();
        QVERIFY(!QFileInfo::exists(last));
    }

    void realConversionWithTheWindowsSettings()
    {
        if (TestSupport::RealEncoder().isEmpty() || TestSupport::RealProbe().isEmpty())
            QSKIP("ffmpeg and ffprobe are needed");
        SetProgramFolder(TestSupport::NewFolder(QStringLiteral("no-bundled-encoder")));
        const QString clip = TestSupport::NewFolder(QStringLiteral("clips")) + QStringLiteral("/holiday clip.mp4");
        QVERIFY(TestSupport::MakeClip(clip, 2));
        Form1->addFiles({clip});

        Form1->cbAudioCodec()->setCurrentIndex(5);            // FLAC
        FrmEncoderOptions->cbFrequency()->setCurrentIndex(1); // 44100 Hz
        FrmEncoderOptions->cbChannels()->setCurrentIndex(0);  // mono
        convert();
        Form1->cbAudioCodec()->setCurrentIndex(0);
        FrmEncoderOptions->cbFrequency()->setCurrentIndex(2);
        FrmEncoderOptions->cbChannels()->setCurrentIndex(1);

        QCOMPARE(statuses(), QStringList{QStringLiteral("Completed!")});
        const QString output = m_output + QStringLiteral("holiday clip.flac");
        QVERIFY(QFileInfo::exists(output));
        const auto audio = TestSupport::ProbeAudio(output);
        QCOMPARE(audio.value(QStringLiteral("codec_name")), QStringLiteral("flac"));
        QCOMPARE(audio.value(QStringLiteral("sample_rate")), QStringLiteral("44100"));
        QCOMPARE(audio.value(QStringLiteral("channels")), QStringLiteral("1"));
        QCOMPARE(Form1->progressBar()->maximum(), 2);
        QCOMPARE(Form1->progressBar()->value(), 0);
        QCOMPARE(toolButtons(), (QList<bool>{true, true, true, true, false}));
    }
};

AUDIOLYTH_TEST_MAIN(TestConvertWindow)
#include "tst_convertwindow.moc"
