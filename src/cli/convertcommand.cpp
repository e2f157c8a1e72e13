#include "cli/convertcommand.h"

#include "cli/consolehost.h"
#include "cli/consolereport.h"
#include "cli/convertoptions.h"
#include "cli/usage.h"
#include "common/filenames.h"
#include "common/handlererror.h"
#include "common/videosearch.h"
#include "conversion/batch/conversionrun.h"
#include "conversion/output/outputnaming.h"
#include "language/language.h"
#include "settings/preferences.h"
#include "system/endrequests.h"
#include "system/filenames.h"
#include "system/files.h"
#include "system/terminal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSet>

#include <cstdio>

namespace {

void writeOut(FILE *stream, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

void writeError(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The interface language the window stored; English when it cannot be read.
void useStoredLanguage()
{
    try {
        SetActiveLanguageFile(LanguageFile(Preferences().language()));
    } catch (const HandlerError &) {
        SetActiveLanguageFile(QString());
    }
}

// The choices of this run: each option given, else the stored choice. Reads
// the store only; a stored value of the wrong kind throws HandlerError.
ConsoleChoices choicesOf(const ConvertOptions &options)
{
    const Preferences stored;
    ConsoleChoices choices;
    EncoderSettings &settings = choices.settings;
    settings.codecIndex = options.codecIndex.value_or(0); // the window starts with MP3, too
    settings.bitrateIndex = options.bitrateIndex ? *options.bitrateIndex : stored.bitrateIndex();
    settings.samplingRateIndex = options.samplingRateIndex ? *options.samplingRateIndex : stored.samplingRateIndex();
    settings.opusSamplingRateIndex =
        options.opusSamplingRateIndex ? *options.opusSamplingRateIndex : stored.opusSamplingRateIndex();
    settings.channelIndex = options.channelIndex ? *options.channelIndex : stored.channelIndex();
    settings.keepTags = stored.keepTags();
    settings.trackChoice = options.trackChoice ? *options.trackChoice : stored.audioTrack();
    settings.trackLanguage = options.trackChoice ? options.trackLanguage : stored.trackLanguage();
    settings.volumeBoost = options.volumeBoost ? *options.volumeBoost : stored.volumeBoost();
    settings.evenLoudness = options.evenLoudness || (!options.volumeBoost && stored.evenLoudness());
    choices.besideVideo = options.besideVideo || (!options.outputFolder && stored.saveBesideVideo());
    if (options.outputFolder)
        choices.outputFolder = AbsolutePath(*options.outputFolder);
    else if (!choices.besideVideo)
        choices.outputFolder = stored.startingOutputFolder();
    // The folder is made as the window makes its own; where that fails, the
    // run says that it does not exist.
    if (!choices.besideVideo)
        Platform::MakeFolders(choices.outputFolder);
    choices.skipConverted = options.skipConverted || stored.skipConverted();
    choices.keepFolders = options.keepFolders || stored.keepFolders();
    choices.keepAwake = options.keepAwake;
    return choices;
}

int simultaneousOf(const ConvertOptions &options)
{
    if (options.simultaneous)
        return *options.simultaneous;
    return qBound(1, Preferences().simultaneousConversions(), MostSimultaneousConversions());
}

// The files of the batch, and for each the folder that keeps its output
// where it lay.
struct BatchFiles
{
    QStringList paths;
    QStringList subfolders;
};

// A drop of the paths named, each file once (where it was found first); a
// path that names nothing stays, and the run reports it. A folder's
// subfolders are searched only where they are kept, as in the window.
BatchFiles filesOf(const QStringList &paths, bool keepFolders)
{
    BatchFiles files;
    QSet<QString> seen;
    const FolderSearch search = keepFolders ? FolderSearch::WholeTree : FolderSearch::TopOnly;
    for (const DroppedFile &dropped : VideosOfDrop(paths, MissingPaths::Kept, search)) {
        const QString key = FileSystemPathKey(dropped.path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        files.paths << dropped.path;
        files.subfolders << KeptSubfolder(dropped.addedFolder, dropped.path);
    }
    return files;
}

// One batch and the end requests that come during it.
class ConsoleBatch
{
public:
    ConsoleBatch(const BatchFiles &files, const ConsoleChoices &choices, int simultaneous, ConsoleReport &report)
        : m_host(files.paths, choices, report, files.subfolders)
        , m_run(m_host)
        , m_report(report)
    {
        m_run.setSimultaneous(simultaneous);
        QObject::connect(&m_run, &ConversionRun::rowSettled, &m_run,
                         [this](int row, ConversionRun::RowOutcome outcome) { fileEnded(row, outcome); });
    }

    int run()
    {
        Platform::WatchEndRequests([this](Platform::EndRequest request) { endRequested(request); });
        QEventLoop loop;
        QObject::connect(&m_run, &ConversionRun::finished, &loop, &QEventLoop::quit);
        const bool started = m_run.start();
        if (started && m_run.isRunning())
            loop.exec();
        // The batch is over and the program about to end: later requests are let go.
        Platform::WatchEndRequests([](Platform::EndRequest) {});
        if (!started)
            return kFailedExitStatus;
        m_report.summary(m_run.convertedCount(), m_run.failedCount(), m_run.skippedCount());
        if (m_endStatus != 0)
            return m_endStatus;
        return m_run.failedCount() > 0 ? kFailedExitStatus : 0;
    }

private:
    void fileEnded(int row, ConversionRun::RowOutcome outcome)
    {
        const bool failed = outcome == ConversionRun::RowOutcome::Failed;
        m_report.fileEnded(m_host.jobPath(row), m_host.status(row), failed, failed ? m_host.keptLog(row) : QString());
    }

    // Ctrl+C stops as Stop does; a second one, SIGTERM and SIGHUP end the
    // batch at once, as closing the window does.
    void endRequested(Platform::EndRequest request)
    {
        if (!m_run.isRunning())
            return;
        if (request == Platform::EndRequest::Interrupt) {
            if (m_endStatus == 0)
                m_endStatus = kInterruptedExitStatus;
            if (!m_run.state().StopRequested) {
                m_run.requestStop();
                return;
            }
        } else if (m_endStatus == 0) {
            m_endStatus = request == Platform::EndRequest::HangUp ? kHungUpExitStatus : kTerminatedExitStatus;
        }
        m_run.requestClose();
    }

    ConsoleHost m_host;
    ConversionRun m_run;
    ConsoleReport &m_report;
    int m_endStatus = 0;
};

int convert(const ConvertOptions &options)
{
    ConsoleReport report(Platform::IsTerminal(Platform::StandardStream::Error), options.quiet, writeError);
    ConsoleChoices choices;
    int simultaneous = 1;
    try {
        choices = choicesOf(options);
        simultaneous = simultaneousOf(options);
    } catch (const HandlerError &error) {
        report.message(QStringLiteral("audiolyth: ") + error.message());
        return kFailedExitStatus;
    }
    ConsoleBatch batch(filesOf(options.paths, choices.keepFolders), choices, simultaneous, report);
    return batch.run();
}

} // namespace

bool IsConvertCommand(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return IsConvertCommand(arguments);
}

int RunConvertCommand(int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Audiolyth"));
    useStoredLanguage();
    // The names as the system gave them: Qt's own list loses bytes of no character.
    const ConvertOptions options =
        ParseConvertOptions(Platform::ProgramArguments(argc, argv), MostSimultaneousConversions());
    switch (options.action) {
    case ConvertOptions::Action::ShowHelp:
        writeOut(stdout, HelpText());
        return 0;
    case ConvertOptions::Action::ShowVersion:
        writeOut(stdout, VersionText());
        return 0;
    case ConvertOptions::Action::Fail:
        PrintUsageError(options.error);
        return kUsageErrorExitStatus;
    case ConvertOptions::Action::Run:
        break;
    }
    return convert(options);
}
