#include "system/desktop.h"

#include "buildconfig.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace Platform {

// The freedesktop notification service.
void ShowNotification(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Audiolyth") << uint(0) << QStringLiteral(AUDIOLYTH_APP_ID) << summary << body
         << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral(AUDIOLYTH_APP_ID)}}
         << int(-1);
    // Nobody waits for the answer: a desktop without the service says nothing.
    bus.send(call);
}

} // namespace Platform
