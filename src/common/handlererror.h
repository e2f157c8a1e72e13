#pragma once

// A failure that ends the handler in which it happens: the rest of the handler
// is skipped, one general handler tells the user, and the program goes on.
// It is thrown by the settings store and caught at the edge of every handler
// (the application's event dispatch, and GuardedCall for code run outside it),
// so it never crosses Qt's event loop.

#include <QString>
#include <functional>
#include <stdexcept>

class HandlerError : public std::runtime_error
{
public:
    explicit HandlerError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Shows the message of a failed handler. The application installs one that
// opens a message box; without one the message goes to the log.
using HandlerErrorReporter = std::function<void(const QString &message)>;
void SetHandlerErrorReporter(HandlerErrorReporter reporter);
void ReportHandlerError(const QString &message);

// Runs a handler; a HandlerError or other exception it raises is reported and
// swallowed. Returns whether the handler ran to its end.
bool GuardedCall(const std::function<void()> &handler);
