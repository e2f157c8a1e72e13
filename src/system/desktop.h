#pragma once

// The program's presence outside its window, through the session bus: its
// progress on the taskbar (the launcher-entry signal of docks and panels) and
// desktop notifications. Where no session bus answers, both do nothing.

#include <QString>

#include <functional>

namespace Desktop {

// The desktop file the taskbar entry belongs to.
QString ApplicationUri();

// The taskbar entry's progress, from 0 to 1; hidden when visible is false.
void ShowTaskbarProgress(double fraction, bool visible);

// A desktop notification.
void Notify(const QString &summary, const QString &body);

// Replace the session-bus calls, for tests; an empty handler restores them.
using TaskbarHandler = std::function<void(double fraction, bool visible)>;
using NotificationHandler = std::function<void(const QString &summary, const QString &body)>;
void SetTaskbarHandler(TaskbarHandler handler);
void SetNotificationHandler(NotificationHandler handler);

} // namespace Desktop

namespace Platform {

// The system's own ways of showing the taskbar progress and a notification,
// which Desktop uses unless a test has replaced them.
void ShowTaskbarProgress(double fraction, bool visible);
void ShowNotification(const QString &summary, const QString &body);

} // namespace Platform
