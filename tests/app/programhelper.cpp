// The program in a child process of a test, for the tests of how it ends
// (tst_programend.cpp). It prepares an isolated environment of its own, with
// the power-off and idle-sleep recorders, and reports on standard output.
//
//   programhelper batch PROGRAM_FOLDER OUTPUT_FOLDER SOURCE...
//       the program with SOURCE... in its Job list converting them to
//       OUTPUT_FOLDER with the encoder of PROGRAM_FOLDER; prints "converting"
//       once the first file's output is being written. When the program has
//       ended it prints "statuses: " and the rows' statuses joined by '|',
//       and "sleep: " and the idle-sleep requests joined by ','.
//   programhelper batch-under-settings PROGRAM_FOLDER OUTPUT_FOLDER SOURCE...
//       the same, but the Settings window is opened once the first output is
//       being written, and "converting" comes once it shows.
//   programhelper idle
//       the program with an empty Job list; prints "ready" once it is shown.
//   programhelper encode PROGRAM_FOLDER SOURCE OUTPUT
//       the encoder of PROGRAM_FOLDER run for one file, without windows.

#include "common/filenames.h"
#include "common/localfiles.h"
#include "conversion/encoder/encoderprocess.h"
#include "fakeencoder.h"
#include "programwindows.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>

namespace {
void report(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QStringList statuses()
{
    QStringList texts;
    for (int row = 0; row < JobRows(); ++row)
        texts << JobText(row, 2);
    return texts;
}

int encode(const QStringList &args)
{
    SetProgramFolder(args.value(2));
    RunState state;
    EncoderProcess run(state, nullptr);
    if (!run.Start({QStringLiteral("-i"), args.value(3), QStringLiteral("-y"), args.value(4)}))
        return 0;
    QObject::connect(&run, &EncoderProcess::ended, qApp, &QCoreApplication::quit);
    return Application::exec();
}

// Starts the batch and says when the first output is being written; with
// underSettings, opens the Settings window then and says it once it shows.
void convert(const QString &outputFolder, const QString &firstSource, bool underSettings)
{
    Form1->edOutputDir()->setText(outputFolder);
    FrmSettings->playSoundBox()->setChecked(false); // no end sound
    FrmSettings->shutdownBox()->setChecked(false);  // no power-off
    const QString firstOutput =
        WithTrailingSlash(outputFolder) + QFileInfo(firstSource).completeBaseName() + QStringLiteral(".mp3");
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, qApp, [watch, firstOutput, underSettings] {
        if (FileSize(FakeEncoder::TemporaryOutputOf(firstOutput)) <= 0)
            return;
        if (!underSettings) {
            watch->stop();
            report(QStringLiteral("converting"));
        } else if (FrmSettings->isVisible()) {
            watch->stop();
            report(QStringLiteral("converting"));
        } else if (!QApplication::activeModalWidget()) {
            QTimer::singleShot(0, qApp, [] { Form1->findChild<QAction *>(QStringLiteral("Settings1"))->trigger(); });
        }
    });
    watch->start(20);
    QTimer::singleShot(0, qApp, [] { Form1->findChild<QToolButton *>(QStringLiteral("btnConvert"))->click(); });
}
} // namespace

int main(int argc, char *argv[])
{
    TestSupport::PrepareIsolatedEnvironment();
    Application app(argc, argv);
    const QStringList args = Application::arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("encode"))
        return encode(args);

    const bool underSettings = mode == QLatin1String("batch-under-settings");
    const bool batch = mode == QLatin1String("batch") || underSettings;
    if (batch)
        SetProgramFolder(args.value(2));
    StartTestApplication(QStringList{args.first()} + (batch ? args.mid(4) : QStringList()));
    EndTestProgramOnRequest();
    if (batch)
        convert(args.value(3), args.value(4), underSettings);
    else
        QTimer::singleShot(0, qApp, [] { report(QStringLiteral("ready")); });

    const int result = Application::exec();
    report(QStringLiteral("statuses: ") + statuses().join(QLatin1Char('|')));
    report(QStringLiteral("sleep: ") + TestSupport::IdleSleepRequests().join(QLatin1Char(',')));
    DestroyTestWindows();
    return result;
}
