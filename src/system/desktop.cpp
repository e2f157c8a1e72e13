/*
 * Sends taskbar progress and notifications to a handler when one is set, and otherwise to the
 * Platform function. Each call looks the handler up anew, so a replacement counts from the next
 * call and an empty one brings the Platform function back.
 */
#include "system/desktop.h"

namespace Desktop {
namespace {
Desktop::TaskbarHandler &taskbarHandler()
{
    // Created at the first call, so it exists however early a handler is set.
    static Desktop::TaskbarHandler handler;
    return handler;
}
Desktop::NotificationHandler &notificationHandler()
{
    static Desktop::NotificationHandler handler;
    return handler;
}
} // namespace

void ShowTaskbarProgress(double fraction, bool visible)
{
    if (taskbarHandler())
        taskbarHandler()(fraction, visible);
    else
        Platform::ShowTaskbarProgress(fraction, visible);
}

void Notify(const QString &summary, const QString &body)
{
    if (notificationHandler())
        notificationHandler()(summary, body);
    else
        Platform::ShowNotification(summary, body);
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
