/*
 * Checks the update query from parsing to network: NewerVersionIn gets bodies directly, while
 * QueryVersionFile runs against local HTTP servers with prepared answers. The address to ask is a
 * shared setting, so a test sets it with SetVersionFileUrl before it queries, and cleanup() puts
 * the built-in one back. One string carries the outcome: a newer version's number, empty for
 * nothing newer or no answer in time, "error1" when no server could be asked, "error2" for the
 * statuses other than 200 tried here. A query runs the event loop while it waits, which the last
 * two tests use to start a second query inside the first.
 */
#include "common/appversion.h"
#include "localhttpserver.h"
#include "testsupport.h"
#include "update/versionquery.h"

#include <QTimer>

namespace {
// The values of a request head's header fields called name, compared as HTTP
// compares field names: without regard to case.
QList<QByteArray> headerValues(const QByteArray &head, const QByteArray &name)
{
    // A list rather than a single value, so that a comparison with a one-element list fails both
    // when the field is missing and when it was sent twice.
    QList<QByteArray> values;
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the request line
        // Splitting at the line feed leaves a carriage return at the end of each line; trimmed()
        // below removes it together with the blank after the colon.
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}
} // namespace

// Qt Test runs the private slots in the order of declaration, a test once for each row of its
// _data slot. initTestCase() runs once before them, and cleanup() after every row, also after a
// failed one, so no server address leaks into the next.
class TestVersionQuery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Only 127.0.0.1 is ever asked; make sure no proxy from the
        // environment stands in between.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        qputenv("no_proxy", "127.0.0.1,localhost");
        // The server answers below are written against this own version.
        QCOMPARE(GetAppVersion(), QStringLiteral("1.2.0.0"));
    }
    void cleanup() { SetVersionFileUrl(QString()); }

    void buildSettings()
    {
        // Only the paths are compared, so the host may differ between builds.
        QCOMPARE(QUrl(VersionFileUrl()).path(), QStringLiteral("/updates/audiolyth/version.ini"));
        QCOMPARE(QUrl(ProductPageUrl()).path(), QStringLiteral("/audiolyth/"));
        SetVersionFileUrl(QStringLiteral("http://127.0.0.1:1/x"));
        QCOMPARE(VersionFileUrl(), QStringLiteral("http://127.0.0.1:1/x"));
        // An empty address removes the override instead of becoming the address itself; cleanup()
        // relies on this.
        SetVersionFileUrl(QString());
        QVERIFY(VersionFileUrl().endsWith(QLatin1String("/updates/audiolyth/version.ini")));
    }

    void newerVersionIn_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("result");
        const QString own = QStringLiteral("1.2.0.0");
        QTest::newRow("newer") << QByteArray("Version=1.3.0.0") << own << "1.3.0.0";
        QTest::newRow("equal") << QByteArray("Version=1.2.0.0") << own << "";
        QTest::newRow("older") << QByteArray("Version=1.1.0.0") << own << "";
        // Fields compare as numbers: 10 is above 2, although as text "10" sorts before "2".
        QTest::newRow("two-digit field is newer, not cut") << QByteArray("Version=1.10.0.0") << own << "1.10.0.0";
        QTest::newRow("own two-digit field, server lower") << QByteArray("Version=1.2.0.9") << "1.2.0.10"
                                                           << "";
        QTest::newRow("own two-digit field, server higher") << QByteArray("Version=1.2.0.11") << "1.2.0.10"
                                                            << "1.2.0.11";
        // The field must be compared without converting it to a built-in integer, which would
        // overflow, and must come back digit for digit.
        QTest::newRow("fields beyond 64 bits")
            << QByteArray("Version=1.99999999999999999999999.0.0") << own << "1.99999999999999999999999.0.0";
        QTest::newRow("leading zeros are the same number") << QByteArray("Version=1.02.0.0") << own << "";
        // Missing fields count as zero, so 1.2 equals 1.2.0.0. The row below shows that a newer
        // version is returned as the server wrote it, "1.3", not padded to four fields.
        QTest::newRow("fewer fields, equal") << QByteArray("Version=1.2\r\n") << own << "";
        QTest::newRow("fewer fields, newer") << QByteArray("Version=1.3\r\n") << own << "1.3";
        QTest::newRow("ends at the line end") << QByteArray("Version=1.3.0.0\r\nNotes=5.0") << own << "1.3.0.0";
        QTest::newRow("ends at other text") << QByteArray("Version=1.3.0.0 (beta)") << own << "1.3.0.0";
        QTest::newRow("body ends after marker") << QByteArray("Version=") << own << "";
        QTest::newRow("not a number") << QByteArray("Version=beta") << own << "";
        QTest::newRow("blank before the number") << QByteArray("Version= 1.3.0.0") << own << "";
        QTest::newRow("single field") << QByteArray("Version=2\r\n") << own << "";
        QTest::newRow("trailing dot") << QByteArray("Version=1.3.\r\n") << own << "";
        QTest::newRow("double dot") << QByteArray("Version=1..3") << own << "";
        QTest::newRow("no marker") << QByteArray("Build=1.3.0.0") << own << "";
        QTest::newRow("lower-case marker") << QByteArray("version=1.3.0.0") << own << "";
        QTest::newRow("first of two markers is older") << QByteArray("Version=1.1.0.0\r\nVersion=1.3.0.0") << own << "";
        QTest::newRow("first of two markers is newer")
            << QByteArray("Version=1.3.0.0\r\nVersion=1.1.0.0") << own << "1.3.0.0";
        QTest::newRow("first marker not a number") << QByteArray("Version=x\r\nVersion=1.3.0.0") << own << "";
        // The explicit length is needed because QByteArray would otherwise stop at the zero byte
        // itself: 6 bytes of "Name=x", the zero and 15 bytes of marker and version make 22.
        QTest::newRow("zero byte ends the text") << QByteArray("Name=x\0Version=1.3.0.0", 22) << own << "";
        QTest::newRow("zero byte after the version")
            << QByteArray("Version=1.3.0.0\0Version=9", 25) << own << "1.3.0.0";
        // With no usable own version, any well-formed server version counts as newer, even
        // 1.0.0.0.
        QTest::newRow("own version unavailable") << QByteArray("Version=1.0.0.0") << " "
                                                 << "1.0.0.0";
    }
    void newerVersionIn()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, own);
        QFETCH(QString, result);
        QCOMPARE(NewerVersionIn(body, own), result);
    }

    void query_data()
    {
        using S = LocalHttpServer;
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("result");
        QTest::newRow("newer") << S::Response("200 OK", "Version=1.3.0.0\r\n") << "1.3.0.0";
        QTest::newRow("equal") << S::Response("200 OK", "Version=1.2.0.0\r\n") << "";
        QTest::newRow("older") << S::Response("200 OK", "Version=1.1.0.0\r\n") << "";
        QTest::newRow("1.10.0.0") << S::Response("200 OK", "Version=1.10.0.0\r\n") << "1.10.0.0";
        QTest::newRow("no marker") << S::Response("200 OK", "Current=1.3.0.0\r\n") << "";
        QTest::newRow("lower-case marker") << S::Response("200 OK", "version=1.3.0.0\r\n") << "";
        QTest::newRow("two markers") << S::Response("200 OK", "Version=1.3.0.0\r\nVersion=1.4.0.0\r\n") << "1.3.0.0";
        QTest::newRow("marker beyond the first kilobyte")
            << S::Response("200 OK", QByteArray(3000, 'x') + "\r\nVersion=1.3.0.0\r\n") << "1.3.0.0";
        // Without a Content-Length, only the closing of the connection marks the end of the body,
        // so the version must still be found at its very end.
        QTest::newRow("body without length, ended by close")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1500, ' ') + "Version=1.3.0.0") << "1.3.0.0";
        // The body offers a newer version on purpose: the status has to be judged before the body
        // is read for a marker.
        QTest::newRow("404") << S::Response("404 Not Found", "Version=1.3.0.0\r\n") << "error2";
        QTest::newRow("500") << S::Response("500 Internal Server Error", "") << "error2";
        QTest::newRow("301 is not followed")
            << S::Response("301 Moved Permanently", "", "Location: /moved/version.ini\r\n") << "error2";
        // The target differs from the original path only by its query. Had the redirect been
        // followed, the second request line would contain "?again" and fail the exact comparison
        // in query().
        QTest::newRow("302 is not followed")
            << S::Response("302 Found", "", "Location: /updates/audiolyth/version.ini?again\r\n") << "error2";
    }
    void query()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, result);
        LocalHttpServer server;
        QVERIFY(server.isListening());
        server.setResponse(response);
        // The address must be set before the query starts, since QueryVersionFile() takes none as
        // an argument.
        SetVersionFileUrl(server.url());

        QCOMPARE(QueryVersionFile(), result);

        // A plain GET of the version file, never from a cache. Qt's HTTP client
        // may send an idempotent GET a second time when the server closes the
        // connection early (as the "ended by close" answer does), so every
        // request is checked rather than their number.
        QVERIFY(!server.requests().isEmpty());
        for (const QByteArray &head : server.requests()) {
            QVERIFY2(head.startsWith("GET /updates/audiolyth/version.ini HTTP/1.1\r\n"), head.constData());
            QCOMPARE(headerValues(head, "User-Agent"), QList<QByteArray>{"Corvanel Update Check"});
            QCOMPARE(headerValues(head, "Cache-Control"), QList<QByteArray>{"no-cache"});
        }
    }

    // A server that never ends its body: the query stops reading after 64 KiB
    // and answers from what it read.
    void endlessBody_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("result");
        const QByteArray marker("Version=1.3.0.0");
        const int limit = 64 * 1024;
        QTest::newRow("marker first") << QByteArray("200 OK") << marker + "\r\n"
                                      << "1.3.0.0";
        // 65536 - 15 = 65521 filler bytes put the last digit exactly on the last byte that is
        // read, so a limit one byte too low would change the result.
        QTest::newRow("marker ends at the limit")
            << QByteArray("200 OK") << QByteArray(limit - marker.size(), 'x') + marker << "1.3.0.0";
        // With 65529 filler bytes only the 7 letters of "Version" fit below the limit. The equals
        // sign is cut off, so there is no marker.
        QTest::newRow("marker cut by the limit") << QByteArray("200 OK") << QByteArray(limit - 7, 'x') + marker << "";
        QTest::newRow("not 200") << QByteArray("500 Internal Server Error") << marker << "error2";
    }
    void endlessBody()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, start);
        QFETCH(QString, result);
        LocalHttpServer server;
        server.setEndlessResponse(status, start);
        SetVersionFileUrl(server.url());
        // An unread answer would be given up at the end of the wait, with "".
        QCOMPARE(QueryVersionFile(60000), result);
        // The query has returned while the body is still being sent, so the connection closes only
        // if the query drops it. The server notices this through the event loop, hence the
        // repeated check.
        QTRY_COMPARE(server.openConnections(), 0);
    }

    void unreachableServerIsError1_data()
    {
        QTest::addColumn<QString>("url");
        // Listening on port 0 lets the system pick a free port. Closing the server again leaves a
        // port number where, very likely, nobody listens, so the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1/updates/audiolyth/version.ini").arg(port);
        QTest::newRow("not an address") << QStringLiteral("no address at all");
        QTest::newRow("unknown scheme") << QStringLiteral("gopher://127.0.0.1/version.ini");
    }
    void unreachableServerIsError1()
    {
        QFETCH(QString, url);
        SetVersionFileUrl(url);
        QCOMPARE(QueryVersionFile(), QStringLiteral("error1"));
    }

    // The wait ends at the limit although the server never answers; the event
    // loop kept running throughout (a timer kept firing, and a whole second
    // query ran and got its own answer); the abandoned request is cancelled.
    void unansweredQueryIsAbandoned()
    {
        LocalHttpServer silent;
        silent.setSilent();
        LocalHttpServer answering;
        answering.setBody("Version=1.3.0.0");

        // The locals from here on are captured by reference. That holds because the callbacks run
        // while QueryVersionFile() below is waiting, with this frame still alive.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(50);
        // A value no query returns, so a callback that never ran can be told from one that got an
        // empty answer.
        QString nestedResult = QStringLiteral("not run");
        // Fires inside the outer wait and redirects the shared address to the other server. The
        // outer query must be unaffected by that, as its request is already on its way.
        QTimer::singleShot(300, this, [&] {
            SetVersionFileUrl(answering.url());
            nestedResult = QueryVersionFile();
        });

        SetVersionFileUrl(silent.url());
        const QString result = QueryVersionFile();

        QCOMPARE(result, QString());
        // Exactly one request shows that the outer query did reach the silent server and that the
        // nested one did not go there.
        QCOMPARE(silent.requests().size(), 1);
        QCOMPARE(nestedResult, QStringLiteral("1.3.0.0"));
        // At 50 ms a tick, 10 ticks stand for about half a second of running event loop; the low
        // bound leaves room for a slow machine.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QTRY_COMPARE(silent.openConnections(), 0);
    }

    // Two queries overlap, the outer one started first: each gets its own
    // server's answer, also when the outer answer arrives while the nested
    // query is still waiting.
    void overlappingQueriesKeepTheirOwnResults()
    {
        LocalHttpServer outerServer;
        outerServer.setBody("Version=1.3.0.0");
        outerServer.setDelay(400);
        LocalHttpServer innerServer;
        innerServer.setBody("Version=1.4.0.0");
        // The nested query starts at about 100 ms and waits for the longer delay, so the outer
        // answer, delayed by 400, comes in the middle of it.
        innerServer.setDelay(1200);

        QString innerResult = QStringLiteral("not run");
        QTimer::singleShot(100, this, [&] {
            SetVersionFileUrl(innerServer.url());
            innerResult = QueryVersionFile();
        });
        SetVersionFileUrl(outerServer.url());
        // The nested call sits on top of the outer one's stack, so the outer query cannot return
        // before it. Its own answer has to be kept until then, and innerResult is already set on
        // the next line.
        QCOMPARE(QueryVersionFile(), QStringLiteral("1.3.0.0"));
        QCOMPARE(innerResult, QStringLiteral("1.4.0.0"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file; it
// has to come after the class definition.
AUDIOLYTH_TEST_MAIN(TestVersionQuery)
#include "tst_versionquery.moc"
