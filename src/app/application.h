#pragma once

// The program entry: the application object, the four windows and their
// creation order, and the message loop.

#include <QApplication>
#include <QStringList>

#include <memory>

class MainWindow;

// The application object. A handler error that escapes an event handler ends
// only that handler: notify() catches it and shows its message, and the
// program goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's general error handler: a message box with the error's text.
void ShowHandlerError(const QString &message);

// Completes the main window with the windows it opens: loads its output
// folder, then creates the update window (which schedules its automatic
// check), the encoder options window and the settings window in this order as
// its children, the last two loading their stored choices; a step that fails
// is reported and the start goes on. The update check asks the settings
// window whether to notify.
void CreateWindows(MainWindow &mainWindow);
// A new main window, completed as above. Destroying it destroys all four.
std::unique_ptr<MainWindow> CreateWindows();

// The start of the program before its message loop: sets the program's icon,
// creates the windows around mainWindow, puts the files and folders named in
// arguments (after the program's own name) into the Job list, and shows the
// main window.
void StartApplication(MainWindow &mainWindow, const QStringList &arguments);

// Files and folders handed over by a later start of the program: added to
// the Job list (also during a batch), and the main window comes to the front.
void ReceiveForwardedPaths(MainWindow &mainWindow, const QStringList &paths);

// Ends the program as closing the main window does: a running batch ends at
// once, its running files settled as "Stopped"; every other window closes and
// the program quits. Without a main window the program just quits.
void EndProgram(MainWindow *mainWindow);

// Makes the system's requests to end the program call EndProgram for
// mainWindow: the termination signals. The end of the desktop session arrives
// as the application's quit, which closes the main window.
void EndProgramOnRequest(MainWindow &mainWindow);

// Runs the program with its command line; returns when the main window has closed.
int RunApplication(int &argc, char **argv);
