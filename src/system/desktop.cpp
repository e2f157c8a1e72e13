#include "system/desktop.h"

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

void ShowTaskbarProgress(double fraction, bool visible)
{
    if (taskbarHandler())
        taskbarHandler()(fraction, visible);
    else
        Platform::ShowTaskbarProgress(fraction, visible);
}

void Notify(const Notification &notification)
{
    if (notificationHandler())
        notificationHandler()(notification);
    else
        Platform::ShowNotification(notification);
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
