#include "shutdown.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QtGlobal>

namespace {
ShutdownHandler &installedHandler()
{
    static ShutdownHandler handler;
    return handler;
}

// The login manager powers off for a desktop user without further rights.
// With interactive set to false it asks no questions.
bool requestPowerOff()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;
    // The windows stay painted while the login manager answers.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::BlockWithGui);
    return reply.type() == QDBusMessage::ReplyMessage;
}
} // namespace

void SetShutdownHandler(ShutdownHandler handler)
{
    installedHandler() = std::move(handler);
}

bool ShutdownComputer()
{
    if (installedHandler())
        return installedHandler()();
    // A safety net for test builds and scripted runs: never power off a
    // machine that is running the test suite.
    if (qEnvironmentVariableIsSet("AUDIOLYTH_NO_POWEROFF"))
        return false;
    return requestPowerOff();
}
