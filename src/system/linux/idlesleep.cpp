#include "system/idlesleep.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>
#include <QVariantMap>

namespace {

// D-Bus services asked to keep the machine awake.
const char kPortalService[] = "org.freedesktop.portal.Desktop";
const char kLoginService[] = "org.freedesktop.login1";
// The portal's flags: suspend the session, and idle.
const uint kPortalInhibitSuspendAndIdle = 4 | 8;
// Answers are waited for without blocking; this only bounds how long a
// request stays pending when a service never answers.
const int kAnswerTimeoutMs = 10000;

// A request not to suspend on idle: the desktop portal's Inhibit on the
// session bus, else the login manager's idle inhibitor on the system bus.
// Answers come asynchronously; a request withdrawn before its answer came is
// withdrawn from the service once the answer comes, then the object goes.
class DesktopInhibition : public QObject
{
public:
    DesktopInhibition(const QString &reason, QObject *parent)
        : QObject(parent)
        , m_reason(reason)
    {
        askPortal();
    }

    void withdraw()
    {
        m_withdrawn = true;
        if (!m_pending)
            settle();
    }

private:
    template<typename Reply, typename Answer>
    void ask(const QDBusConnection &bus, const QDBusMessage &call, Answer answer)
    {
        m_pending = true;
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, answer] {
            watcher->deleteLater();
            m_pending = false;
            answer(Reply(*watcher));
        });
    }

    void askPortal()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            askLoginManager();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kPortalService), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        QVariantMap options;
        options.insert(QStringLiteral("reason"), m_reason);
        call << QString() << kPortalInhibitSuspendAndIdle << options;
        ask<QDBusPendingReply<QDBusObjectPath>>(bus, call, [this](const QDBusPendingReply<QDBusObjectPath> &reply) {
            if (reply.isValid())
                m_portalRequest = reply.value().path();
            else if (!m_withdrawn)
                askLoginManager();
            settleIfWithdrawn();
        });
    }

    void askLoginManager()
    {
        const QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(QLatin1String(kLoginService), QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << QStringLiteral("idle") << QCoreApplication::applicationName() << m_reason << QStringLiteral("block");
        ask<QDBusPendingReply<QDBusUnixFileDescriptor>>(
            bus, call, [this](const QDBusPendingReply<QDBusUnixFileDescriptor> &reply) {
                if (reply.isValid())
                    m_loginLock = reply.value();
                settleIfWithdrawn();
            });
    }

    void settleIfWithdrawn()
    {
        if (m_withdrawn && !m_pending)
            settle();
    }

    // Gives back whatever is held and goes.
    void settle()
    {
        if (!m_portalRequest.isEmpty()) {
            const QDBusMessage close = QDBusMessage::createMethodCall(QLatin1String(kPortalService), m_portalRequest,
                                                                      QStringLiteral("org.freedesktop.portal.Request"),
                                                                      QStringLiteral("Close"));
            QDBusConnection::sessionBus().send(close);
        }
        // The login manager holds the inhibitor while the descriptor is open.
        m_loginLock = QDBusUnixFileDescriptor();
        deleteLater();
    }

    const QString m_reason;
    bool m_pending = false;
    bool m_withdrawn = false;
    QString m_portalRequest;
    QDBusUnixFileDescriptor m_loginLock;
};

class HeldInhibition : public Platform::IdleSleepInhibition
{
public:
    explicit HeldInhibition(DesktopInhibition *request)
        : m_request(request)
    {
    }
    ~HeldInhibition() override
    {
        if (m_request)
            m_request->withdraw();
    }

private:
    QPointer<DesktopInhibition> m_request;
};

} // namespace

namespace Platform {

std::unique_ptr<IdleSleepInhibition> InhibitIdleSleep(const QString &reason)
{
    return std::make_unique<HeldInhibition>(new DesktopInhibition(reason, QCoreApplication::instance()));
}

} // namespace Platform
