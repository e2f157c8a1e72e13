#include "application.h"

#include "form1.h"
#include "frmencoderoptions.h"
#include "frmsettings.h"
#include "frmupdate2.h"
#include "handlererror.h"
#include "platform.h"
#include "windowhelpers.h"

#include <QIcon>
#include <QSessionManager>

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

void EndProgram()
{
    if (Form1)
        Form1->EndProgram();
    else
        QCoreApplication::exit(0);
}

void EndProgramOnRequest()
{
    Platform::WatchEndRequests(EndProgram);
    // The session manager asks before the desktop session ends: whatever
    // would be lost is settled now, as on closing.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &) { EndProgram(); });
}

int RunApplication(int &argc, char **argv)
{
    TApplication app(argc, argv);
    TApplication::setApplicationName(ApplicationTitle());
    SetHandlerErrorReporter(ShowHandlerError);

    StartApplication(TApplication::arguments());
    EndProgramOnRequest();
    const int result = TApplication::exec();
    DestroyWindows();
    SetHandlerErrorReporter({});
    return result;
}
