// The main window as built: its frame, its controls by name and place, the
// menu, the links, the secondary windows it opens, and closing when idle.

#include "buildconfig.h"
#include "conversion/formats/audioformats.h"
#include "conversion/formats/optionlists.h"
#include "programwindows.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

// Compares the live main window, reached through the global Form1, with literal names, positions,
// texts and table entries. Qt Test runs the private slots in the order they are declared, and a
// slot ending in _data supplies the rows for the slot of the same name. One set of windows, made
// in initTestCase(), is shared until closing(), which rebuilds it because closing uses a window
// up. Links are checked through URL handlers that store each address in m_opened. Slots that open
// a second window arrange beforehand for it to be inspected and dismissed while it is open.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;

    // Searches all descendants of Form1 by object name and gives null when no widget has it. Menu
    // actions are not widgets, so links() looks those up separately.
    QWidget *control(const QString &name) const { return Form1->findChild<QWidget *>(name); }

public slots:
    // QDesktopServices calls this by the name given as a string in initTestCase(), so it must stay
    // a slot taking one QUrl, and a rename has to change that string too.
    void recordOpened(const QUrl &url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        // With these handlers set, opening a URL of one of the three schemes lands in
        // recordOpened() and starts no browser or file manager.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "recordOpened");
        CreateTestWindows();
        Form1->show();
        // Later slots depend on a window that is really on screen: tabOrder() skips invisible
        // widgets and links() sends mouse clicks.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanupTestCase()
    {
        DestroyTestWindows();
        // The handlers point at this object, so they are taken back before it is destroyed.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void frame()
    {
        QCOMPARE(Form1->objectName(), QStringLiteral("Form1"));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Audiolyth v1.2"));
        QCOMPARE(Form1->centralWidget()->size(), QSize(660, 516));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        // The menu bar's height depends on style and font, so it is read from the window and not
        // written as a number; only the 516 below it is fixed.
        QCOMPARE(Form1->height(), 516 + Form1->menuBar()->height());
        const Qt::WindowFlags flags = Form1->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(Form1->centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(control(QStringLiteral("Panel1"))->palette().color(QPalette::Window), QColor(235, 235, 235));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // Geometry is in the coordinates of the widget's own parent, not of the window. The tool
        // strip starts at y 65, so a button at y 4 inside it is 69 down in the central widget.
        auto row = [](const char *name, const char *className, QRect geometry, const char *text, bool enabled = true) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << geometry
                                << QString::fromLatin1(text) << enabled;
        };
        row("Image1", "QLabel", {0, 0, 660, 65}, "");
        row("Image2", "QLabel", {407, 23, 61, 24}, "");
        row("toolStrip", "ToolStrip", {0, 65, 660, 35}, "");
        row("btnAddFiles", "QToolButton", {16, 4, 113, 24}, "Add");
        row("btnRemove", "QToolButton", {144, 4, 113, 24}, "Remove");
        row("btnClearAll", "QToolButton", {272, 4, 113, 24}, "Clear");
        row("btnConvert", "QToolButton", {400, 4, 113, 24}, "Convert");
        // The one row expected to be disabled: nothing is being converted while this table is
        // checked.
        row("btnStop", "QToolButton", {528, 4, 113, 24}, "Stop", false);
        row("Lv", "QTreeView", {16, 120, 625, 202}, "");
        row("ProgressBar1", "QProgressBar", {16, 339, 625, 22}, "");
        // The vertical numbers join up: the bevel covers 378 and 379, Panel1 starts at 380, and
        // 380 + 136 gives the 516 that frame() expects. Changing one height means moving what lies
        // below it.
        row("Bevel2", "QFrame", {0, 378, 660, 2}, "");
        row("Panel1", "QFrame", {0, 380, 660, 136}, "");
        row("cbxBesideVideo", "QCheckBox", {300, 12, 341, 20}, "Save beside each video");
        row("edOutputDir", "QLineEdit", {16, 33, 437, 24}, "");
        row("btnBrowse", "QPushButton", {460, 32, 39, 26}, "...");
        row("btnOpenFolder", "QPushButton", {505, 32, 136, 26}, "Open");
        row("cbAudioCodec", "CodecList", {16, 89, 201, 24}, "");
        row("btnEncoderOptions", "QPushButton", {224, 88, 156, 26}, "Encoder options...");
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QWidget *widget = control(name);
        // A missing control ends the row here with its name in the message, before the pointer is
        // used.
        QVERIFY2(widget, qPrintable(name));
        // This is the exact class from the meta-object, so a subclass such as ToolStrip or
        // CodecList must declare Q_OBJECT to be reported by its own name.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->isEnabled(), enabled);
        // Only buttons, the check box among them, have their text compared; for the other rows the
        // text column is just a filler.
        if (auto button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), text);
    }

    void labelsAndPictures()
    {
        auto label2 = Form1->findChild<QLabel *>(QStringLiteral("Label2"));
        auto label4 = Form1->findChild<QLabel *>(QStringLiteral("Label4"));
        QCOMPARE(label2->text(), QStringLiteral("Select output folder:"));
        QCOMPARE(label2->pos(), QPoint(16, 14));
        QCOMPARE(label4->text(), QStringLiteral("Select audio codec:"));
        QCOMPARE(label4->pos(), QPoint(16, 70));

        auto banner = Form1->findChild<QLabel *>(QStringLiteral("Image1"));
        // The picture is 734 wide while controls() expects the label to be 660, so the label shows
        // only part of its width.
        QCOMPARE(banner->pixmap().size(), QSize(734, 65));
        auto badge = Form1->findChild<QLabel *>(QStringLiteral("Image2"));
        QCOMPARE(badge->pixmap().size(), QSize(60, 23));
        QCOMPARE(badge->toolTip(), QStringLiteral("Follow us on Facebook"));
        QCOMPARE(badge->cursor().shape(), Qt::PointingHandCursor);

        auto link = Form1->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(QStringLiteral(AUDIOLYTH_WEBSITE_URL).contains(link->text()));
        // Every string contains the empty one, so the check above would also pass for a label
        // without text; this line rules that out.
        QVERIFY(!link->text().isEmpty());
        QCOMPARE(link->pos(), QPoint(493, 27));
        QCOMPARE(link->toolTip(), QStringLiteral("Visit our website"));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->font().bold() && link->font().underline());
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    void toolButtonsLook()
    {
        const auto buttons = Form1->findChild<QWidget *>(QStringLiteral("toolStrip"))->findChildren<QToolButton *>();
        // The count comes first because the loop below would pass without checking anything if no
        // button were found.
        QCOMPARE(buttons.size(), 5);
        for (QToolButton *button : buttons) {
            QCOMPARE(button->font().pointSize(), 9);
            QCOMPARE(button->palette().color(QPalette::Active, QPalette::ButtonText), QColor(30, 57, 91));
            QVERIFY(button->icon().isNull());
        }
    }

    void initialState()
    {
        auto codec = Form1->cbAudioCodec();
        // The formats, then a separator and the built-in presets.
        QCOMPARE(codec->count(), 16);
        QStringList items;
        for (int i = 0; i < codec->count(); ++i)
            items << codec->itemText(i);
        // Eleven formats, one separator and four presets make the 16 entries. The separator has no
        // text and shows up as the empty string at index 11.
        QCOMPARE(
            items,
            (QStringList{QStringLiteral("MP3"), QStringLiteral("MP2"), QStringLiteral("WAV"), QStringLiteral("WMA"),
                         QStringLiteral("OGG"), QStringLiteral("FLAC"), QStringLiteral("AC3"), QStringLiteral("AAC"),
                         QStringLiteral("OPUS"), QStringLiteral("M4A"), QStringLiteral("Original"), QString(),
                         QStringLiteral("Speech for transcription"), QStringLiteral("Podcast"),
                         QStringLiteral("Music archive"), QStringLiteral("Audiobook")}));
        // Each format's codec index, which the encoder settings carry.
        for (int i = 0; i < 11; ++i)
            QCOMPARE(codec->itemData(i).toInt(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8}).at(i));
        QCOMPARE(codec->currentIndex(), 0);
        QVERIFY(!codec->isEditable());
        QCOMPARE(Form1->progressBar()->value(), 0);
        QCOMPARE(Form1->progressBar()->maximum(), 100);
        QCOMPARE(JobRows(), 0);
    }

    // Every list of formats and encoder options shows its table's entries,
    // in its order, with the table's first choice selected: nothing is added
    // beside the table, and the stored defaults are the table's.
    void listsShowTheirTables_data()
    {
        // The rows hold pointers to live lists, so the windows must already exist when this runs
        // and must not be rebuilt before the rows are used.
        QTest::addColumn<QComboBox *>("list");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("initial");
        QTest::addColumn<QList<int>>("codecs"); // the codec index each entry carries
        QStringList formats;
        QList<int> codecs;
        for (const AudioFormat &format : AudioFormats()) {
            formats << format.name;
            // The codec index is not the row number: OPUS is at row 8 but carries 9, M4A at row 9
            // carries 10, and Original at row 10 carries 8.
            codecs << format.codecIndex;
        }
        QTest::newRow("formats") << Form1->cbAudioCodec() << formats << 0 << codecs;
        // These tables have no codec indexes. The empty list they pass tells
        // listsShowTheirTables() to compare every entry and to leave the item data alone.
        const auto row = [](const char *name, QComboBox *list, const OptionList &table) {
            QTest::newRow(name) << list << LabelsOf(table) << table.initial << QList<int>();
        };
        row("bitrates", FrmEncoderOptions->cbBitrate(), BitrateList());
        row("sampling rates", FrmEncoderOptions->cbFrequency(), SamplingRateList());
        row("Opus's sampling rates", FrmEncoderOptions->cbOpusFrequency(), OpusSamplingRateList());
        row("channels", FrmEncoderOptions->cbChannels(), ChannelList());
        row("loudness targets", FrmEncoderOptions->cbLoudnessTarget(), LoudnessTargetList());
    }
    void listsShowTheirTables()
    {
        QFETCH(QComboBox *, list);
        QFETCH(QStringList, labels);
        QFETCH(int, initial);
        QFETCH(QList<int>, codecs);
        QStringList shown;
        QList<int> carried;
        // The codec list's presets follow its formats (initialState).
        const int entries = codecs.isEmpty() ? list->count() : int(codecs.size());
        // For the formats the loop stops at the table's size, before the separator and presets.
        // For the other lists it runs over the list's own count, so an entry missing from the
        // table makes shown longer than labels and fails the comparison.
        for (int i = 0; i < entries; ++i) {
            shown << list->itemText(i);
            carried << list->itemData(i).toInt();
        }
        QCOMPARE(shown, labels);
        QCOMPARE(list->currentIndex(), initial);
        // value() gives an empty string for an index outside the table, so a wrong initial choice
        // shows as a failed comparison and not as a crash.
        QCOMPARE(list->currentText(), labels.value(initial));
        if (!codecs.isEmpty())
            QCOMPARE(carried, codecs);
    }

    void jobListSettings()
    {
        QTreeView *list = Form1->jobList();
        QCOMPARE(list->model()->columnCount(), 3);
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File"));
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
        QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status"));
        // The three columns take 348 + 110 + 163 = 621 of the view's 625 pixels, so widening one
        // means narrowing another to keep them all in view.
        QCOMPARE(list->columnWidth(0), 348);
        QCOMPARE(list->columnWidth(1), 110);
        QCOMPARE(list->columnWidth(2), 163);
        QVERIFY(!list->header()->sectionsClickable());
        QVERIFY(!list->isSortingEnabled());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void menu()
    {
        auto menu1 = Form1->findChild<QMenu *>(QStringLiteral("Menu1"));
        auto help1 = Form1->findChild<QMenu *>(QStringLiteral("Help1"));
        QVERIFY(menu1 && help1);
        QCOMPARE(menu1->title(), QStringLiteral("Menu"));
        QCOMPARE(help1->title(), QStringLiteral("Help"));
        QStringList names, texts;
        for (QMenu *menu : {menu1, help1}) {
            for (QAction *action : menu->actions()) {
                names << action->objectName();
                // A separator has no text of its own to compare, so it is written as "-", which
                // keeps texts in step with names.
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                QVERIFY(action->shortcut().isEmpty());
            }
        }
        // The order matters to the keyboard tests as well: they open Menu1 with F10 and press Down
        // once, counting on the second entry to be ConvertFailedAgain1.
        QCOMPARE(
            names,
            (QStringList{QStringLiteral("Settings1"), QStringLiteral("ConvertFailedAgain1"), QStringLiteral("Exit1"),
                         QStringLiteral("FollowusonFacebook1"), QStringLiteral("Visitourwebsite1"),
                         QStringLiteral("N1"), QStringLiteral("Checkforupdates1")}));
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("Settings"), QStringLiteral("Convert the failed ones again"),
                              QStringLiteral("Exit"), QStringLiteral("Follow us on Facebook"),
                              QStringLiteral("Visit our website"), QStringLiteral("-"),
                              QStringLiteral("Check for updates")}));
    }

    void tabOrder()
    {
        QStringList order;
        QWidget *widget = control(QStringLiteral("edOutputDir"));
        for (int i = 0; i < 5; ++i) {
            order << widget->objectName();
            widget = widget->nextInFocusChain();
            // The focus chain is a ring that also holds labels and hidden widgets, which Tab never
            // stops at. Skipping them always ends, because edOutputDir itself takes the focus.
            while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible())
                widget = widget->nextInFocusChain();
        }
        // The order is not simply left to right: btnOpenFolder at x 505 comes before btnBrowse at
        // x 460.
        QCOMPARE(
            order,
            (QStringList{QStringLiteral("edOutputDir"), QStringLiteral("btnOpenFolder"), QStringLiteral("btnBrowse"),
                         QStringLiteral("btnEncoderOptions"), QStringLiteral("cbAudioCodec")}));
    }

    void links_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QUrl>("opened");
        const QUrl site(QStringLiteral(AUDIOLYTH_WEBSITE_URL));
        const QUrl facebook(QStringLiteral(AUDIOLYTH_FACEBOOK_URL));
        QTest::newRow("web-site label") << QStringLiteral("Label1") << site;
        QTest::newRow("Visit our website") << QStringLiteral("Visitourwebsite1") << site;
        QTest::newRow("like badge") << QStringLiteral("Image2") << facebook;
        QTest::newRow("Follow us on Facebook") << QStringLiteral("FollowusonFacebook1") << facebook;
    }

    void links()
    {
        QFETCH(QString, source);
        QFETCH(QUrl, opened);
        // Rows share m_opened, so it is emptied first; the comparison below then fails if this row
        // opens nothing, opens something else or opens the same address twice.
        m_opened.clear();
        // A source is either a menu action or a label. A label's name finds no action, so it falls
        // through to a real click on the widget.
        if (auto action = Form1->findChild<QAction *>(source))
            action->trigger();
        else
            QTest::mouseClick(control(source), Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{opened});
    }

    void settingsWindowOpensOnItsGeneralPage()
    {
        // Leaves the window on its last page, so that finding page 0 later proves that opening it
        // switched the page.
        FrmSettings->pages()->setCurrentIndex(FrmSettings->pages()->count() - 1);
        // Moves the main window first, so a position worked out for its earlier place would miss
        // the centre.
        Form1->move(Form1->pos() + QPoint(37, 21));
        int pageWhenShown = -1;
        QPoint centreWhenShown;
        // Set up before trigger(), because the results are compared as soon as trigger() returns.
        // The callback reads page and centre while the window is open, then rejects it; if it
        // never ran, pageWhenShown would still be -1.
        TestSupport::WhenIdle(50, [&] {
            pageWhenShown = FrmSettings->pages()->currentIndex();
            centreWhenShown = FrmSettings->frameGeometry().center();
            FrmSettings->reject();
        });
        Form1->findChild<QAction *>(QStringLiteral("Settings1"))->trigger();
        QCOMPARE(pageWhenShown, 0);
        // The horizontal and vertical distances are added: 2 and 2 pass, 3 and 2 do not. The slack
        // covers centres rounded to whole pixels.
        QVERIFY((centreWhenShown - Form1->frameGeometry().center()).manhattanLength() <= 4);
    }

    void encoderOptionsWindowOpensCentred()
    {
        Form1->move(Form1->pos() - QPoint(11, 5));
        QPoint centreWhenShown;
        bool shown = false;
        TestSupport::WhenIdle(50, [&] {
            shown = FrmEncoderOptions->isVisible();
            centreWhenShown = FrmEncoderOptions->frameGeometry().center();
            FrmEncoderOptions->reject();
        });
        QTest::mouseClick(control(QStringLiteral("btnEncoderOptions")), Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY((centreWhenShown - Form1->frameGeometry().center()).manhattanLength() <= 4);
    }

    void closing_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close box") << false;
        QTest::newRow("Exit") << true;
    }

    void closing()
    {
        QFETCH(bool, byExit);
        // Each row needs new windows, as the row before left Form1 hidden with AppClosing set. A
        // slot added after this one must rebuild them too.
        DestroyTestWindows();
        CreateTestWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Makes sure the flag starts out false, so that finding it true below is the result of
        // this closing.
        QVERIFY(!Form1->runState().AppClosing);
        if (byExit)
            Form1->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
        else
            Form1->windowHandle()->close(); // what the window manager's close does
        QVERIFY(Form1->runState().AppClosing);
        QVERIFY(!Form1->isVisible());
    }

    // A warning box is a window of its own and runs its own loop; closing the
    // main window meanwhile must still end the program.
    void closingWithAWarningOpenEndsTheProgram()
    {
        DestroyTestWindows();
        CreateTestWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        auto shownBox = [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMessageBox *>(window) && window->isVisible())
                    return window;
            }
            // The cast gives both returns the type QWidget *, which the lambda needs to have a
            // single return type.
            return static_cast<QWidget *>(nullptr);
        };
        bool boxShown = false;
        bool stillRunning = false;
        QTimer closer;
        // Polls until the box is up, as it appears at some point inside click(). The box's own
        // event loop keeps timers firing, so this still runs while click() has not returned.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!shownBox())
                return;
            // Stopped before closing, so that the window is asked to close only once.
            closer.stop();
            boxShown = true;
            Form1->windowHandle()->close();
        });
        QTimer stillRunningAfterAWhile;
        stillRunningAfterAWhile.setSingleShot(true);
        // The way out if closing did not end the program: after ten seconds it records that,
        // closes each box still shown and quits, so exec() returns and the test fails instead of
        // hanging.
        connect(&stillRunningAfterAWhile, &QTimer::timeout, this, [&] {
            stillRunning = true;
            while (QWidget *box = shownBox())
                box->close();
            QCoreApplication::quit();
        });
        // Convert with an empty list warns from inside the button's handler.
        QTimer::singleShot(0, this, [&] {
            // Both timers must be running before click(), which does not return until the box is
            // gone.
            closer.start(20);
            stillRunningAfterAWhile.start(10000);
            qobject_cast<QAbstractButton *>(control(QStringLiteral("btnConvert")))->click();
        });
        QApplication::exec();
        // Without this the test could pass with no warning ever shown. The next check tells a
        // program that ended by itself from one ended by the ten-second timer.
        QVERIFY(boxShown);
        QVERIFY(!stillRunning);
        QVERIFY(!shownBox());
        QVERIFY(!Form1->isVisible());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it; Qt Test finds the slots through that meta-object.
AUDIOLYTH_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
