/*
 * Drives the settings window the way a user would and checks three things against each other: what
 * the controls show, what the store holds and which language the windows display. The windows
 * start with built-in values; a test prepares the store file first if it needs one, then calls
 * loadStoredChoices(), and from there on a click or key must reach the store at once. A language
 * change must also relabel the separate encoder options window. The active language file and the
 * program folder are state outside the windows, so tests that change them affect later ones unless
 * they are set back.
 */
#include "common/localfiles.h"
#include "language/language.h"
#include "settings/store/settingsstore.h"
#include "settings/windows/encoderoptionswindow.h"
#include "settings/windows/settingswindow.h"
#include "settingstest.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include <memory>

using namespace SettingsTest;

// The settings window with the encoder options window beside it (both
// owned by a stand-in main window), and a program folder whose "Langs" holds
// a small German file and a few others.
class TestSettingsWindow : public QObject
{
    Q_OBJECT
    QString programFolder;
    std::unique_ptr<QWidget> form1;
    // Both pointers are plain views of children of form1. They are valid only while that form1
    // lives, and newWindows() has to set them again whenever it is replaced.
    EncoderOptionsWindow *options = nullptr;
    SettingsWindow *settings = nullptr;

    // Also used in the middle of a test to imitate the next start of the program: assigning form1
    // destroys the earlier windows, while the store keeps its content for the new ones to load.
    void newWindows()
    {
        form1 = std::make_unique<QWidget>();
        form1->setObjectName(QStringLiteral("Form1"));
        options = new EncoderOptionsWindow(form1.get());
        settings = new SettingsWindow(form1.get());
    }

    // The encoder options label shows whether a language change reaches a window other than the
    // one where it was chosen.
    QString optionsLabel1() const { return options->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }
    QString generalTab() const { return settings->pages()->tabText(0); }

private slots:
    // Runs once before the tests, so the language files are shared by them and must stay
    // unchanged.
    void initTestCase()
    {
        programFolder = TestSupport::NewFolder(QStringLiteral("program"));
        SetProgramFolder(programFolder);
        const QString langs = programFolder + QStringLiteral("/Langs/");
        // The file covers one text in each place checked later: the label of the encoder options,
        // the tab caption, and Form1.btnSettings, whose text becomes the title of the settings
        // window.
        QVERIFY(WriteTextFile(langs + QStringLiteral("Deutsch.ini"),
                              "[Language]\nFrmEncoderOptions.Label1.Caption=Bitrate wählen:\n"
                              "FrmSettings.TabSheet2.Caption=Allgemein\nForm1.btnSettings.Caption=Einstellungen\n"));
        QVERIFY(WriteTextFile(langs + QStringLiteral("Italiano.ini"), "[Language]\n"));
        // The lower-case name tests the order of the list. By character code "alpha" would come
        // after "Deutsch" and "Italiano"; loading() expects it first, so case must not count.
        QVERIFY(WriteTextFile(langs + QStringLiteral("alpha.ini"), "[Language]\n"));
    }
    void init()
    {
        TestSupport::ClearStore();
        // The active language file is not part of the windows and would survive from the test
        // before. The error rows of loading() rely on it being empty at the start.
        SetActiveLanguageFile(QString());
        newWindows();
    }
    void cleanup() { form1.reset(); }

    // Checks the state straight after construction, before loadStoredChoices(): fixed size,
    // default boxes and General as the open page.
    void builtInLayout()
    {
        QCOMPARE(settings->objectName(), QStringLiteral("FrmSettings"));
        QCOMPARE(settings->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(settings->size(), QSize(591, 339));
        QCOMPARE(settings->minimumSize(), settings->maximumSize());
        QCOMPARE(generalTab(), QStringLiteral(" General "));
        QCOMPARE(settings->pages()->tabText(1), QStringLiteral(" Language "));
        QCOMPARE(settings->pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
        QVERIFY(!settings->shutdownWhenDone());
        QVERIFY(settings->notifyOnNewVersion());
        QVERIFY(settings->playSoundWhenDone());
        QVERIFY(!settings->skipConverted());
        // The box shows "English" while its list is still empty, so its text is not bound to an
        // item. The list is filled by loadStoredChoices().
        QCOMPARE(settings->cbLang()->currentText(), QStringLiteral("English"));
        QCOMPARE(settings->cbLang()->count(), 0);
        for (const char *name : {"Bevel2", "PageControl1", "TabSheet2", "TabSheet3", "CheckBox1", "CheckBox2",
                                 "cbxNotifyOnNewVersion", "cbxSkipConverted", "cbLang", "Bevel3", "Panel1", "btnOK"})
            QVERIFY2(settings->findChild<QWidget *>(QString::fromLatin1(name)), name);
        // Building the windows must not write defaults into the store.
        QVERIFY(StoredNames().isEmpty());
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("storeFile");
        QTest::addColumn<QList<bool>>("boxes"); // shut down, notify, sound, skip converted
        QTest::addColumn<QString>("language");  // text of cbLang
        QTest::addColumn<QString>("error");
        // The whole file is compared with this text, so it has to name each entry that loading
        // leaves behind, in the order of the file.
        QTest::addColumn<QByteArray>("storeAfter");
        const QString none;

        // Loading writes the language even when nothing was stored, but not the boxes, which keep
        // their built-in values without an entry.
        QTest::newRow("nothing stored") << QByteArray() << QList<bool>{false, true, true, false} << "English" << none
                                        << QByteArray("cbLang=English\n");
        // Shows which entry belongs to which box: CheckBox2=1 turns shutting down on and
        // CheckBox1=0 turns the sound off, giving true, false, false, true in the order of the
        // column.
        QTest::newRow("stored choices")
            << QByteArray("CheckBox1=0\nCheckBox2=1\ncbLang=Deutsch\ncbxNotifyOnNewVersion=0\ncbxSkipConverted=1\n")
            << QList<bool>{true, false, false, true} << "Deutsch" << none
            << QByteArray("CheckBox1=0\nCheckBox2=1\ncbLang=Deutsch\ncbxNotifyOnNewVersion=0\ncbxSkipConverted=1\n");
        // The stored 2 is read as yes and ends up in the file as 1.
        QTest::newRow("any non-zero number is yes")
            << QByteArray("CheckBox2=2\n") << QList<bool>{true, true, true, false} << "English" << none
            << QByteArray("CheckBox2=1\ncbLang=English\n");
        // A name without a matching file is kept and shown as it is; the windows then use their
        // built-in texts.
        QTest::newRow("language without a file")
            << QByteArray("cbLang=Klingon\n") << QList<bool>{false, true, true, false} << "Klingon" << none
            << QByteArray("cbLang=Klingon\n");
        QTest::newRow("empty language is English") << QByteArray("cbLang=\n") << QList<bool>{false, true, true, false}
                                                   << "English" << none << QByteArray("cbLang=English\n");
        // Loading stops at the first bad value and keeps what came before it. CheckBox1=0 has
        // already turned the sound off, CheckBox2=yes throws, and cbLang=Deutsch is never reached,
        // so "English" stays. The file is left untouched.
        QTest::newRow("wrong type stops the creation")
            << QByteArray("CheckBox1=0\nCheckBox2=yes\ncbLang=Deutsch\n") << QList<bool>{false, true, false, false}
            << "English"
            << "Invalid data type for 'CheckBox2'" << QByteArray("CheckBox1=0\nCheckBox2=yes\ncbLang=Deutsch\n");
        // Here the boxes are past and only the language fails: 5 is a number, not a text. The
        // entry is not overwritten with "English".
        QTest::newRow("language stored as a number")
            << QByteArray("cbLang=5\n") << QList<bool>{false, true, true, false} << "English"
            << "Invalid data type for 'cbLang'" << QByteArray("cbLang=5\n");
    }
    void loading()
    {
        QFETCH(QByteArray, storeFile);
        QFETCH(QList<bool>, boxes);
        QFETCH(QString, language);
        QFETCH(QString, error);
        QFETCH(QByteArray, storeAfter);
        // With an empty column no file is written at all, which is the state of a first start.
        if (!storeFile.isEmpty())
            QVERIFY(WriteStoreFile("[General]\n" + storeFile));

        QCOMPARE(ErrorOf([&] { settings->loadStoredChoices(); }), error);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into several macro arguments.
        QCOMPARE((QList<bool>{settings->shutdownWhenDone(), settings->notifyOnNewVersion(),
                              settings->playSoundWhenDone(), settings->skipConverted()}),
                 boxes);
        QCOMPARE(settings->cbLang()->currentText(), language);
        QCOMPARE(ReadStoreFile().trimmed(), QByteArray("[General]\n" + storeAfter).trimmed());

        // The languages of the folder are listed, and the stored language is
        // applied to the windows unless the creation stopped before.
        QCOMPARE(settings->cbLang()->count(), 3);
        QCOMPARE(settings->cbLang()->itemText(0), QStringLiteral("alpha"));
        // After an error no language has been applied: no file is active, and the tab still has
        // the single blanks of the built-in caption.
        if (!error.isEmpty()) {
            QCOMPARE(ActiveLanguageFile(), QString());
            QCOMPARE(generalTab(), QStringLiteral(" General "));
            return;
        }
        // The path is made from the name alone, so "Klingon" gives a path ending in
        // /Langs/Klingon.ini even though that file does not exist.
        QCOMPARE(ActiveLanguageFile(), programFolder + QStringLiteral("/Langs/") + language + QStringLiteral(".ini"));
        const bool german = language == QLatin1String("Deutsch");
        QCOMPARE(optionsLabel1(), german ? QStringLiteral("Bitrate wählen:") : QStringLiteral("Select bitrate:"));
        // Applying a language sets the tab caption with two blanks on each side, even when the
        // text is the built-in one. The change from " General " to "  General  " thus shows that
        // the step ran.
        QCOMPARE(generalTab(), german ? QStringLiteral("  Allgemein  ") : QStringLiteral("  General  "));
        QCOMPARE(settings->windowTitle(), german ? QStringLiteral("Einstellungen") : QStringLiteral("Settings"));
    }

    // Simultaneous conversions: 1 up to the number of cores, stored as it changes.
    void simultaneousConversions_data()
    {
        QTest::addColumn<QByteArray>("stored"); // "": nothing stored
        QTest::addColumn<int>("shown");         // -1: the number of cores
        QTest::newRow("nothing stored: one at a time") << QByteArray() << 1;
        QTest::newRow("stored one") << QByteArray("1") << 1;
        // The number of cores is known only when the test runs, so -1 stands for it in the table
        // and is replaced in the test.
        QTest::newRow("more than the cores: as many as the cores") << QByteArray("999") << -1;
        QTest::newRow("below one: one") << QByteArray("0") << 1;
    }
    void simultaneousConversions()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, shown);
        // Keeps the count at 1 or more, so that the range from 1 to cores is never empty.
        const int cores = qMax(QThread::idealThreadCount(), 1);
        if (shown < 0)
            shown = cores;
        if (!stored.isEmpty())
            QVERIFY(WriteStoreFile("[General]\nseSimultaneous=" + stored + '\n'));
        settings->loadStoredChoices();
        QCOMPARE(settings->simultaneousConversions(), shown);
        QCOMPARE(settings->seSimultaneous()->maximum(), cores);
        // One step up is possible only below the maximum. With 8 cores and 1 shown, the key must
        // store and show 2; the row for 999 already shows 8 and skips this part, as does a machine
        // with one core.
        if (cores > 1 && shown < cores) {
            settings->show();
            QVERIFY(QTest::qWaitForWindowExposed(settings));
            QTest::keyClick(settings->seSimultaneous(), Qt::Key_Up);
            QCOMPARE(SettingsStore::readInteger(QStringLiteral("seSimultaneous")), shown + 1);
            QCOMPARE(settings->simultaneousConversions(), shown + 1);
        }
    }

    void missingLanguageFolderLeavesTheListEmpty()
    {
        SetProgramFolder(TestSupport::NewFolder(QStringLiteral("bare")));
        settings->loadStoredChoices();
        // Set back before the checks, because a failing check returns at once and would leave the
        // later tests without their language files.
        SetProgramFolder(programFolder);
        QCOMPARE(settings->cbLang()->count(), 0);
        QCOMPARE(settings->cbLang()->currentText(), QStringLiteral("English"));
    }

    void boxesStoreEveryClick()
    {
        settings->loadStoredChoices();
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        // On the box itself: the check box's wide frame is not all clickable.
        QTest::mouseClick(settings->shutdownBox(), Qt::LeftButton, {}, QPoint(6, 8));
        // Shutting down starts off, so the click stores true and the following key stores false.
        // Sound and notification start on, so a single key turns them to false; skipping starts
        // off and becomes true.
        QCOMPARE(SettingsStore::readBool(QStringLiteral("CheckBox2")), true);
        QTest::keyClick(settings->shutdownBox(), Qt::Key_Space);
        QCOMPARE(SettingsStore::readBool(QStringLiteral("CheckBox2")), false);
        QTest::keyClick(settings->playSoundBox(), Qt::Key_Space);
        QCOMPARE(SettingsStore::readBool(QStringLiteral("CheckBox1")), false);
        QTest::keyClick(settings->cbxNotifyOnNewVersion(), Qt::Key_Space);
        QCOMPARE(SettingsStore::readBool(QStringLiteral("cbxNotifyOnNewVersion")), false);
        QTest::keyClick(settings->cbxSkipConverted(), Qt::Key_Space);
        QCOMPARE(SettingsStore::readBool(QStringLiteral("cbxSkipConverted")), true);
        QVERIFY(settings->skipConverted());
        QVERIFY(!settings->playSoundWhenDone());
        QVERIFY(!settings->notifyOnNewVersion());
    }

    // Off at first; a click stores it at once, and the next start loads it.
    void keepFoldersStored()
    {
        settings->loadStoredChoices();
        QVERIFY(!settings->keepFolders());
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTest::keyClick(settings->cbxKeepFolders(), Qt::Key_Space);
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxKeepFolders")));
        QVERIFY(settings->keepFolders());
        QCOMPARE(settings->cbxKeepFolders()->text(), QStringLiteral("Keep the folders of added folders"));

        // New windows with the same store stand for the next start, so the box can be on only
        // because it was loaded.
        newWindows();
        settings->loadStoredChoices();
        QVERIFY(settings->keepFolders());
        QTest::keyClick(settings->cbxKeepFolders(), Qt::Key_Space);
        QVERIFY(!SettingsStore::readBool(QStringLiteral("cbxKeepFolders")));
    }

    // Off at first; a key stores it at once, and the next start loads it.
    void keepDatesStored()
    {
        settings->loadStoredChoices();
        QVERIFY(!settings->keepDates());
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QCOMPARE(settings->cbxKeepDates()->text(), QStringLiteral("Keep the video's date on each audio file"));
        QTest::keyClick(settings->cbxKeepDates(), Qt::Key_Space);
        QVERIFY(SettingsStore::readBool(QStringLiteral("cbxKeepDates")));
        QVERIFY(settings->keepDates());

        newWindows();
        settings->loadStoredChoices();
        QVERIFY(settings->keepDates());
        // Turning the box off in the reloaded window must be stored as well, so loading must not
        // cut the link between box and store.
        QTest::keyClick(settings->cbxKeepDates(), Qt::Key_Space);
        QVERIFY(!SettingsStore::readBool(QStringLiteral("cbxKeepDates")));
    }

    void choosingALanguageRelabelsAtOnce()
    {
        settings->loadStoredChoices();
        settings->show();
        // The language box is on the second page, which must be the current one for the box to be
        // visible and take the focus.
        settings->pages()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QComboBox *box = settings->cbLang();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down); // English is no item: the first, "alpha"
        QTest::keyClick(box, Qt::Key_Down); // "Deutsch"
        QCOMPARE(box->currentText(), QStringLiteral("Deutsch"));
        QCOMPARE(SettingsStore::readString(QStringLiteral("cbLang")), QStringLiteral("Deutsch"));
        // No button is pressed in between: the choice alone stores the name and relabels both
        // windows.
        QCOMPARE(optionsLabel1(), QStringLiteral("Bitrate wählen:"));
        QCOMPARE(generalTab(), QStringLiteral("  Allgemein  "));
    }

    void typingALanguageAppliesEveryKeystroke()
    {
        settings->loadStoredChoices();
        settings->show();
        settings->pages()->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QLineEdit *edit = settings->cbLang()->lineEdit();
        edit->clear();
        const QString name = QStringLiteral("Deutsch");
        for (int i = 0; i < name.size(); ++i) {
            // The name is typed one character at a time, and after each the store must hold just
            // the part typed so far: "D", then "De", up to "Deutsch". Completing the name after
            // the first letter would store too much.
            QTest::keyClick(edit, name[i].toLatin1());
            QCOMPARE(SettingsStore::readString(QStringLiteral("cbLang")), name.left(i + 1));
            // Only the full name has a file in the folder, so the label stays built-in for the
            // first six characters and turns German with the seventh.
            QCOMPARE(optionsLabel1(),
                     i + 1 < name.size() ? QStringLiteral("Select bitrate:") : QStringLiteral("Bitrate wählen:"));
        }
        // Removing one character must undo the translation: "Deutsc" has no file, so the built-in
        // label returns, although the active path still follows the typed name.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(SettingsStore::readString(QStringLiteral("cbLang")), QStringLiteral("Deutsc"));
        QCOMPARE(optionsLabel1(), QStringLiteral("Select bitrate:"));
        QCOMPARE(ActiveLanguageFile(), programFolder + QStringLiteral("/Langs/Deutsc.ini"));
    }

    void opensOnTheGeneralPage()
    {
        form1->setGeometry(50, 60, 900, 700);
        form1->show();
        settings->loadStoredChoices();
        // Leaves the window on the language page, so that the check in the callback can pass only
        // if opening switches back to the general page.
        settings->pages()->setCurrentIndex(1);
        // Has to be set up before showOnGeneralPage(), which returns only once the window is
        // closed; the callback runs meanwhile and is what closes it. It also moves to the language
        // page again, so the second opening has something to reset.
        TestSupport::WhenIdle(50, [this] {
            QCOMPARE(settings->pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
            settings->pages()->setCurrentIndex(1);
            QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        settings->showOnGeneralPage();
        QVERIFY(settings->isHidden());
        // The window must be centred on the main window. Two pixels are allowed because halving an
        // odd length, such as the height 339, rounds.
        QVERIFY(qAbs(settings->frameGeometry().center().x() - form1->frameGeometry().center().x()) <= 2);
        QVERIFY(qAbs(settings->frameGeometry().center().y() - form1->frameGeometry().center().y()) <= 2);

        // The second round ends with close() instead of the OK button; both ways must let
        // showOnGeneralPage() return with the window hidden.
        TestSupport::WhenIdle(50, [this] {
            QCOMPARE(settings->pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
            settings->close();
        });
        settings->showOnGeneralPage();
        QVERIFY(settings->isHidden());
    }
};

AUDIOLYTH_TEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
