/*
 * Tells the desktop over the session bus how far the work is and shows notifications.
 * ShowTaskbarProgress and Notify first look for a handler set with SetTaskbarHandler or
 * SetNotificationHandler and call it instead of the bus; without a handler and without a bus they
 * do nothing. The two handlers last for the whole program and have no lock.
 */
#include "common/desktopintegration.h"

#include "buildconfig.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace Desktop {
namespace {
Desktop::TaskbarHandler &taskbarHandler()
{
    static Desktop::TaskbarHandler handler;
    return handler;
}
Desktop::NotificationHandler &notificationHandler()
{
    static Desktop::NotificationHandler handler;
    return handler;
}
} // namespace

QString ApplicationUri()
{
    // Launchers match the progress to a program by this name, so it must be that of the installed
    // .desktop file.
    return QStringLiteral("application://" AUDIOLYTH_APP_ID ".desktop");
}

void ShowTaskbarProgress(double fraction, bool visible)
{
    if (taskbarHandler()) {
        taskbarHandler()(fraction, visible);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral(AUDIOLYTH_APP_PATH),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // A fraction of 1.2 goes out as 1.0.
    update << ApplicationUri()
           << QVariantMap{{QStringLiteral("progress"), qBound(0.0, fraction, 1.0)},
                          {QStringLiteral("progress-visible"), visible}};
    bus.send(update);
}

void Notify(const QString &summary, const QString &body)
{
    if (notificationHandler()) {
        notificationHandler()(summary, body);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The casts fix the types on the bus: an unsigned id, 0 to replace no earlier notification,
    // and a signed timeout, -1 for the desktop's own.
    call << QStringLiteral("Audiolyth") << uint(0) << QStringLiteral(AUDIOLYTH_APP_ID) << summary << body
         << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral(AUDIOLYTH_APP_ID)}}
         << int(-1);
    // Nobody waits for the answer: a desktop without the service says nothing.
    bus.send(call);
}

void SetTaskbarHandler(TaskbarHandler handler)
{
    taskbarHandler() = std::move(handler);
}

void SetNotificationHandler(NotificationHandler handler)
{
    notificationHandler() = std::move(handler);
}

} // namespace Desktop
