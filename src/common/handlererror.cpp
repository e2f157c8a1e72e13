/*
 * Routes the text of a failed handler to one replaceable reporter shared by the whole process, or
 * to the log while none is set.
 */
#include "common/handlererror.h"

#include <QDebug>

namespace {
HandlerErrorReporter &reporter()
{
    static HandlerErrorReporter instance;
    return instance;
}
} // namespace

HandlerError::HandlerError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

void SetHandlerErrorReporter(HandlerErrorReporter newReporter)
{
    reporter() = std::move(newReporter);
}

void ReportHandlerError(const QString &message)
{
    if (reporter())
        reporter()(message);
    else
        qWarning().noquote() << message;
}

bool GuardedCall(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const HandlerError &error) {
        // Caught ahead of std::exception, its base, so the QString arrives unchanged instead of
        // being decoded from what() as local 8-bit text.
        ReportHandlerError(error.message());
    } catch (const std::exception &error) {
        ReportHandlerError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
