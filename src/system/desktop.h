#pragma once

// The program's presence outside its window, through the session bus: its
// progress on the taskbar (the launcher-entry signal of docks and panels) and
// desktop notifications. Where no session bus answers, both do nothing.

#include <QList>
#include <QString>

#include <functional>

namespace Desktop {

// The desktop file the taskbar entry belongs to.
QString ApplicationUri();

// The taskbar entry's progress, from 0 to 1; hidden when visible is false.
void ShowTaskbarProgress(double fraction, bool visible);

// A choice offered on a notification: the key the notification service
// reports when the user picks it, and the text it shows. The key "default"
// is the click on the notification itself.
struct NotificationAction
{
    QString key;
    QString text;
};

// A desktop notification. Where the notification service supports actions,
// it offers these, and invoked gets the key of the one the user picks, on the
// window thread; without that support, the notification shows without them.
struct Notification
{
    QString summary;
    QString body;
    QList<NotificationAction> actions;
    std::function<void(const QString &key)> invoked;
};
void Notify(const Notification &notification);

// Replace the session-bus calls, for tests; an empty handler restores them.
using TaskbarHandler = std::function<void(double fraction, bool visible)>;
using NotificationHandler = std::function<void(const Notification &notification)>;
void SetTaskbarHandler(TaskbarHandler handler);
void SetNotificationHandler(NotificationHandler handler);

} // namespace Desktop

namespace Platform {

// The system's own ways of showing the taskbar progress and a notification,
// which Desktop uses unless a test has replaced them.
void ShowTaskbarProgress(double fraction, bool visible);
void ShowNotification(const Desktop::Notification &notification);

} // namespace Platform
