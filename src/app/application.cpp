#include "application.h"

#include "buildconfig.h"
#include "commandline.h"
#include "form1.h"
#include "frmencoderoptions.h"
#include "frmsettings.h"
#include "frmupdate2.h"
#include "handlererror.h"
#include "platform.h"
#include "singleinstance.h"
#include "windowhelpers.h"

#include <QIcon>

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

void CreateWindows()
{
    Form1 = new TForm1;
    GuardedCall([] { Form1->FormCreate(); });
    FrmUpdate2 = new TFrmUpdate2(Form1);
    GuardedCall([] { FrmUpdate2->FormCreate(); });
    FrmEncoderOptions = new TFrmEncoderOptions(Form1);
    GuardedCall([] { FrmEncoderOptions->FormCreate(); });
    FrmSettings = new TFrmSettings(Form1);
    GuardedCall([] { FrmSettings->FormCreate(); });
}

void DestroyWindows()
{
    delete Form1; // owns the other three
    Form1 = nullptr;
    FrmUpdate2 = nullptr;
    FrmEncoderOptions = nullptr;
    FrmSettings = nullptr;
}

void StartApplication(const QStringList &arguments)
{
    CreateWindows(); // registers the artwork
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.png")));
    const QStringList files = arguments.mid(1);
    GuardedCall([&files] { Form1->AddPaths(files); });
    Form1->show();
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

void ReceiveForwardedPaths(const QStringList &paths)
{
    if (!Form1)
        return;
    // Added as a drop adds them, but also while a batch runs: they wait as
    // "Ready..." rows for the next Convert.
    GuardedCall([&paths] { Form1->AddPaths(paths); });
    bringToFront(Form1);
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

void EndProgram()
{
    if (Form1)
        Form1->EndProgram();
    else
        QCoreApplication::exit(0);
}

void EndProgramOnRequest()
{
    // The end of the desktop session comes as the application's quit, which
    // closes the main window, or as one of these signals. A session save
    // (commitDataRequest) is no end: the batch goes on.
    Platform::WatchEndRequests(EndProgram);
}

int RunApplication(int &argc, char **argv)
{
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    // Help and version need no window, nor a display to open one on. Only
    // when Qt's own options are among the arguments do they wait for the
    // application object, which takes those out.
    const CommandLine early = ParseCommandLine(rawArguments);
    if (early.action == CommandLine::Action::ShowHelp || early.action == CommandLine::Action::ShowVersion) {
        QCoreApplication core(argc, argv); // for the program folder in the help
        printedInformation(early);
        return 0;
    }

    TApplication app(argc, argv);
    TApplication::setApplicationName(ApplicationTitle());
    TApplication::setDesktopFileName(QStringLiteral(AUDIOLYTH_APP_ID));
    // Qt's own options (-platform, -style, ...) are gone from arguments() now.
    const CommandLine line = ParseCommandLine(TApplication::arguments());
    if (printedInformation(line))
        return 0;
    if (line.action == CommandLine::Action::Fail) {
        writeLine(stderr, QStringLiteral("audiolyth: ") + line.error);
        writeLine(stderr, UsageHint());
        return kUsageErrorExitStatus;
    }
    SingleInstance instance;
    if (!instance.claim(line.paths))
        return 0;
    QObject::connect(&instance, &SingleInstance::pathsArrived, ReceiveForwardedPaths);
    SetHandlerErrorReporter(ShowHandlerError);

    StartApplication(QStringList{TApplication::arguments().constFirst()} + line.paths);
    EndProgramOnRequest();
    const int result = TApplication::exec();
    DestroyWindows();
    SetHandlerErrorReporter({});
    return result;
}
