/*
 * Runs the update window's automatic and manual checks against a local HTTP server, then compares
 * what came on the screen, the stored LastUpdateCheck and the number of requests. A check returns
 * only once its window or message box is closed, so a ScreenWatcher has to exist before the check
 * starts: its timer fires inside the check's own event loop, records what shows and closes it. The
 * server answers from that same loop. Before each test and data row init() resets the stored time,
 * the address, the language and the notify choice, but the server keeps its last response and its
 * request list, so tests set the response themselves and compare request counts as differences.
 */
#include "language/language.h"
#include "localhttpserver.h"
#include "settings/store/settingsstore.h"
#include "testsupport.h"
#include "update/updatewindow.h"
#include "update/versionquery.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// The window under test, a child of the test's stand-in main window.
UpdateWindow *FrmUpdate2 = nullptr;
// The user's notify choice as the update window is given it.
bool NotifyChoice = true;

const QString NewVersionSentence = QStringLiteral("The new version v1.3.0.0 is available for download.");
// In the form ScreenWatcher records for a message box: caption, icon, text. The window's sentence
// above gets its "window: " prefix where it is compared.
const QString UpToDate = QStringLiteral("Information [information]: You already have the latest version.");
const QString ConnectionError =
    QStringLiteral("Warning [warning]: Connection error: check your Internet connection or firewall.");

// Written independently of the program's own formatting.
QString storedForm(const QDateTime &time)
{
    // The C locale keeps the digits ASCII although initTestCase() makes Egyptian Arabic the
    // default. 3 February 2001, 04:05:06 becomes "03/02/2001 04:05:06".
    return QLocale::c().toString(time, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// The local clock reading, labelled as UTC so that adding 25 hours moves the clock face by exactly
// 25 hours, even across a daylight saving change.
QDateTime wallClockNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    // Milliseconds are dropped because the stored form has none: a start at 10:00:00.700 would
    // otherwise lie after a time written in that same second and read back as 10:00:00.
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), QTimeZone::utc());
}

QDateTime readStoredForm(const QString &text)
{
    QDateTime time = QLocale::c().toDateTime(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Changes the zone and keeps the date and time fields, so the result compares directly with
    // wallClockNow().
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// The temporary QSettings is destroyed at the end of the statement, which writes the removal out.
// Rows that expect "<absent>" depend on this being the value SettingsStore reads.
void removeLastUpdateCheck()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvanel"), QStringLiteral("Audiolyth"))
        .remove(QStringLiteral("LastUpdateCheck"));
}

// The marker keeps a missing value apart from an empty one; automaticCheck_data() has rows for
// both.
QString lastUpdateCheck()
{
    return SettingsStore::contains(QStringLiteral("LastUpdateCheck"))
        ? SettingsStore::readString(QStringLiteral("LastUpdateCheck"))
        : QStringLiteral("<absent>");
}

// Records what the checks put on the screen and answers it like a user: an
// update window is closed with No (or whatever whileShown does first), a
// message box with OK.
class ScreenWatcher
{
public:
    ScreenWatcher()
    {
        // The lambda holds this, and m_timer is both sender and context, so the polling ends with
        // the watcher.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start(20);
    }

    QStringList events;                // "window: <Label2>" or "<caption> [<icon>]: <text>"
    QStringList storedWhenShown;       // LastUpdateCheck at each showing of the window
    // Stays true when the window never shows, so it means something only together with events.
    bool alwaysModalAndCentred = true; // every showing of the window
    // May close the window itself, in which case No is not clicked.
    std::function<void()> whileShown;  // runs while the window shows, before No

private:
    void poll()
    {
        // whileShown may start further checks, whose event loops let the timer fire again. Without
        // this guard the same showing would be recorded again and whileShown would call itself. It
        // also means that a message box raised from within whileShown finds nobody to click OK.
        if (m_busy)
            return;
        m_busy = true;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto box = qobject_cast<QMessageBox *>(window);
            if (!box || !box->isVisible())
                continue;
            const QString icon = box->icon() == QMessageBox::Warning ? QStringLiteral("warning")
                : box->icon() == QMessageBox::Information            ? QStringLiteral("information")
                                                                     : QStringLiteral("other");
            events << QStringLiteral("%1 [%2]: %3").arg(box->windowTitle(), icon, box->text());
            // Ends the box's event loop, so the check that raised it can go on once poll() has
            // returned.
            box->button(QMessageBox::Ok)->click();
        }
        if (FrmUpdate2->isVisible()) {
            events << QStringLiteral("window: ") + FrmUpdate2->newVersionLabel()->text();
            // Taken while the window is up, so a test can tell afterwards whether the time was
            // written before the showing or after it.
            storedWhenShown << lastUpdateCheck();
            // Both are top-level windows, so both centres are in screen coordinates. The tolerance
            // is the sum of both distances: 2 and 2 pixels pass, 3 and 2 do not.
            const QPoint offset = FrmUpdate2->geometry().center() - FrmUpdate2->parentWidget()->geometry().center();
            alwaysModalAndCentred = alwaysModalAndCentred && QApplication::activeModalWidget() == FrmUpdate2
                && offset.manhattanLength() <= 4;
            if (whileShown)
                whileShown();
            // Asked again because whileShown may have closed the window, as a click on Yes does.
            if (FrmUpdate2->isVisible())
                FrmUpdate2->btnNo()->click();
        }
        m_busy = false;
    }

    QTimer m_timer;
    bool m_busy = false;
};

} // namespace

// QTestLib runs private slots as tests, so recordOpenedUrl, which QDesktopServices calls by name,
// has to be a public one.
class TestUpdateNotification : public QObject
{
    Q_OBJECT
public slots:
    // Stands in for the desktop's browser.
    void recordOpenedUrl(const QUrl &url) { m_openedUrls << url.toString(); }

private slots:
    void initTestCase()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        qputenv("no_proxy", "127.0.0.1,localhost");
        // With both schemes handled here, a click on Yes is recorded in m_openedUrls and starts no
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "recordOpenedUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "recordOpenedUrl");
        // The stored time keeps its fixed form under any regional settings.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));

        m_mainWindow = new QWidget;
        m_mainWindow->setObjectName(QStringLiteral("Form1"));
        // The centre lies near (390, 290). The 558 by 222 window that init() moves to (0, 0) has
        // its centre near (279, 111), so a showing that is not centred again cannot pass the
        // watcher's test.
        m_mainWindow->setGeometry(40, 30, 700, 520);
        m_mainWindow->show();
        FrmUpdate2 = new UpdateWindow(m_mainWindow);
        // Passed as a function that reads the variable at each call, so a test can change the
        // choice after the window exists.
        FrmUpdate2->setNotifyChoice([] { return NotifyChoice; });
        QVERIFY(m_server.isListening());
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // Deletes the update window too, as its child, which is why the pointer is cleared next.
        delete m_mainWindow;
        FrmUpdate2 = nullptr;
    }
    // Runs before each data row as well. The address needs resetting because the "connection
    // refused" row points it at another port, the language because translatedTexts() replaces it.
    void init()
    {
        removeLastUpdateCheck();
        SetVersionFileUrl(m_server.url());
        SetActiveLanguageFile(QString());
        m_openedUrls.clear();
        NotifyChoice = true;
        // Away from the main window, where a user may have left it: it must be
        // centred again at every showing.
        FrmUpdate2->move(0, 0);
    }

    void windowLayout()
    {
        QCOMPARE(FrmUpdate2->objectName(), QStringLiteral("FrmUpdate2"));
        QCOMPARE(FrmUpdate2->windowTitle(), QStringLiteral("Audiolyth"));
        QCOMPARE(FrmUpdate2->parentWidget(), m_mainWindow);
        QVERIFY(!FrmUpdate2->isVisible());
        // Equal minimum and maximum sizes fix the window's size.
        QCOMPARE(FrmUpdate2->minimumSize(), QSize(558, 222));
        QCOMPARE(FrmUpdate2->maximumSize(), QSize(558, 222));
        for (const char *name : {"Label1", "Label2", "Label3", "Label4"})
            QVERIFY2(FrmUpdate2->findChild<QLabel *>(QLatin1String(name)), name);
        QVERIFY(FrmUpdate2->findChild<QWidget *>(QStringLiteral("Bevel1")));
        QWidget *panel = FrmUpdate2->findChild<QWidget *>(QStringLiteral("Panel1"));
        QVERIFY(panel);
        for (QPushButton *button : {FrmUpdate2->findChild<QPushButton *>(QStringLiteral("btnYes")),
                                    FrmUpdate2->findChild<QPushButton *>(QStringLiteral("btnNo"))}) {
            QVERIFY(button);
            QCOMPARE(button->parentWidget(), panel);
            // A default or autoDefault button would let Enter answer the question.
            QVERIFY(!button->isDefault() && !button->autoDefault());
        }
        QCOMPARE(FrmUpdate2->btnYes()->text(), QStringLiteral("Yes"));
        QCOMPARE(FrmUpdate2->btnNo()->text(), QStringLiteral("No"));
        // Tab goes from Yes to No.
        QCOMPARE(FrmUpdate2->btnYes()->nextInFocusChain(), FrmUpdate2->btnNo());
    }

    // Timer1 ticks once, 6 s after scheduleAutomaticCheck, and its tick runs the
    // automatic check; here it is made to tick at once.
    void timerRunsTheAutomaticCheckOnce()
    {
        QTimer *timer = FrmUpdate2->automaticCheckTimer();
        QVERIFY(!timer->isActive());
        FrmUpdate2->scheduleAutomaticCheck();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 6000);
        QVERIFY(timer->isSingleShot());

        m_server.setBody("Version=1.3.0.0");
        // The server's list still holds the requests of earlier tests, so only the difference
        // counts.
        const int before = m_server.requests().size();
        ScreenWatcher watcher;
        // Restarts the same timer with a shorter interval; its single-shot setting and its
        // connection stay, so the real tick is what runs.
        timer->start(1);
        QTRY_COMPARE(watcher.events, QStringList{QStringLiteral("window: ") + NewVersionSentence});
        QCOMPARE(m_server.requests().size(), before + 1);
        QVERIFY(!timer->isActive());
    }

    // A stored time within a day of now, past or future, holds the query back. The rows place the
    // limit between 23 and 25 hours without fixing it closer.
    void automaticCheck_data()
    {
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QString>("stored");  // "<absent>" for no value
        QTest::addColumn<QByteArray>("body"); // answered with 200; "404" for a 404 answer
        QTest::addColumn<bool>("queried");
        QTest::addColumn<bool>("writesNow"); // otherwise the stored value stays
        QTest::addColumn<QStringList>("shown");

        // The table is built once, before its first row runs. The hour of margin on each side of a
        // day keeps the rows true while the earlier ones take their time.
        const QDateTime now = wallClockNow();
        const QString absent = QStringLiteral("<absent>");
        const QString old25h = storedForm(now.addSecs(-25 * 3600));
        const QStringList nothing;
        const QStringList window{QStringLiteral("window: ") + NewVersionSentence};
        const QByteArray newer = "Version=1.3.0.0";
        const QByteArray equal = "Version=1.2.0.0";

        QTest::newRow("notify off, no value") << false << absent << newer << false << false << nothing;
        QTest::newRow("notify off, 25 h old") << false << old25h << newer << false << false << nothing;
        QTest::newRow("no value, newer") << true << absent << newer << true << true << window;
        QTest::newRow("no value, up to date") << true << absent << equal << true << true << nothing;
        // An answer with status 200 counts as a check even without a version in it, so the time is
        // written. A 404 does not, and the old value stays, leaving the next automatic check due.
        QTest::newRow("no value, no marker") << true << absent << QByteArray("Hello") << true << true << nothing;
        QTest::newRow("no value, 404") << true << absent << QByteArray("404") << true << false << nothing;
        QTest::newRow("empty value, newer") << true << QString() << newer << true << true << window;
        QTest::newRow("23 h old") << true << storedForm(now.addSecs(-23 * 3600)) << newer << false << false << nothing;
        QTest::newRow("25 h old, newer") << true << old25h << newer << true << true << window;
        QTest::newRow("25 h old, up to date") << true << old25h << equal << true << true << nothing;
        QTest::newRow("25 h old, 404") << true << old25h << QByteArray("404") << true << false << nothing;
        QTest::newRow("23 h ahead") << true << storedForm(now.addSecs(23 * 3600)) << newer << false << false << nothing;
        QTest::newRow("two days ahead") << true << storedForm(now.addDays(2)) << equal << true << true << nothing;
        // Gives "3/2/2001 4:5:6", which must still be read as a date and, being long past, lead to
        // a query.
        QTest::newRow("one-digit fields, long ago")
            << true
            << QLocale::c().toString(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QStringLiteral("d/M/yyyy H:m:s"))
            << newer << true << true << window;
        // From here on the values cannot be read as a time: nothing is asked, but the current time
        // replaces them. This one would be the present moment if read with slashes, and then
        // nothing would be written; the write shows that it was not understood.
        QTest::newRow("dots for slashes")
            << true << storedForm(now).replace(QLatin1Char('/'), QLatin1Char('.')) << newer << false << true << nothing;
        // With the day first, 31 would be the month.
        QTest::newRow("month before day")
            << true << QStringLiteral("12/31/2023 10:00:00") << newer << false << true << nothing;
        QTest::newRow("no such date") << true << QStringLiteral("31/02/2024 10:00:00") << newer << false << true
                                      << nothing;
        QTest::newRow("not a date") << true << QStringLiteral("yesterday") << newer << false << true << nothing;
    }
    void automaticCheck()
    {
        QFETCH(bool, notify);
        QFETCH(QString, stored);
        QFETCH(QByteArray, body);
        QFETCH(bool, queried);
        QFETCH(bool, writesNow);
        QFETCH(QStringList, shown);

        NotifyChoice = notify;
        // For "<absent>" nothing is written, since init() has already removed the value.
        if (stored != QLatin1String("<absent>"))
            SettingsStore::writeString(QStringLiteral("LastUpdateCheck"), stored);
        // The 404 answer carries a newer version, so a check that ignored the status would show
        // the window and fail the row.
        if (body == "404")
            m_server.setResponse(LocalHttpServer::Response("404 Not Found", "Version=1.3.0.0"));
        else
            m_server.setBody(body);
        const int requestsBefore = m_server.requests().size();
        // Leaves a tick pending on purpose. The direct call below has to stop it, or it would
        // start a second check.
        FrmUpdate2->automaticCheckTimer()->start();

        const QDateTime before = wallClockNow();
        ScreenWatcher watcher;
        FrmUpdate2->automaticCheck();
        const QDateTime after = wallClockNow();

        QVERIFY(!FrmUpdate2->automaticCheckTimer()->isActive());
        QCOMPARE(m_server.requests().size() - requestsBefore, queried ? 1 : 0);
        QCOMPARE(watcher.events, shown);
        QVERIFY(watcher.alwaysModalAndCentred);
        const QString value = lastUpdateCheck();
        // The pattern takes ASCII digits only, so a time written with the Arabic digits of the
        // default locale would fail here.
        if (writesNow) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$"))
                         .match(value)
                         .hasMatch(),
                     qPrintable(value));
            const QDateTime written = readStoredForm(value);
            // Both ends are included: all three times are whole seconds and are equal when the
            // check takes less than one.
            QVERIFY2(before <= written && written <= after, qPrintable(value));
            // Written before the window shows.
            for (const QString &atShowing : std::as_const(watcher.storedWhenShown))
                QCOMPARE(atShowing, value);
        } else {
            // Covers the missing value as well, as "<absent>" then stands on both sides.
            QCOMPARE(value, stored);
        }
    }

    // Once the check has run (here with the box unchecked), checking the box
    // starts nothing until the next program start.
    void notifyCheckedLaterStartsNoCheck()
    {
        NotifyChoice = false;
        FrmUpdate2->scheduleAutomaticCheck();
        FrmUpdate2->automaticCheckTimer()->start(1);
        // The tick has fired once the single-shot timer is inactive; with the choice off it leaves
        // no request and no stored time.
        QTRY_VERIFY(!FrmUpdate2->automaticCheckTimer()->isActive());
        const int requestsBefore = m_server.requests().size();
        NotifyChoice = true;
        QVERIFY(!FrmUpdate2->automaticCheckTimer()->isActive());
        // Gives a check that was wrongly started time to reach the server before the requests are
        // counted.
        QTest::qWait(50);
        QCOMPARE(m_server.requests().size(), requestsBefore);
        QCOMPARE(lastUpdateCheck(), QStringLiteral("<absent>"));
    }

    void manualCheck_data()
    {
        QTest::addColumn<QByteArray>("response"); // empty: connection refused
        QTest::addColumn<QString>("shown");
        using S = LocalHttpServer;
        QTest::newRow("newer") << S::Response("200 OK", "Version=1.3.0.0")
                               << QStringLiteral("window: ") + NewVersionSentence;
        QTest::newRow("equal") << S::Response("200 OK", "Version=1.2.0.0") << UpToDate;
        QTest::newRow("older") << S::Response("200 OK", "Version=1.1.0.0") << UpToDate;
        QTest::newRow("version without a dot") << S::Response("200 OK", "Version=2") << UpToDate;
        QTest::newRow("no marker") << S::Response("200 OK", "Hello") << UpToDate;
        QTest::newRow("404") << S::Response("404 Not Found", "") << ConnectionError;
        // The redirect is not followed but reported as a connection error. An extra header has to
        // end with its own line break, because Response() puts the blank line straight after it.
        QTest::newRow("301") << S::Response("301 Moved Permanently", "", "Location: /elsewhere\r\n") << ConnectionError;
        QTest::newRow("connection refused") << QByteArray() << ConnectionError;
    }
    void manualCheck()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, shown);
        // The notify switch does not matter, and the stored time is untouched.
        NotifyChoice = false;
        // Three days old, so an automatic check would be due and would replace it; finding it
        // unchanged shows that the manual check does not write.
        const QString stored = storedForm(wallClockNow().addDays(-3));
        SettingsStore::writeString(QStringLiteral("LastUpdateCheck"), stored);
        if (response.isEmpty()) {
            // Listens just long enough to be given a free port. It is destroyed at the end of this
            // block, so nobody listens there when the check connects.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            SetVersionFileUrl(
                QStringLiteral("http://127.0.0.1:%1/updates/audiolyth/version.ini").arg(closed.serverPort()));
        } else {
            m_server.setResponse(response);
        }

        ScreenWatcher watcher;
        FrmUpdate2->ManualCheck();

        QCOMPARE(watcher.events, QStringList{shown});
        QVERIFY(watcher.alwaysModalAndCentred);
        QCOMPARE(lastUpdateCheck(), stored);
        // The watcher answers with No, which must open no page.
        QVERIFY(m_openedUrls.isEmpty());
    }

    void yesOpensTheProductPage()
    {
        m_server.setBody("Version=1.3.0.0");
        ScreenWatcher watcher;
        // Yes closes the window, so the watcher finds it hidden and does not click No afterwards.
        watcher.whileShown = [] { FrmUpdate2->btnYes()->click(); };
        FrmUpdate2->ManualCheck();
        QCOMPARE(watcher.events, QStringList{QStringLiteral("window: ") + NewVersionSentence});
        QVERIFY(!FrmUpdate2->isVisible());
        QCOMPARE(m_openedUrls, QStringList{ProductPageUrl()});
    }

    // While the window shows, a further automatic check that finds a newer
    // version only changes the sentence; a manual one changes nothing.
    void windowAlreadyShowing()
    {
        m_server.setBody("Version=1.3.0.0");
        QString afterAutomatic, afterManual;
        ScreenWatcher watcher;
        watcher.whileShown = [&] {
            m_server.setBody("Version=1.4.0.0");
            FrmUpdate2->automaticCheck();
            afterAutomatic = FrmUpdate2->newVersionLabel()->text();
            m_server.setBody("Version=1.5.0.0");
            FrmUpdate2->ManualCheck();
            afterManual = FrmUpdate2->newVersionLabel()->text();
        };
        FrmUpdate2->ManualCheck();
        QCOMPARE(watcher.events, QStringList{QStringLiteral("window: ") + NewVersionSentence});
        QCOMPARE(afterAutomatic, QStringLiteral("The new version v1.4.0.0 is available for download."));
        QCOMPARE(afterManual, afterAutomatic);
        // init() removed the value and a manual check writes none, so it can only come from the
        // nested automatic check.
        QVERIFY(lastUpdateCheck() != QLatin1String("<absent>"));
    }

    void translatedTexts()
    {
        const QString file = TestSupport::NewFolder(QStringLiteral("Langs")) + QStringLiteral("/Test.ini");
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The third text has the placeholder three times and in both cases; all of them must
        // become the version with its "v". The captions have no entry here and stay as they are.
        ini.write("[Language]\r\n"
                  "sUpdate1=No connection\r\n"
                  "sUpdate2=Nothing new\r\n"
                  "sUpdate3=Version %s is out (%S, %s)\r\n");
        ini.close();
        SetActiveLanguageFile(file);

        // One check for each text: newer, equal, then a failed request. Each returns after the
        // watcher's answer, so the response can be changed safely between them and the events keep
        // this order.
        m_server.setBody("Version=1.3.0.0");
        ScreenWatcher watcher;
        FrmUpdate2->ManualCheck();
        m_server.setBody("Version=1.2.0.0");
        FrmUpdate2->ManualCheck();
        m_server.setResponse(LocalHttpServer::Response("404 Not Found", ""));
        FrmUpdate2->ManualCheck();
        QCOMPARE(watcher.events,
                 (QStringList{QStringLiteral("window: Version v1.3.0.0 is out (v1.3.0.0, v1.3.0.0)"),
                              QStringLiteral("Information [information]: Nothing new"),
                              QStringLiteral("Warning [warning]: No connection")}));
    }

private:
    // Shared by all the tests and served from their thread, so it answers only while a check or a
    // wait runs the event loop.
    LocalHttpServer m_server;
    QWidget *m_mainWindow = nullptr;
    QStringList m_openedUrls;
};

AUDIOLYTH_TEST_MAIN(TestUpdateNotification)
#include "tst_updatenotification.moc"
