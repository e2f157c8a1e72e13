#include "system/desktop.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Waits for the user's answer to one notification that offers actions: the
// service announces an action picked, or the notification closed, for every
// notification on the bus; only those of its own id count. It goes when its
// notification closes, or when the service refused it.
class NotificationWatch : public QObject
{
    Q_OBJECT
public:
    NotificationWatch(const QDBusConnection &bus, std::function<void(const QString &)> invoked)
        : QObject(QCoreApplication::instance())
        , m_bus(bus)
        , m_invoked(std::move(invoked))
    {
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(notificationClosed(uint, uint)));
    }
    ~NotificationWatch() override
    {
        m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                         SLOT(actionInvoked(uint, QString)));
        m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                         SLOT(notificationClosed(uint, uint)));
    }

    void setId(uint id) { m_id = id; }

private slots:
    void actionInvoked(uint id, const QString &key)
    {
        if (id != 0 && id == m_id)
            m_invoked(key);
    }
    void notificationClosed(uint id, uint /*reason*/)
    {
        if (id != 0 && id == m_id)
            deleteLater();
    }

private:
    QDBusConnection m_bus;
    std::function<void(const QString &)> m_invoked;
    uint m_id = 0;
};

// Sends the notification, with its actions when the service supports them.
void send(QDBusConnection bus, const Desktop::Notification &notification, bool withActions)
{
    QStringList actions;
    if (withActions) {
        for (const Desktop::NotificationAction &action : notification.actions)
            actions << action.key << action.text;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Audiolyth") << uint(0) << QStringLiteral(AUDIOLYTH_APP_ID) << notification.summary
         << notification.body << actions
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral(AUDIOLYTH_APP_ID)}} << int(-1);
    if (actions.isEmpty() || !notification.invoked) {
        // Nobody waits for the answer: a desktop without the service says nothing.
        bus.send(call);
        return;
    }
    // Listening starts before the notification shows, so no answer is missed.
    auto watch = new NotificationWatch(bus, notification.invoked);
    auto reply = new QDBusPendingCallWatcher(bus.asyncCall(call), watch);
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, watch, [watch, reply] {
        const QDBusPendingReply<uint> id = *reply;
        if (id.isError())
            watch->deleteLater();
        else
            watch->setId(id.value());
        reply->deleteLater();
    });
}

} // namespace

namespace Platform {

// The freedesktop notification service; actions only where it lists
// "actions" among its capabilities. Nothing waits for the service.
void ShowNotification(const Desktop::Notification &notification)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (notification.actions.isEmpty()) {
        send(bus, notification, false);
        return;
    }
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto reply = new QDBusPendingCallWatcher(bus.asyncCall(ask), QCoreApplication::instance());
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, reply, [bus, notification, reply] {
        const QDBusPendingReply<QStringList> capabilities = *reply;
        send(bus, notification, !capabilities.isError() && capabilities.value().contains(QStringLiteral("actions")));
        reply->deleteLater();
    });
}

} // namespace Platform

#include "notifications.moc"
