// The program itself, started as main.cpp starts it, with a probe that
// answers a test's commands on standard input, one per line:
//   rows     one line per Job list row, "<path>\t<status>"
//   state    "converting" while a batch runs, otherwise "idle"
//   convert  clicks Convert
//   quit     closes the main window, which ends the program
//   shutdowns  how often the program asked to power off; a recorder stands
//            in for the power-off, which a test never makes
// Every answer ends with a line ".". When AUDIOLYTH_PROBE_PROGRAM_FOLDER is
// set, the program folder is that one (for a fake encoder).

#include "app/application.h"
#include "app/mainwindow.h"
#include "common/localfiles.h"
#include "system/poweroff.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QSocketNotifier>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

int g_shutdownRequests = 0;

// The program's main window, found among its windows.
MainWindow *mainWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto main = qobject_cast<MainWindow *>(window))
            return main;
    }
    return nullptr;
}

void answer(const QString &text)
{
    if (!text.isEmpty())
        std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fputs(".\n", stdout);
    std::fflush(stdout);
}

QString rows()
{
    QStringList lines;
    const QAbstractItemModel *list = mainWindow()->jobList()->model();
    for (int i = 0; i < list->rowCount(); ++i)
        lines << list->index(i, 0).data().toString() + QLatin1Char('\t') + list->index(i, 2).data().toString();
    return lines.join(QLatin1Char('\n'));
}

void obey(const QString &command)
{
    MainWindow *window = mainWindow();
    if (!window) {
        answer(QStringLiteral("no window"));
    } else if (command == QLatin1String("rows")) {
        answer(rows());
    } else if (command == QLatin1String("state")) {
        answer(window->isConverting() ? QStringLiteral("converting") : QStringLiteral("idle"));
    } else if (command == QLatin1String("convert")) {
        answer(QString());
        // The batch runs in the click; the probe goes on answering meanwhile.
        QMetaObject::invokeMethod(
            qApp, [window] { window->findChild<QToolButton *>(QStringLiteral("btnConvert"))->click(); },
            Qt::QueuedConnection);
    } else if (command == QLatin1String("shutdowns")) {
        answer(QString::number(g_shutdownRequests));
    } else if (command == QLatin1String("quit")) {
        answer(QString());
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    } else {
        answer(QStringLiteral("unknown command"));
    }
}

void installProbe()
{
    SetShutdownHandler([] {
        ++g_shutdownRequests;
        return true;
    });
    const QString folder = qEnvironmentVariable("AUDIOLYTH_PROBE_PROGRAM_FOLDER");
    if (!folder.isEmpty())
        SetProgramFolder(folder);
    auto notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        static std::string pending;
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending.append(buffer, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const QString command = QString::fromStdString(pending.substr(0, end)).trimmed();
            pending.erase(0, end + 1);
            obey(command);
        }
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char *argv[])
{
    return RunApplication(argc, argv);
}
