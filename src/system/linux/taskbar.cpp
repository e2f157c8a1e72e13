#include "system/desktop.h"

#include "buildconfig.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace Desktop {

QString ApplicationUri()
{
    // The literals are joined at compile time, so AUDIOLYTH_APP_ID must itself be a string
    // literal.
    return QStringLiteral("application://" AUDIOLYTH_APP_ID ".desktop");
}

} // namespace Desktop

namespace Platform {

// The launcher-entry signal that docks and panels follow. It knows a
// progress, a count and an urgency, but no paused look: a paused batch's
// bar stands still where it was.
void ShowTaskbarProgress(double fraction, bool visible)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update =
        QDBusMessage::createSignal(QStringLiteral(AUDIOLYTH_APP_PATH),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // The URI comes first, then the properties; a fraction of 1.2 is sent as 1.0.
    update << Desktop::ApplicationUri()
           << QVariantMap{{QStringLiteral("progress"), qBound(0.0, fraction, 1.0)},
                          {QStringLiteral("progress-visible"), visible}};
    bus.send(update);
}

} // namespace Platform
