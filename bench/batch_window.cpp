// The main window's side of bench/batch-overhead.
//
//   bench_batch_window CLIP_FOLDER OUTPUT_FOLDER HOME_FOLDER [SIMULTANEOUS]
//
// Runs the program as its executable does (RunApplication), offscreen, with
// every *.avi of CLIP_FOLDER (in name order) on its command line. Before the
// start it makes HOME_FOLDER the program's home (configuration, data, cache
// and runtime folders inside it), so the user's own settings are never read
// or written, and stores there what a user would have chosen: OUTPUT_FOLDER
// as the output folder, no end sound, no shutdown, no update check, and
// SIMULTANEOUS (default 1) simultaneous conversions. Once the
// main window shows, it presses Convert, and when the batch is over it closes
// the window, which ends the program. Prints
// "<wall seconds> <CPU seconds> <CPU seconds of the whole run> <peak KiB>":
// wall and CPU time of the batch, from the press of Convert to the end of
// the batch, then the CPU time of the whole process from its start to its
// end and its peak resident memory (neither counts the encoder).

#include "app/application.h"
#include "app/mainwindow.h"
#include "settings/store/preferences.h"
#include "settings/windows/settingswindow.h"
#include "system/poweroff.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

struct Measurement
{
    QString outputFolder;
    int files = 0;
    bool measured = false;
    double wall = 0;
    double cpu = 0;
    QStringList failures;
};

Measurement &batch()
{
    static Measurement instance;
    return instance;
}

double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakResidentKiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool makeFolder(const QString &path, bool privateFolder = false)
{
    if (!QDir().mkpath(path))
        return false;
    return !privateFolder || QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The environment of a user who has never run the program, in home.
bool isolate(const QString &home)
{
    const struct
    {
        const char *variable;
        const char *folder;
        bool privateFolder;
    } folders[] = {
        {"HOME", "", false},
        {"XDG_CONFIG_HOME", "/.config", false},
        {"XDG_DATA_HOME", "/.local/share", false},
        {"XDG_CACHE_HOME", "/.cache", false},
        {"XDG_STATE_HOME", "/.local/state", false},
        {"XDG_RUNTIME_DIR", "/runtime", true},
    };
    for (const auto &entry : folders) {
        const QString path = home + QLatin1String(entry.folder);
        if (!makeFolder(path, entry.privateFolder))
            return false;
        qputenv(entry.variable, QFile::encodeName(path));
    }
    qunsetenv("XDG_CONFIG_DIRS");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never a real power-off, even if the shutdown box were checked somehow.
    qputenv("AUDIOLYTH_NO_POWEROFF", "1");
    return true;
}

// What the user chose in earlier sessions; the windows load it when they are created.
void storeChoices(const QString &outputFolder, int simultaneous)
{
    Preferences preferences;
    preferences.setOutputFolder(outputFolder);
    preferences.setSimultaneousConversions(simultaneous);
    preferences.setPlaySoundWhenDone(false);
    preferences.setShutdownWhenDone(false);
    preferences.setNotifyOnNewVersion(false); // no version query during the batch
}

void batchOver(const QElapsedTimer &clock, double cpuBefore);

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

void pressConvert()
{
    // Posted before the program's start; Convert is pressed on a window that
    // is up and drawn, as a user would find it.
    MainWindow *Form1 = mainWindow();
    if (!Form1 || !Form1->isVisible() || !Form1->windowHandle() || !Form1->windowHandle()->isExposed()) {
        QTimer::singleShot(10, qApp, pressConvert);
        return;
    }
    Measurement &b = batch();
    auto convert = Form1->findChild<QAbstractButton *>(QStringLiteral("btnConvert"));
    const SettingsWindow *settings = Form1->settingsWindow();
    // Anything that would open a message box (and so wait for a user who is
    // not there), play the end sound or power off is refused before the batch.
    if (!convert || !settings || settings->playSoundBox()->isChecked() || settings->shutdownBox()->isChecked()
        || Form1->edOutputDir()->text() != b.outputFolder || Form1->jobList()->model()->rowCount() != b.files) {
        b.failures << QStringLiteral("the main window is not as the batch needs it");
        Form1->close();
        return;
    }

    const double cpuBefore = cpuSeconds();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The batch goes on by itself after the click; it is measured to its end.
    QObject::connect(Form1, &MainWindow::batchEnded, qApp, [clock, cpuBefore] { batchOver(*clock, cpuBefore); });
    convert->click();
}

void batchOver(const QElapsedTimer &clock, double cpuBefore)
{
    Measurement &b = batch();
    b.wall = double(clock.nsecsElapsed()) / 1e9;
    b.cpu = cpuSeconds() - cpuBefore;
    b.measured = true;

    MainWindow *Form1 = mainWindow();
    const QAbstractItemModel *list = Form1->jobList()->model();
    for (int i = 0; i < list->rowCount(); ++i) {
        const QString status = list->index(i, 2).data().toString();
        if (status != QLatin1String("Completed!"))
            b.failures << list->index(i, 0).data().toString() + QStringLiteral(": ") + status;
    }
    Form1->close();
}

void scheduleConvert()
{
    QMetaObject::invokeMethod(qApp, pressConvert, Qt::QueuedConnection);
}

} // namespace

// Runs when the program's application object exists, before its windows do.
Q_COREAPP_STARTUP_FUNCTION(scheduleConvert)

int main(int argc, char *argv[])
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s CLIP_FOLDER OUTPUT_FOLDER HOME_FOLDER [SIMULTANEOUS]\n", argv[0]);
        return 2;
    }
    const int simultaneous = argc == 5 ? QByteArray(argv[4]).toInt() : 1;
    const QDir clips(QFile::decodeName(argv[1]));
    QString outputFolder = QDir(QFile::decodeName(argv[2])).absolutePath();
    if (!outputFolder.endsWith(QLatin1Char('/')))
        outputFolder += QLatin1Char('/');
    const QString home = QDir(QFile::decodeName(argv[3])).absolutePath();
    if (!makeFolder(outputFolder) || !isolate(home)) {
        std::fprintf(stderr, "cannot prepare %s and %s\n", argv[2], argv[3]);
        return 2;
    }
    storeChoices(outputFolder, qMax(simultaneous, 1));
    // A power-off request is recorded as a failure of the measurement, never
    // passed on to the machine.
    SetShutdownHandler([] {
        batch().failures << QStringLiteral("the batch asked to power the machine off");
        return false;
    });

    // The command line of the program: its name, then the files.
    QList<QByteArray> words{QByteArray(argv[0])};
    for (const QString &name : clips.entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name))
        words << QFile::encodeName(clips.absoluteFilePath(name));
    batch().outputFolder = outputFolder;
    batch().files = int(words.size()) - 1;
    if (batch().files == 0) {
        // An empty Job list would wait on its warning box for ever.
        std::fprintf(stderr, "no *.avi clips in %s\n", argv[1]);
        return 2;
    }
    std::vector<char *> programArgv;
    for (QByteArray &word : words)
        programArgv.push_back(word.data());
    programArgv.push_back(nullptr);
    int programArgc = int(words.size());

    const int result = RunApplication(programArgc, programArgv.data());

    const Measurement &b = batch();
    for (const QString &failure : b.failures)
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    if (result != 0 || !b.measured || !b.failures.isEmpty())
        return 1;
    std::printf("%.3f %.3f %.3f %ld\n", b.wall, b.cpu, cpuSeconds(), peakResidentKiB());
    return 0;
}
