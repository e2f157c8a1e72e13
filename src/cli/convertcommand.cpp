#include "cli/convertcommand.h"

#include "cli/batchfiles.h"
#include "cli/consolereport.h"
#include "cli/convertoptions.h"
#include "cli/filelist.h"
#include "cli/report.h"
#include "cli/usage.h"
#include "common/filenames.h"
#include "common/handlererror.h"
#include "common/videosearch.h"
#include "conversion/batch/batch.h"
#include "conversion/batch/runlogs.h"
#include "conversion/batch/statustext.h"
#include "conversion/output/nametemplate.h"
#include "conversion/output/outputnaming.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "system/endrequests.h"
#include "system/filenames.h"
#include "system/files.h"
#include "system/folderwatch.h"
#include "system/suspendrequests.h"
#include "system/terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QQueue>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <memory>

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
    chosen.nameTemplate = options.nameTemplate;
    chosen.volumeBoost = options.volumeBoost;
    // A boost given takes the place of the stored evening of the loudness.
    if (options.evenLoudness || options.volumeBoost)
        chosen.evenLoudness = options.evenLoudness;
    chosen.loudnessTarget = options.loudnessTarget;
    chosen.keepTags = options.keepTags;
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
    if (options.splitChapters)
        chosen.splitChapters = true;
    chosen.simultaneous = options.simultaneous;
    chosen.keepMachineAwake = options.keepAwake;
    // A window of the same user may be converting meanwhile.
    chosen.writesProgramsLog = false;
    BatchOptions batch = MakeBatchOptions(Preferences(), chosen, MostSimultaneousConversions());
    // The folder is made as the window makes its own; where that fails, the
    // batch says that it does not exist. Files converted again go where
    // their report says, not there.
    if (!batch.besideSource && !options.retryReport)
        Platform::MakeFolders(batch.outputFolder);
    return batch;
}

// Where a job's outputs go, for its report line: where it was placed, or
// where the batch's choices put it.
ReportPlace PlaceOf(const Job &job, const BatchOptions &options)
{
    ReportPlace place;
    const bool beside = job.place ? job.place->besideSource : options.besideSource;
    if (!beside)
        place.outputFolder = AbsolutePath(job.place ? job.place->outputFolder : options.outputFolder);
    if (!beside && (job.place || options.keepFolders))
        place.keptFolder = job.subfolder;
    place.nameSuffix = job.outcome.nameSuffix.value_or(job.nameSuffix);
    return place;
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

// Whether a file the watch hands on is a video the batch takes, as a search
// of the folder finds them: a video's extension, and neither the file nor a
// folder between it and the watched one hidden. Copying programs write under
// hidden names (rsync's ".clip.mp4.Ab12Cd") or add an ending (".part") until
// they are done, and then move the file to its name, which is handed on.
bool IsWatchedVideo(const QString &folder, const QString &path)
{
    const std::optional<QString> under = SubfolderUnder(folder, path);
    if (!under)
        return false;
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!IsVideoFileName(fileName))
        return false;
    const QStringList names = under->split(QLatin1Char('/'), Qt::SkipEmptyParts) << fileName;
    return std::none_of(names.cbegin(), names.cend(), IsHiddenName);
}

// One batch, its report, and the end requests that come during it. The jobs
// are the files given; each ended job is a line of the report, and so is
// each that a stopped batch never reached.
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
            jobs << JobFile{files.paths.at(i),         -1,
                            files.subfolders.value(i), files.nameSuffixes.value(i),
                            files.places.value(i),     files.numbers.value(i)};
        m_rows = m_jobs.append(jobs);
        // Those converted already stay as they are: they are jobs that the
        // batch does not run, and their outputs keep their names.
        QList<JobFile> converted;
        for (const BatchFiles::Converted &file : files.converted)
            converted << JobFile{file.path, -1, QString()};
        m_jobs.append(converted);
        for (int index = m_rows; index < m_jobs.count(); ++index) {
            JobOutcome done;
            done.code = JobOutcome::Code::Completed;
            done.outputs = files.converted.at(index - m_rows).outputs;
            m_jobs.settle(index, done);
        }
        m_clock.start();
        QObject::connect(&m_run, &Batch::jobChanged, &m_run, [this](int index) {
            if (!m_startedAt.contains(index))
                m_startedAt.insert(index, m_clock.elapsed());
        });
        QObject::connect(&m_run, &Batch::jobEnded, &m_run, [this](int index) { fileEnded(index); });
        QObject::connect(&m_run, &Batch::finished, &m_run, [this] { reportUnreached(); });
        QObject::connect(&m_run, &Batch::progressChanged, &m_run,
                         [this](const BatchProgress &progress) { m_report.setLiveLine(progress.line); });
        QObject::connect(&m_run, &Batch::warning, &m_run, [this](const QString &text) { m_report.message(text); });
    }

    // The batch goes on with every video that arrives in folder (in its tree
    // with wholeTree) until it is ended; the videos there already are
    // converted first.
    void setWatchedFolder(const QString &folder, bool wholeTree)
    {
        m_watchedFolder = QDir::cleanPath(AbsolutePath(folder));
        m_watchesTree = wholeTree;
    }

    int run()
    {
        Platform::WatchEndRequests([this](Platform::EndRequest request) { endRequested(request); });
        // Ctrl+Z: the encoders are held while the program is stopped, and
        // go on with it.
        Platform::WatchSuspendRequests([this] { m_run.pause(); }, [this] { m_run.resume(); });
        failOutsideBase();
        QEventLoop loop;
        QObject::connect(&m_run, &Batch::finished, &loop, &QEventLoop::quit);
        // A share may hold no files, or none but those outside the base:
        // the batch has nothing to start and is over.
        const bool nothingToStart = m_rows == 0 && (m_shareTaken || !m_outsideBase.isEmpty());
        if (!m_watchedFolder.isEmpty())
            m_run.setKeepsRunning(true);
        const bool started = nothingToStart || startBatch();
        if (started && m_run.isRunning()) {
            if (!m_watchedFolder.isEmpty())
                startWatch();
            loop.exec();
        }
        m_watch.reset();
        // The batch is over and the program about to end: later requests are let go.
        Platform::WatchEndRequests([](Platform::EndRequest) {});
        Platform::WatchSuspendRequests({}, {});
        if (!started)
            return kFailedExitStatus;
        const BatchSummary summary = m_run.summary();
        const int failed = summary.failed + int(m_outsideBase.size());
        m_report.summary(summary.converted, failed, summary.skipped);
        if (m_endStatus != 0)
            return m_endStatus;
        return failed > 0 || m_watchFailed ? kFailedExitStatus : 0;
    }

    // The batch is a share of a longer list (--shard).
    void setShareTaken(bool taken) { m_shareTaken = taken; }

private:
    // The batch runs the files given, and not those that the report has
    // converted already.
    bool startBatch()
    {
        if (m_jobs.count() == m_rows)
            return m_run.start(m_options);
        QList<int> rows;
        for (int row = 0; row < m_rows; ++row)
            rows << row;
        return m_run.start(m_options, rows);
    }

    void startWatch()
    {
        Platform::FolderWatch::Options options;
        options.wholeTree = m_watchesTree;
        // Those there already: a copy may still be under way among them.
        options.handOnExisting = true;
        m_watch = std::make_unique<Platform::FolderWatch>(m_watchedFolder, options);
        QObject::connect(m_watch.get(), &Platform::FolderWatch::fileComplete, &m_run,
                         [this](const QString &path) { fileArrived(path); });
        QObject::connect(m_watch.get(), &Platform::FolderWatch::lookingSlowly, &m_run, [this](const QString &folder) {
            m_report.message(LanguageText(QStringLiteral("sCliWatchSlow"),
                                          QStringLiteral("--watch: '%1' cannot be watched; it is "
                                                         "looked at again now and then instead."))
                                 .arg(folder));
        });
        QObject::connect(m_watch.get(), &Platform::FolderWatch::watchFailed, &m_run,
                         [this](const QString &reason) { watchFailed(reason); });
        m_watch->start();
    }

    // A file that arrived is a job, unless the batch is being ended.
    void fileArrived(const QString &path)
    {
        if (m_endStatus != 0 || !m_run.isRunning() || m_run.state().StopRequested
            || !IsWatchedVideo(m_watchedFolder, path))
            return;
        // One that was written and taken away again is no file of the folder.
        if (!Platform::StampOfFile(path).isFile)
            return;
        const QString subfolder = m_watchesTree ? KeptSubfolder(m_watchedFolder, path) : QString();
        if (m_jobs.append({JobFile{path, -1, subfolder, QString()}}) > 0)
            m_run.jobsAdded();
    }

    // Nothing more arrives: the batch ends once its files have.
    void watchFailed(const QString &reason)
    {
        m_report.message(
            LanguageText(QStringLiteral("sCliWatchFailed"), QStringLiteral("--watch: watching '%1' has ended: %2"))
                .arg(m_watchedFolder, reason));
        m_watchFailed = true;
        m_run.setKeepsRunning(false);
    }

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
        // The row's number is taken again once the batch lets its ended jobs go.
        const qint64 now = m_clock.elapsed();
        entry.secondsTaken = double(now - (m_startedAt.contains(index) ? m_startedAt.take(index) : now)) / 1000.0;
        entry.log = log;
        entry.place = PlaceOf(job, m_options);
        m_lines.write(entry);
        keepLogsBounded(log);
    }

    // A batch that was stopped or ended leaves the files it took in and never
    // started Waiting: each has a stopped line of its own, so that --retry
    // converts it again, as the window's "convert the failed ones again" does.
    void reportUnreached()
    {
        for (int index = 0; index < m_jobs.count(); ++index) {
            const Job &job = m_jobs.at(index);
            if (!job.unreached)
                continue;
            ReportEntry entry;
            entry.source = job.path;
            entry.status = ReportStatusOf(Job::State::Stopped);
            entry.reason = NotReachedReason();
            entry.message = StatusText(job);
            entry.place = PlaceOf(job, m_options);
            m_lines.write(entry);
        }
    }

    // A watch may run for months: of the logs its failures kept, the newest
    // KeptLogCount stay, as a batch that starts leaves those of others.
    void keepLogsBounded(const QString &log)
    {
        if (m_watchedFolder.isEmpty() || log.isEmpty())
            return;
        m_keptLogs.enqueue(log);
        while (m_keptLogs.size() > KeptLogCount)
            QFile::remove(m_keptLogs.dequeue());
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
    int m_rows = 0; // the jobs the batch runs, the first of the store
    Batch m_run;
    BatchOptions m_options;
    QElapsedTimer m_clock;
    QHash<int, qint64> m_startedAt; // ms of m_clock at each job's first change
    ConsoleReport &m_report;
    ReportFile &m_lines;
    QStringList m_outsideBase;
    bool m_shareTaken = false;
    int m_endStatus = 0;
    QString m_watchedFolder; // empty without --watch
    bool m_watchesTree = false;
    std::unique_ptr<Platform::FolderWatch> m_watch;
    bool m_watchFailed = false;
    QQueue<QString> m_keptLogs; // while watching, oldest first
};

// The files of --retry, their folders made; nothing when the report cannot
// be read, is none, or has no file to convert again, which is said.
std::optional<BatchFiles> FilesToRetry(const QString &path)
{
    const ReadReport report = ReportOfFile(path);
    if (report.result == ReadReport::Result::Unreadable) {
        PrintUsageError(
            LanguageText(QStringLiteral("sCliRetryUnreadable"), QStringLiteral("--retry: cannot read the report '%1'."))
                .arg(path));
        return std::nullopt;
    }
    if (report.result == ReadReport::Result::NotAReport) {
        PrintUsageError(LanguageText(QStringLiteral("sCliRetryNotAReport"),
                                     QStringLiteral("--retry: '%1' is not a report of --report (line %2)."))
                            .arg(path)
                            .arg(report.badLine));
        return std::nullopt;
    }
    int line = 0;
    std::optional<BatchFiles> files = FilesOfReport(report, &line);
    if (!files) {
        PrintUsageError(LanguageText(QStringLiteral("sCliRetryNoPlace"),
                                     QStringLiteral("--retry: line %2 of '%1' does not say where its file goes "
                                                    "(a report of an older version)."))
                            .arg(path)
                            .arg(line));
        return std::nullopt;
    }
    if (files->paths.isEmpty() && files->outsideBase.isEmpty()) {
        PrintUsageError(LanguageText(QStringLiteral("sCliRetryNothing"),
                                     QStringLiteral("--retry: the report '%1' has no failed or stopped file."))
                            .arg(path));
        return std::nullopt;
    }
    // Made again where they were taken away meanwhile, as a first run makes them.
    QSet<QString> folders;
    for (const std::optional<OutputPlace> &place : std::as_const(files->places)) {
        if (place && !place->besideSource)
            folders.insert(place->outputFolder);
    }
    for (const QString &folder : std::as_const(folders))
        Platform::MakeFolders(folder);
    return files;
}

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
    // The template given or stored must fit the batch; a stored one may
    // have been written by hand.
    const QString nameTemplate = choices.encoder.nameTemplate;
    QString templateProblem = NameTemplateProblem(nameTemplate);
    if (templateProblem.isEmpty() && options.sharded && NameTemplateUsesTags(nameTemplate))
        templateProblem = LanguageText(QStringLiteral("sCliNameShard"),
                                       QStringLiteral("--shard numbers the names over the whole list before any "
                                                      "video is looked at: a file-name template with {title}, "
                                                      "{artist}, {album} or {date} cannot be shared out."));
    if (templateProblem.isEmpty() && options.watchFolder && NameTemplateHas(nameTemplate, QStringLiteral("n")))
        templateProblem = LanguageText(QStringLiteral("sCliNameWatch"),
                                       QStringLiteral("--watch has no list to number: leave {n} out of the "
                                                      "file-name template."));
    if (templateProblem.isEmpty() && options.retryReport && NameTemplateHas(nameTemplate, QStringLiteral("n")))
        templateProblem = LanguageText(QStringLiteral("sCliNameRetry"),
                                       QStringLiteral("--retry converts some files of a list again: leave {n} out "
                                                      "of the file-name template, or its numbers would not be "
                                                      "those of the first run."));
    if (!templateProblem.isEmpty()) {
        PrintUsageError(templateProblem);
        return kUsageErrorExitStatus;
    }
    std::optional<BatchFiles> retried;
    if (options.retryReport) {
        retried = FilesToRetry(*options.retryReport);
        if (!retried)
            return kUsageErrorExitStatus;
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
    listing.nameTemplate = NameTemplateOf(choices.encoder);
    ConsoleBatch batch(retried ? *retried : FilesOfBatch(listing), choices, report, lines);
    batch.setShareTaken(options.sharded);
    if (options.watchFolder)
        batch.setWatchedFolder(*options.watchFolder, choices.keepFolders);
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
