#include "system/poweroff.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace Platform {

bool RequestPowerOff()
{
    // The login manager powers off for a desktop user without further rights.
    // With interactive set to false it asks no questions.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;
    // The windows stay painted while the login manager answers.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::BlockWithGui);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace Platform
