#include "cli/convertcommand.h"

#include "cli/consolereport.h"
#include "cli/convertoptions.h"
#include "cli/usage.h"
#include "common/filenames.h"
#include "common/handlererror.h"
#include "common/videosearch.h"
#include "conversion/batch/batch.h"
#include "conversion/batch/statustext.h"
#include "conversion/output/outputnaming.h"
#include "language/language.h"
#include "settings/preferences.h"
#include "system/endrequests.h"
#include "system/filenames.h"
#include "system/files.h"
#include "system/terminal.h"

#include <QCoreApplication>
#include <QEventLoop>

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

// The options of this run: each option given, else the stored choice. Reads
// the store only; a stored value of the wrong kind throws HandlerError.
BatchOptions optionsOf(const ConvertOptions &options)
{
    BatchChoices chosen;
    chosen.codecIndex = options.codecIndex.value_or(0); // the window starts with MP3, too
    chosen.bitrateIndex = options.bitrateIndex;
    chosen.samplingRateIndex = options.samplingRateIndex;
    chosen.opusSamplingRateIndex = options.opusSamplingRateIndex;
    chosen.channelIndex = options.channelIndex;
    chosen.trackChoice = options.trackChoice;
    if (options.trackChoice)
        chosen.trackLanguage = options.trackLanguage;
    chosen.volumeBoost = options.volumeBoost;
    // A boost given takes the place of the stored evening of the loudness.
    if (options.evenLoudness || options.volumeBoost)
        chosen.evenLoudness = options.evenLoudness;
    // A folder given takes the place of the stored choice of the videos' folders.
    if (options.besideVideo || options.outputFolder)
        chosen.besideSource = options.besideVideo;
    if (options.outputFolder)
        chosen.outputFolder = AbsolutePath(*options.outputFolder);
    if (options.skipConverted)
        chosen.skipConverted = true;
    if (options.keepFolders)
        chosen.keepFolders = true;
    chosen.simultaneous = options.simultaneous;
    chosen.keepMachineAwake = options.keepAwake;
    // A window of the same user may be converting meanwhile.
    chosen.writesProgramsLog = false;
    BatchOptions batch = MakeBatchOptions(Preferences(), chosen, MostSimultaneousConversions());
    // The folder is made as the window makes its own; where that fails, the
    // batch says that it does not exist.
    if (!batch.besideSource)
        Platform::MakeFolders(batch.outputFolder);
    return batch;
}

// The files of the batch, each with the folder that keeps its output where
// it lay.
// A drop of the paths named, each file once (where it was found first); a
// path that names nothing stays, and the batch reports it. A folder's
// subfolders are searched only where they are kept, as in the window.
QList<JobFile> filesOf(const QStringList &paths, bool keepFolders)
{
    QList<JobFile> files;
    const FolderSearch search = keepFolders ? FolderSearch::WholeTree : FolderSearch::TopOnly;
    for (const DroppedFile &dropped : VideosOfDrop(paths, MissingPaths::Kept, search))
        files << JobFile{dropped.path, -1, KeptSubfolder(dropped.addedFolder, dropped.path)};
    return files;
}

// One batch, its report, and the end requests that come during it. The jobs
// are the files given; each ended job is a line of the report.
class ConsoleBatch
{
public:
    ConsoleBatch(const QList<JobFile> &files, const BatchOptions &options, ConsoleReport &report)
        : m_batch(m_jobs)
        , m_options(options)
        , m_report(report)
    {
        m_jobs.setLogsOutliveJobs(true);
        m_jobs.append(files);
        QObject::connect(&m_batch, &Batch::jobEnded, &m_batch, [this](int index) { fileEnded(m_jobs.at(index)); });
        QObject::connect(&m_batch, &Batch::progressChanged, &m_batch,
                         [this](const BatchProgress &progress) { m_report.setLiveLine(progress.line); });
        QObject::connect(&m_batch, &Batch::warning, &m_batch, [this](const QString &text) { m_report.message(text); });
    }

    int run()
    {
        Platform::WatchEndRequests([this](Platform::EndRequest request) { endRequested(request); });
        QEventLoop loop;
        QObject::connect(&m_batch, &Batch::finished, &loop, &QEventLoop::quit);
        const bool started = m_batch.start(m_options);
        if (started && m_batch.isRunning())
            loop.exec();
        // The batch is over and the program about to end: later requests are let go.
        Platform::WatchEndRequests([](Platform::EndRequest) {});
        if (!started)
            return kFailedExitStatus;
        const BatchSummary summary = m_batch.summary();
        m_report.summary(summary.converted, summary.failed, summary.skipped);
        if (m_endStatus != 0)
            return m_endStatus;
        return summary.failed > 0 ? kFailedExitStatus : 0;
    }

private:
    // The log a failure kept stays after the program has ended, for the user to read.
    void fileEnded(const Job &job)
    {
        const bool failed = job.state == Job::State::Failed;
        m_report.fileEnded(job.path, OutcomeText(job.outcome), failed, failed ? job.outcome.keptLog : QString());
    }

    // Ctrl+C stops as Stop does; a second one, SIGTERM and SIGHUP end the
    // batch at once, as closing the window does.
    void endRequested(Platform::EndRequest request)
    {
        if (!m_batch.isRunning())
            return;
        if (request == Platform::EndRequest::Interrupt) {
            if (m_endStatus == 0)
                m_endStatus = kInterruptedExitStatus;
            if (!m_batch.state().StopRequested) {
                m_batch.stop();
                return;
            }
        } else if (m_endStatus == 0) {
            m_endStatus = request == Platform::EndRequest::HangUp ? kHungUpExitStatus : kTerminatedExitStatus;
        }
        m_batch.close();
    }

    Jobs m_jobs;
    Batch m_batch;
    BatchOptions m_options;
    ConsoleReport &m_report;
    int m_endStatus = 0;
};

int convert(const ConvertOptions &options)
{
    ConsoleReport report(Platform::IsTerminal(Platform::StandardStream::Error), options.quiet, writeError);
    BatchOptions batchOptions;
    try {
        batchOptions = optionsOf(options);
    } catch (const HandlerError &error) {
        report.message(QStringLiteral("audiolyth: ") + error.message());
        return kFailedExitStatus;
    }
    ConsoleBatch batch(filesOf(options.paths, batchOptions.keepFolders), batchOptions, report);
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
