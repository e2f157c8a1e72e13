#include "cli/convertcommand.h"

#include "cli/batchfiles.h"
#include "cli/consolereport.h"
#include "cli/convertoptions.h"
#include "cli/filelist.h"
#include "cli/report.h"
#include "cli/usage.h"
#include "common/filenames.h"
#include "common/handlererror.h"
#include "conversion/batch/batch.h"
#include "conversion/batch/statustext.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "system/endrequests.h"
#include "system/filenames.h"
#include "system/files.h"
#include "system/terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>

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
    chosen.loudnessTarget = options.loudnessTarget;
    // A folder given takes the place of the stored choice of the videos' folders.
    if (options.besideVideo || options.outputFolder)
        chosen.besideSource = options.besideVideo;
    if (options.outputFolder)
        chosen.outputFolder = AbsolutePath(*options.outputFolder);
    if (options.skipConverted)
        chosen.skipConverted = true;
    if (options.keepFolders)
        chosen.keepFolders = true;
    if (options.keepDates)
        chosen.keepDates = true;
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

// The report's status of an ended job.
QString ReportStatusOf(Job::State state)
{
    switch (state) {
    case Job::State::Completed:
        return QStringLiteral("converted");
    case Job::State::Skipped:
        return QStringLiteral("skipped");
    case Job::State::Stopped:
        return QStringLiteral("stopped");
    default:
        break;
    }
    return QStringLiteral("failed");
}

// One batch, its report, and the end requests that come during it. The jobs
// are the files given; each ended job is a line of the report.
class ConsoleBatch
{
public:
    ConsoleBatch(const BatchFiles &files, const BatchOptions &options, ConsoleReport &report, ReportFile &lines)
        : m_run(m_jobs)
        , m_options(options)
        , m_report(report)
        , m_lines(lines)
        , m_outsideBase(files.outsideBase)
    {
        // The log a failure kept stays after the program has ended, for the user to read.
        m_jobs.setLogsOutliveJobs(true);
        QList<JobFile> jobs;
        for (int i = 0; i < files.paths.size(); ++i)
            jobs << JobFile{files.paths.at(i), -1, files.subfolders.value(i), files.nameSuffixes.value(i)};
        m_jobs.append(jobs);
        m_clock.start();
        QObject::connect(&m_run, &Batch::jobChanged, &m_run, [this](int index) {
            if (!m_startedAt.contains(index))
                m_startedAt.insert(index, m_clock.elapsed());
        });
        QObject::connect(&m_run, &Batch::jobEnded, &m_run, [this](int index) { fileEnded(index); });
        QObject::connect(&m_run, &Batch::progressChanged, &m_run,
                         [this](const BatchProgress &progress) { m_report.setLiveLine(progress.line); });
        QObject::connect(&m_run, &Batch::warning, &m_run, [this](const QString &text) { m_report.message(text); });
    }

    int run()
    {
        Platform::WatchEndRequests([this](Platform::EndRequest request) { endRequested(request); });
        failOutsideBase();
        QEventLoop loop;
        QObject::connect(&m_run, &Batch::finished, &loop, &QEventLoop::quit);
        // A share may hold no files, or none but those outside the base:
        // the batch has nothing to start and is over.
        const bool nothingToStart = m_jobs.count() == 0 && (m_shareTaken || !m_outsideBase.isEmpty());
        const bool started = nothingToStart || m_run.start(m_options);
        if (started && m_run.isRunning())
            loop.exec();
        // The batch is over and the program about to end: later requests are let go.
        Platform::WatchEndRequests([](Platform::EndRequest) {});
        if (!started)
            return kFailedExitStatus;
        const BatchSummary summary = m_run.summary();
        const int failed = summary.failed + int(m_outsideBase.size());
        m_report.summary(summary.converted, failed, summary.skipped);
        if (m_endStatus != 0)
            return m_endStatus;
        return failed > 0 ? kFailedExitStatus : 0;
    }

    // The batch is a share of a longer list (--shard).
    void setShareTaken(bool taken) { m_shareTaken = taken; }

private:
    void fileEnded(int index)
    {
        const Job &job = m_jobs.at(index);
        const bool failed = job.state == Job::State::Failed;
        const QString log = failed ? job.outcome.keptLog : QString();
        const QString status = OutcomeText(job.outcome);
        m_report.fileEnded(job.path, status, failed, log);
        ReportEntry entry;
        entry.source = job.path;
        if (job.state == Job::State::Completed)
            entry.outputs = job.outcome.outputs;
        entry.status = ReportStatusOf(job.state);
        entry.reason = ReasonOf(job.outcome);
        entry.message = status;
        if (job.soundSeconds > 0)
            entry.secondsOfSound = job.soundSeconds;
        entry.secondsTaken = double(m_clock.elapsed() - m_startedAt.value(index, m_clock.elapsed())) / 1000.0;
        entry.log = log;
        m_lines.write(entry);
    }

    // Files outside the base folder fail before the batch starts.
    void failOutsideBase()
    {
        JobOutcome outside;
        outside.code = JobOutcome::Code::OutsideBase;
        const QString status = OutcomeText(outside);
        for (const QString &path : std::as_const(m_outsideBase)) {
            m_report.fileEnded(path, status, true, QString());
            ReportEntry entry;
            entry.source = path;
            entry.status = ReportStatusOf(Job::finalState(outside.code));
            entry.reason = ReasonOf(outside);
            entry.message = status;
            m_lines.write(entry);
        }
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
                m_run.stop();
                return;
            }
        } else if (m_endStatus == 0) {
            m_endStatus = request == Platform::EndRequest::HangUp ? kHungUpExitStatus : kTerminatedExitStatus;
        }
        m_run.close();
    }

    Jobs m_jobs;
    Batch m_run;
    BatchOptions m_options;
    QElapsedTimer m_clock;
    QHash<int, qint64> m_startedAt; // ms of m_clock at each job's first change
    ConsoleReport &m_report;
    ReportFile &m_lines;
    QStringList m_outsideBase;
    bool m_shareTaken = false;
    int m_endStatus = 0;
};

int convert(const ConvertOptions &options)
{
    ConsoleReport report(Platform::IsTerminal(Platform::StandardStream::Error), options.quiet, writeError);
    BatchOptions choices;
    try {
        choices = optionsOf(options);
    } catch (const HandlerError &error) {
        report.message(QStringLiteral("audiolyth: ") + error.message());
        return kFailedExitStatus;
    }
    BatchListing listing;
    listing.paths = options.paths;
    if (options.fileList) {
        const std::optional<QStringList> listed = ReadFileList(*options.fileList, options.nulSeparated);
        if (!listed) {
            PrintUsageError(LanguageText(QStringLiteral("sCliListUnreadable"),
                                         QStringLiteral("--files-from: cannot read the list '%1'."))
                                .arg(*options.fileList));
            return kUsageErrorExitStatus;
        }
        listing.paths += *listed;
    }
    ReportFile lines;
    if (options.reportFile && !lines.open(*options.reportFile)) {
        PrintUsageError(
            LanguageText(QStringLiteral("sCliReportUnwritable"), QStringLiteral("--report: cannot write to '%1'."))
                .arg(*options.reportFile));
        return kUsageErrorExitStatus;
    }
    listing.keepFolders = choices.keepFolders;
    listing.baseFolder = options.baseFolder;
    listing.sharded = options.sharded;
    listing.shardIndex = options.shardIndex;
    listing.shardCount = options.shardCount;
    listing.besideVideo = choices.besideSource;
    listing.outputFolder = choices.outputFolder;
    ConsoleBatch batch(FilesOfBatch(listing), choices, report, lines);
    batch.setShareTaken(options.sharded);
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
