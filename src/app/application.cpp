#include "app/application.h"

#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "buildconfig.h"
#include "cli/usage.h"
#include "common/handlererror.h"
#include "settings/encoderoptionswindow.h"
#include "settings/settingswindow.h"
#include "system/endrequests.h"
#include "system/filenames.h"
#include "update/updatewindow.h"
#include "widgets/windowhelpers.h"

#include <QIcon>
#include <QPointer>

#include <cstdio>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const HandlerError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    ReportHandlerError(failure);
    return false;
}

void ShowHandlerError(const QString &message)
{
    ShowMessage(QMessageBox::Critical, ApplicationTitle(), message);
}

void CreateWindows(MainWindow &mainWindow)
{
    GuardedCall([&mainWindow] { mainWindow.FormCreate(); });
    auto update = new UpdateWindow(&mainWindow);
    GuardedCall([update] { update->FormCreate(); });
    auto encoderOptions = new EncoderOptionsWindow(&mainWindow);
    GuardedCall([encoderOptions] { encoderOptions->FormCreate(); });
    auto settings = new SettingsWindow(&mainWindow);
    GuardedCall([settings] { settings->FormCreate(); });
    update->setNotifyChoice([settings] { return settings->notifyOnNewVersion(); });
    mainWindow.setWindows(update, encoderOptions, settings);
}

std::unique_ptr<MainWindow> CreateWindows()
{
    auto mainWindow = std::make_unique<MainWindow>();
    CreateWindows(*mainWindow);
    return mainWindow;
}

void StartApplication(MainWindow &mainWindow, const QStringList &arguments)
{
    CreateWindows(mainWindow);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.png")));
    const QStringList files = arguments.mid(1);
    GuardedCall([&mainWindow, &files] { mainWindow.AddPaths(files); });
    mainWindow.show();
}

namespace {
// Restores a minimised window and asks the desktop to raise and focus it; the
// desktop may only mark it as wanting attention instead.
void bringToFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

void ReceiveForwardedPaths(MainWindow &mainWindow, const QStringList &paths)
{
    // Added as a drop adds them, but also while a batch runs: they wait as
    // "Ready..." rows for the next Convert.
    GuardedCall([&mainWindow, &paths] { mainWindow.AddPaths(paths); });
    bringToFront(&mainWindow);
}

namespace {
void writeLine(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// Prints the help or the version when the command line asks for one.
bool printedInformation(const CommandLine &line)
{
    if (line.action == CommandLine::Action::ShowHelp)
        writeLine(stdout, HelpText());
    else if (line.action == CommandLine::Action::ShowVersion)
        writeLine(stdout, VersionText());
    else
        return false;
    return true;
}
} // namespace

void EndProgram(MainWindow *mainWindow)
{
    if (mainWindow)
        mainWindow->EndProgram();
    else
        QCoreApplication::exit(0);
}

void EndProgramOnRequest(MainWindow &mainWindow)
{
    // The end of the desktop session comes as the application's quit, which
    // closes the main window, or as one of these signals. A session save
    // (commitDataRequest) is no end: the batch goes on.
    Platform::WatchEndRequests([window = QPointer<MainWindow>(&mainWindow)] { EndProgram(window); });
}

int RunApplication(int &argc, char **argv)
{
    // Help and version need no window, nor a display to open one on. Only
    // when Qt's own options are among the arguments do they wait for the
    // application object, which takes those out.
    const CommandLine early = ParseCommandLine(Platform::ProgramArguments(argc, argv));
    if (early.action == CommandLine::Action::ShowHelp || early.action == CommandLine::Action::ShowVersion) {
        QCoreApplication core(argc, argv); // for the program folder in the help
        printedInformation(early);
        return 0;
    }

    TApplication app(argc, argv);
    TApplication::setApplicationName(ApplicationTitle());
    TApplication::setDesktopFileName(QStringLiteral(AUDIOLYTH_APP_ID));
    // Qt's own options (-platform, -style, ...) are gone from argv now. The
    // names are read as the system gave them: Qt's arguments() loses bytes
    // of no character.
    const CommandLine line = ParseCommandLine(Platform::ProgramArguments(argc, argv));
    if (printedInformation(line))
        return 0;
    if (line.action == CommandLine::Action::Fail) {
        PrintUsageError(line.error);
        return kUsageErrorExitStatus;
    }
    SingleInstance instance;
    if (!instance.claim(line.paths))
        return 0;
    auto mainWindow = std::make_unique<MainWindow>();
    QObject::connect(&instance, &SingleInstance::pathsArrived, mainWindow.get(),
                     [window = mainWindow.get()](const QStringList &paths) { ReceiveForwardedPaths(*window, paths); });
    SetHandlerErrorReporter(ShowHandlerError);

    StartApplication(*mainWindow, QStringList{TApplication::arguments().constFirst()} + line.paths);
    EndProgramOnRequest(*mainWindow);
    const int result = TApplication::exec();
    mainWindow.reset(); // and the windows it owns
    SetHandlerErrorReporter({});
    return result;
}
