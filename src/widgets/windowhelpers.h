#pragma once

// Small helpers that every window of the program shares.

#include "common/handlererror.h"

#include <QMessageBox>
#include <QString>

class QWidget;

// Places window centred over its parent window (the main window), with its
// top-left corner kept on the screen. Run before every showing: a window is
// centred again each time, wherever the user left it.
void CenterOverOwner(QWidget *window);

// A message box owned by no window: the other windows stay usable while it is
// shown, it stays on top, and the call returns when the user has closed it,
// or when CloseMessages() closes it.
void ShowMessage(QMessageBox::Icon icon, const QString &caption, const QString &text);

// The same box, but the call returns at once: nothing waits for the answer.
// The box goes when it is closed.
void OpenMessage(QMessageBox::Icon icon, const QString &caption, const QString &text);

// Closes every box that ShowMessage or OpenMessage is showing, so that their
// calls return. Run when the main window closes: an open box, being a window
// of its own, would otherwise keep the program running, hidden, until it is
// answered.
void CloseMessages();

// Closes every other window of the program that is open, menus, dialogs and
// message boxes alike, so that whatever waits on one goes on: run when the
// main window closes.
void CloseOtherWindows(QWidget *mainWindow);

// A slot that runs a window's handler through GuardedCall: a HandlerError ends
// that handler and is reported, and never travels through Qt's signal and
// event code.
template<typename Window>
auto GuardedHandler(Window *window, void (Window::*handler)())
{
    return [window, handler] { GuardedCall([window, handler] { (window->*handler)(); }); };
}
