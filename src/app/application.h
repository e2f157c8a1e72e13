#pragma once

// The program entry: the application object, the four windows and their
// creation order, and the message loop.

#include <QApplication>
#include <QStringList>

// The application object. A handler error that escapes an event handler ends
// only that handler: notify() catches it and shows its message, and the
// program goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's general error handler: a message box with the error's text.
void ShowHandlerError(const QString &message);

// Creates Form1, FrmUpdate2, FrmEncoderOptions and FrmSettings in this order,
// each followed by its FormCreate; a FormCreate that fails is reported and the
// start goes on. The last three are owned by Form1.
void CreateWindows();
// Destroys the four windows and clears their global pointers.
void DestroyWindows();

// The start of the program before its message loop: sets the program's icon,
// creates the windows, puts
// the files and folders named in arguments (after the program's own name) into
// the Job list, and shows the main window.
void StartApplication(const QStringList &arguments);

// Files and folders handed over by a later start of the program: added to
// the Job list (also during a batch), and the main window comes to the front.
void ReceiveForwardedPaths(const QStringList &paths);

// Ends the program as closing the main window does: a running batch ends at
// once, its running files settled as "Stopped"; every other window closes and
// the program quits.
void EndProgram();

// Makes the system's requests to end the program call EndProgram: the
// termination signals. The end of the desktop session arrives as the
// application's quit, which closes the main window.
void EndProgramOnRequest();

// Runs the program with its command line; returns when the main window has closed.
int RunApplication(int &argc, char **argv);
