// The main window by keyboard alone: where the focus starts and goes on Tab,
// and the keys that fill, convert and stop a batch, with the fake encoder.

#include "app/videofiles.h"
#include "common/localfiles.h"
#include "fakeencoder.h"
#include "programwindows.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

namespace {

QStringList statuses()
{
    QStringList texts;
    for (int i = 0; i < JobRows(); ++i)
        texts << JobText(i, 2);
    return texts;
}

QStringList fileNames()
{
    QStringList names;
    for (int i = 0; i < JobRows(); ++i)
        names << QFileInfo(JobText(i, 0)).fileName();
    return names;
}

// Runs action once, as soon as row shows text; the run keeps the event loop going.
void whenStatus(int row, const QString &text, std::function<void()> action)
{
    auto timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, row, text, action] {
        if (!Form1 || JobRows() <= row || JobText(row, 2) != text)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
    QString m_programFolder;
    QString m_sources;
    QString m_output;
    QStringList m_dialogFiles;
    int m_dialogs = 0;

    QString fakeSource(const QString &name, const QString &behaviour = QString())
    {
        return FakeEncoder::MakeSourceIn(m_sources, name, behaviour);
    }

    // Presses keys where the focus is, in the active main window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase()
    {
        m_programFolder = TestSupport::MakeProgramFolderWithFakeEncoder(QStringLiteral("program"));
        m_sources = TestSupport::NewFolder(QStringLiteral("sources"));
        m_output = TestSupport::NewFolder(QStringLiteral("output")) + QLatin1Char('/');
        SetProgramFolder(m_programFolder);
        SetOpenFilesDialog([this](QWidget *, const QString &) {
            ++m_dialogs;
            return m_dialogFiles;
        });
    }

    void init()
    {
        DestroyTestWindows();
        CreateTestWindows();
        Form1->edOutputDir()->setText(m_output);
        FrmSettings->playSoundBox()->setChecked(false); // no end sound: it would only slow the tests
        Form1->show();
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        m_dialogs = 0;
        m_dialogFiles.clear();
    }

    void cleanupTestCase()
    {
        DestroyTestWindows();
        SetOpenFilesDialog({});
        SetProgramFolder(QString());
    }

    // Tab goes from the Job list down the window, the bottom panel in its own
    // order, and round through the tool buttons at the top.
    void focusStartsInTheJobListAndFollowsTheWindow()
    {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form1->jobList()));
        QStringList order;
        for (int i = 0; i < 12; ++i) {
            order << QApplication::focusWidget()->objectName();
            press(Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("Lv"), QStringLiteral("cbxBesideVideo"), QStringLiteral("edOutputDir"),
                              QStringLiteral("btnOpenFolder"), QStringLiteral("btnBrowse"),
                              QStringLiteral("btnEncoderOptions"), QStringLiteral("cbAudioCodec"),
                              QStringLiteral("btnAddFiles"), QStringLiteral("btnRemove"), QStringLiteral("btnClearAll"),
                              QStringLiteral("btnConvert"), QStringLiteral("Lv")}));
    }

    // Delete takes the selected rows out while the Job list has the focus; in
    // the output folder's field it deletes text as always.
    void deleteRemovesTheSelectedRows_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("in the Job list") << true << QStringList{QStringLiteral("a.avi"), QStringLiteral("c.avi")};
        QTest::newRow("in the folder field")
            << false << QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")};
    }
    void deleteRemovesTheSelectedRows()
    {
        QFETCH(bool, inList);
        QFETCH(QStringList, left);
        Form1->addFiles({fakeSource(QStringLiteral("a.avi")), fakeSource(QStringLiteral("b.avi")),
                         fakeSource(QStringLiteral("c.avi"))});
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(Form1->jobList()->selectionModel()->selectedRows().size(), 1);
        if (!inList) {
            Form1->edOutputDir()->setFocus();
            Form1->edOutputDir()->setCursorPosition(0);
        }
        press(Qt::Key_Delete);
        QCOMPARE(fileNames(), left);
        QCOMPARE(Form1->edOutputDir()->text(), inList ? m_output : m_output.mid(1));
    }

    // Ctrl+O opens the Add dialog, also from a field; not while a batch holds
    // Add back.
    void ctrlOAddsFiles()
    {
        m_dialogFiles = {fakeSource(QStringLiteral("one.avi")), fakeSource(QStringLiteral("two.avi"))};
        Form1->edOutputDir()->setFocus();
        press(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(fileNames(), (QStringList{QStringLiteral("one.avi"), QStringLiteral("two.avi")}));

        m_dialogFiles = {fakeSource(QStringLiteral("three.avi"))};
        Form1->addFiles({fakeSource(QStringLiteral("hang.avi"), QStringLiteral("hang=1"))});
        int dialogsDuringBatch = -1;
        whenStatus(2, QStringLiteral("Converting..."), [&] {
            press(Qt::Key_O, Qt::ControlModifier);
            dialogsDuringBatch = m_dialogs;
            press(Qt::Key_Escape);
        });
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(ended.wait(60000));
        QCOMPARE(dialogsDuringBatch, 1);
    }

    // Ctrl+Return converts as Convert does; Esc stops as Stop does: the file
    // being converted reads "Stopped" and the rest stay ready.
    void ctrlReturnConvertsAndEscStops_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("converted") << false << QStringList{QStringLiteral("Completed!"), QStringLiteral("Completed!")};
        QTest::newRow("stopped") << true << QStringList{QStringLiteral("Stopped"), QStringLiteral("Ready...")};
    }
    void ctrlReturnConvertsAndEscStops()
    {
        QFETCH(bool, stop);
        QFETCH(QStringList, expected);
        Form1->addFiles({fakeSource(stop ? QStringLiteral("slow.avi") : QStringLiteral("first.avi"),
                                    stop ? QStringLiteral("hang=1") : QString()),
                         fakeSource(QStringLiteral("second.avi"))});
        if (stop)
            whenStatus(0, QStringLiteral("Converting..."), [this] { press(Qt::Key_Escape); });
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(Form1->isConverting());
        QVERIFY(ended.wait(60000));
        QCOMPARE(statuses(), expected);
    }

    // Ctrl+P and the Pause key pause a running batch and resume it, from
    // wherever the focus is: the file being converted reads "Paused" and
    // its encoder is held, then it goes on and completes.
    void ctrlPPausesAndResumes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier);
        QTest::newRow("Pause") << int(Qt::Key_Pause) << int(Qt::NoModifier);
    }
    void ctrlPPausesAndResumes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString gate = m_sources + QStringLiteral("/gate");
        QFile::remove(gate);
        FakeEncoder::ClearInvocations(m_programFolder);
        Form1->addFiles({fakeSource(QStringLiteral("held.avi"), QStringLiteral("until=") + gate)});
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(FakeEncoder::Runs(m_programFolder).size(), 1, 60000);
        const qint64 encoder = FakeEncoder::Runs(m_programFolder).first().value(QStringLiteral("pid")).toInteger();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(), QStringList{QStringLiteral("Converting...")}, 60000);

        Form1->edOutputDir()->setFocus();
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(statuses(), QStringList{QStringLiteral("Paused")});
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::ProcessState(encoder), 'T', 60000);
        QCOMPARE(Form1->edOutputDir()->text(), m_output);
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));

        Form1->jobList()->setFocus();
        press(key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(ended.wait(60000));
        QCOMPARE(statuses(), QStringList{QStringLiteral("Completed!")});
        // Without a batch the key does nothing.
        press(key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(!Form1->isConverting());
    }

    // Esc outside a batch changes nothing.
    void escWithoutABatch()
    {
        Form1->addFiles({fakeSource(QStringLiteral("idle.avi"))});
        press(Qt::Key_Escape);
        QVERIFY(!Form1->isConverting());
        QCOMPARE(statuses(), QStringList{QStringLiteral("Ready...")});
        QVERIFY(Form1->isVisible());
    }

    // After a batch with a failed row, F10 and Down reach "Convert the failed
    // ones again", and Return converts that row again, alone.
    void keysConvertTheFailedOnesAgain()
    {
        const QString fails = fakeSource(QStringLiteral("fails.avi"), QStringLiteral("error=Unknown encoder 'x'"));
        Form1->addFiles({fakeSource(QStringLiteral("fine.avi")), fails});
        QSignalSpy ended(Form1, &MainWindow::batchEnded);
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(ended.wait(60000));
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Completed!"), QStringLiteral("Error: Unknown encoder")}));
        QVERIFY(FakeEncoder::MakeSource(fails));
        const qsizetype runs = FakeEncoder::Runs(m_programFolder).size();

        press(Qt::Key_F10);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QTest::keyClick(menu, Qt::Key_Down);
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("ConvertFailedAgain1"));
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(ended.wait(60000));
        QCOMPARE(statuses(), QStringList(2, QStringLiteral("Completed!")));
        QCOMPARE(FakeEncoder::Runs(m_programFolder).size(), runs + 1);
    }

    // F10 opens the first menu on its first item, from which the keyboard
    // reaches every command.
    void f10OpensTheMenu()
    {
        press(Qt::Key_F10);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCOMPARE(menu->objectName(), QStringLiteral("Menu1"));
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->objectName(), QStringLiteral("Settings1"));
        menu->close();
    }
};

AUDIOLYTH_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
