#include "cli/convertcommand.h"

#include "cli/batchfiles.h"
#include "cli/consolehost.h"
#include "cli/consolereport.h"
#include "cli/convertoptions.h"
#include "cli/filelist.h"
#include "cli/report.h"
#include "cli/usage.h"
#include "common/filenames.h"
#include "common/handlererror.h"
#include "conversion/conversionrun.h"
#include "language/language.h"
#include "settings/store/preferences.h"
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

// The report's status of a settled file.
QString ReportStatusOf(ConversionRun::RowOutcome outcome)
{
    switch (outcome) {
    case ConversionRun::RowOutcome::Converted:
        return QStringLiteral("converted");
    case ConversionRun::RowOutcome::Skipped:
        return QStringLiteral("skipped");
    case ConversionRun::RowOutcome::Stopped:
        return QStringLiteral("stopped");
    case ConversionRun::RowOutcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// One batch and the end requests that come during it.
class ConsoleBatch
{
public:
    ConsoleBatch(const BatchFiles &files, const ConsoleChoices &choices, int simultaneous, ConsoleReport &report,
                 ReportFile &lines)
        : m_host(files.paths, choices, report, files.subfolders, files.nameSuffixes)
        , m_run(m_host)
        , m_report(report)
        , m_lines(lines)
        , m_outsideBase(files.outsideBase)
    {
        m_run.setSimultaneous(simultaneous);
        QObject::connect(&m_run, &ConversionRun::rowSettled, &m_run,
                         [this](int row, ConversionRun::RowOutcome outcome) { fileEnded(row, outcome); });
    }

    int run()
    {
        Platform::WatchEndRequests([this](Platform::EndRequest request) { endRequested(request); });
        failOutsideBase();
        QEventLoop loop;
        QObject::connect(&m_run, &ConversionRun::finished, &loop, &QEventLoop::quit);
        // A share may hold no files, or none but those outside the base:
        // the batch has nothing to start and is over.
        const bool nothingToStart = m_host.jobCount() == 0 && (m_shareTaken || !m_outsideBase.isEmpty());
        const bool started = nothingToStart || m_run.start();
        if (started && m_run.isRunning())
            loop.exec();
        // The batch is over and the program about to end: later requests are let go.
        Platform::WatchEndRequests([](Platform::EndRequest) {});
        if (!started)
            return kFailedExitStatus;
        const int failed = m_run.failedCount() + int(m_outsideBase.size());
        m_report.summary(m_run.convertedCount(), failed, m_run.skippedCount());
        if (m_endStatus != 0)
            return m_endStatus;
        return failed > 0 ? kFailedExitStatus : 0;
    }

    // The batch is a share of a longer list (--shard).
    void setShareTaken(bool taken) { m_shareTaken = taken; }

private:
    void fileEnded(int row, ConversionRun::RowOutcome outcome)
    {
        const bool failed = outcome == ConversionRun::RowOutcome::Failed;
        const QString log = failed ? m_host.keptLog(row) : QString();
        m_report.fileEnded(m_host.jobPath(row), m_host.status(row), failed, log);
        ReportEntry entry;
        entry.source = m_host.jobPath(row);
        entry.outputs = m_host.outputs(row);
        entry.status = ReportStatusOf(outcome);
        entry.reason = outcome == ConversionRun::RowOutcome::Converted ? QString() : ReasonOfStatus(m_host.status(row));
        entry.message = m_host.status(row);
        entry.secondsOfSound = m_host.soundSeconds(row);
        entry.secondsTaken = m_host.secondsTaken(row);
        entry.log = log;
        m_lines.write(entry);
    }

    // Files outside the base folder fail before the batch starts.
    void failOutsideBase()
    {
        const QString status = LanguageText(QStringLiteral("sErrorOutsideBase"),
                                            QStringLiteral("Error: the file lies outside the base folder"));
        for (const QString &path : std::as_const(m_outsideBase)) {
            m_report.fileEnded(path, status, true, QString());
            ReportEntry entry;
            entry.source = path;
            entry.status = QStringLiteral("failed");
            entry.reason = ReasonOfStatus(status);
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
    ReportFile &m_lines;
    QStringList m_outsideBase;
    bool m_shareTaken = false;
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
    listing.besideVideo = choices.besideVideo;
    listing.outputFolder = choices.outputFolder;
    ConsoleBatch batch(FilesOfBatch(listing), choices, simultaneous, report, lines);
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
