// The desktop notification over a session bus of the test's own, with a
// notification service in the test that records what it is sent and answers
// as the desktop's would: actions only where it announces them, and the
// user's pick reaching the program.

#include "system/desktop.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// The desktop's notification service, as far as the program uses it.
class FakeNotificationService : public QObject
{
    Q_OBJECT
public:
    QStringList capabilities;
    QList<QStringList> actionLists; // the actions of each notification received
    uint lastId = 0;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &, uint, const QString &, const QString &, const QString &, const QStringList &actions,
                const QVariantMap &, int)
    {
        actionLists << actions;
        return ++lastId + 40;
    }
};

class TestNotifications : public QObject
{
    Q_OBJECT
    QProcess m_bus;
    FakeNotificationService m_service;
    QDBusConnection m_serviceConnection{QStringLiteral("none")};

    // What the service says to every program on the bus.
    void announce(const QString &signal, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(kPath, kService, signal);
        message.setArguments(arguments);
        QVERIFY(m_serviceConnection.send(message));
    }

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        const QString address = QStringLiteral("unix:path=") + TestSupport::IsolatedRoot() + QStringLiteral("/bus");
        m_bus.start(daemon,
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                     QStringLiteral("--print-address"), QStringLiteral("--address=") + address});
        QVERIFY(m_bus.waitForReadyRead(10000));
        // The program's connection is made at its first use, on this bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
        m_serviceConnection = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        QVERIFY(m_serviceConnection.isConnected());
        QVERIFY(m_serviceConnection.registerObject(kPath, kService, &m_service, QDBusConnection::ExportAllSlots));
        QVERIFY(m_serviceConnection.registerService(kService));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(10000);
        }
    }

    // The actions go to a service that supports them, and the pick on this
    // notification, and on no other, reaches the program; a service without
    // them gets the notification alone.
    void actionsWhereSupported_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("picked");
        QTest::newRow("actions supported") << QStringList{QStringLiteral("body"), QStringLiteral("actions")}
                                           << QStringList{QStringLiteral("default"), QStringLiteral("Open folder"),
                                                          QStringLiteral("open-folder"), QStringLiteral("Open folder")}
                                           << QStringList{QStringLiteral("open-folder")};
        QTest::newRow("no actions") << QStringList{QStringLiteral("body")} << QStringList() << QStringList();
    }
    void actionsWhereSupported()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, picked);
        m_service.capabilities = capabilities;
        m_service.actionLists.clear();
        QStringList invoked;
        Desktop::Notify({QStringLiteral("Audiolyth"),
                         QStringLiteral("Conversion finished"),
                         {{QStringLiteral("default"), QStringLiteral("Open folder")},
                          {QStringLiteral("open-folder"), QStringLiteral("Open folder")}},
                         [&invoked](const QString &key) { invoked << key; }});
        QTRY_COMPARE(m_service.actionLists.size(), 1);
        QCOMPARE(m_service.actionLists.constFirst(), sent);
        const uint id = m_service.lastId + 40;
        // A pick on another program's notification, then on this one: the
        // bus keeps their order, so once the second has arrived, so has the first.
        announce(QStringLiteral("ActionInvoked"), {id + 1, QStringLiteral("default")});
        announce(QStringLiteral("ActionInvoked"), {id, QStringLiteral("open-folder")});
        announce(QStringLiteral("NotificationClosed"), {id, 2u});
        QTRY_COMPARE(invoked, picked);
    }
};

AUDIOLYTH_TEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
