#include "conversionrun.h"

#include "audioprobe.h"
#include "encodercommand.h"
#include "functions.h"
#include "idlesleep.h"
#include "language.h"
#include "platform.h"
#include "shutdown.h"
#include "sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {
const int kSmallestUsableOutput = 5001; // bytes; anything smaller is no conversion

QString stoppedStatus()
{
    return SetLanguageVar(QStringLiteral("sMex2"), QStringLiteral("Stopped"));
}
} // namespace

// A row on its way through an encoder, and what the settling needs of it.
struct ConversionRun::Job
{
    int row = -1; // -1: the slot is free
    QString source;
    QString output;
    Platform::FileStamp before; // the output as it was before the encoder started
    int maximum = 0;            // the source's duration in whole seconds, once reported
    int percent = -1;           // shown in the row's status
};

// One encoder of the run with its own log and its own findings; the run's
// flags are handed to it before every look.
struct ConversionRun::Slot : ProgressSink
{
    Slot(ConversionRun &run, const QString &logPath)
        : run(run)
        , encoder(state, this, logPath)
    {
    }
    void setProgressMaximum(int seconds) override
    {
        job.maximum = seconds;
        run.m_estimate->setDuration(job.row, seconds);
    }
    void setProgressPosition(int seconds) override
    {
        run.m_estimate->setDone(job.row, seconds);
        if (job.maximum <= 0)
            return;
        const int percent = int(qBound(qint64(0), qint64(seconds) * 100 / job.maximum, qint64(100)));
        if (percent == job.percent)
            return;
        job.percent = percent;
        run.m_host.setJobStatus(job.row,
                                SetLanguageVar(QStringLiteral("sMex1"), QStringLiteral("Converting..."))
                                    + QStringLiteral(" %1%").arg(percent));
    }

    ConversionRun &run;
    RunState state;
    EncoderRun encoder; // holds on to state: declared after it
    Job job;
};

ConversionRun::ConversionRun(RunHost &host)
    : m_host(host)
{
}

ConversionRun::~ConversionRun() = default;

QString ConversionRun::SlotLogPath(int slot)
{
    return GetTempDir()
        + QStringLiteral("conversion_output_%1_%2.txt").arg(QCoreApplication::applicationPid()).arg(slot + 1);
}

void ConversionRun::requestStop()
{
    m_state.StopRequested = true;
    m_host.setToolButtons(ToolButtonMoment::StopPressed);
}

void ConversionRun::requestClose()
{
    m_state.AppClosing = true;
}

QString ConversionRun::resolved(const QString &path) const
{
    return QDir::cleanPath(QDir(m_baseFolder).absoluteFilePath(path));
}

void ConversionRun::execute()
{
    if (m_running)
        return;
    if (m_host.jobCount() <= 0) {
        m_host.showWarning(SetLanguageVar(QStringLiteral("sError1"), QStringLiteral("There are no files to convert!")));
        return;
    }
    // A relative folder means the same folder to the check and to the
    // encoder, which runs in its own folder.
    m_baseFolder = QDir::currentPath();
    m_besideSource = m_host.saveBesideSource();
    m_skipConverted = m_host.skipConverted();
    const QString folderText = m_host.outputFolderText();
    if (!m_besideSource && (folderText.isEmpty() || !QFileInfo(resolved(folderText)).isDir())) {
        m_host.showWarning(
            SetLanguageVar(QStringLiteral("sError2"), QStringLiteral("The destination folder does not exist!")));
        return;
    }

    m_running = true;
    m_host.setToolButtons(ToolButtonMoment::RunStarts);
    m_state.StopRequested = false;
    m_state.AppClosing = false;
    m_usedOutputs.clear();
    m_converted = 0;
    m_failed = 0;

    const int rows = m_host.jobCount();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_estimate = std::make_unique<BatchEstimate>(rows, [clock] { return clock->elapsed(); });
    m_batchSources.clear();
    for (int row = 0; row < rows; ++row) {
        const QString source = resolved(m_host.jobPath(row));
        m_batchSources.insert(source);
        m_estimate->setSize(row, qMax<qint64>(GetFileSize64(source), 0));
    }
    m_slots.clear();
    for (int slot = 0; slot < qMin(m_simultaneous, rows); ++slot)
        m_slots.append(std::make_shared<Slot>(*this, m_simultaneous == 1 ? GetLogFilePath() : SlotLogPath(slot)));
    m_host.setProgressPosition(0);
    m_host.setProgressMaximum(0);

    {
        // The machine stays awake for the files, however their loop ends,
        // and no longer: the end-of-batch steps may power it off.
        const IdleSleepBlocker awake(
            SetLanguageVar(QStringLiteral("sAwake1"), QStringLiteral("Converting video files to audio")));
        const auto running = [this] {
            for (const auto &slot : std::as_const(m_slots)) {
                if (slot->job.row >= 0)
                    return true;
            }
            return false;
        };
        int next = 0;
        for (;;) {
            // Rows start in their order as soon as a slot is free; a row that
            // is settled without an encoder leaves its slot to the next one.
            // A source that a running job is still writing waits for it.
            for (const auto &slot : std::as_const(m_slots)) {
                while (slot->job.row < 0 && next < rows && !stopOrClosing() && !beingWritten(next))
                    startRow(*slot, next++);
            }
            showProgress();
            if (!running())
                break;
            // One wait for every encoder: it wakes when any of them ends.
            WaitWithMessages(1000, [this] {
                if (stopOrClosing())
                    return true;
                for (const auto &slot : std::as_const(m_slots)) {
                    if (slot->job.row >= 0 && slot->encoder.StepDue())
                        return true;
                }
                return false;
            });
            for (const auto &slot : std::as_const(m_slots)) {
                if (slot->job.row >= 0)
                    stepSlot(*slot);
            }
        }
    }

    finishBatch();
    m_running = false;
}

QString ConversionRun::outputFolderFor(const QString &sourcePath) const
{
    if (m_besideSource)
        return WithTrailingSlash(QFileInfo(sourcePath).absolutePath());
    return WithTrailingSlash(m_host.outputFolderText());
}

QString ConversionRun::outputExtensionFor(const EncoderSettings &settings, const SourceSound &sound)
{
    if (KeepsOriginalSound(settings))
        return OriginalSoundExtension(sound.codec);
    return GetOutputExtension(settings);
}

QString ConversionRun::decideOutput(const QString &sourcePath, const EncoderSettings &settings,
                                    const SourceSound &sound)
{
    const QString folder = outputFolderFor(sourcePath);
    const QString name = FileNameWithoutExt(sourcePath);
    const QString extension = QLatin1Char('.') + outputExtensionFor(settings, sound);
    // The sources of the batch are as taken as the outputs: another row's
    // video in the list (talk.mp3 beside talk.mp4) is never overwritten. A
    // row whose output would be its own source is refused later, as ever.
    const auto taken = [this, &sourcePath](const QString &path) {
        return m_usedOutputs.contains(path) || (path != sourcePath && m_batchSources.contains(path));
    };
    QString path = resolved(folder + name + extension);
    // Two sources of one name in different folders must not overwrite each
    // other's output within one batch.
    for (int copy = 2; taken(path); ++copy)
        path = resolved(folder + name + QStringLiteral(" (%1)").arg(copy) + extension);
    return path;
}

bool ConversionRun::alreadyConverted(const QString &outputPath) const
{
    return m_skipConverted && GetFileSize64(outputPath) >= kSmallestUsableOutput;
}

bool ConversionRun::besideUnwritable(const QString &outputPath) const
{
    return m_besideSource && !QFileInfo(QFileInfo(outputPath).absolutePath()).isWritable();
}

// The row's status is set already: the log goes with it.
void ConversionRun::keepFailedLog(int row, const QString &logPath)
{
    const QString kept = KeepEncoderLog(logPath);
    if (!kept.isEmpty())
        m_host.setFailedLog(row, kept);
}

// Looked up when shown: the language may change while the encoder runs.
static QString CannotConvertText()
{
    return SetLanguageVar(QStringLiteral("sError4"), QStringLiteral("Error: Cannot convert this file"));
}

bool ConversionRun::startRow(Slot &slot, int row)
{
    m_estimate->setStarted(row);
    m_host.setFailedLog(row, QString());
    const QString source = resolved(m_host.jobPath(row));
    if (!QFileInfo(source).isFile()) {
        m_estimate->setDropped(row);
        ++m_failed;
        m_host.setJobStatus(row,
                            SetLanguageVar(QStringLiteral("sError3"), QStringLiteral("Error: cannot find the file")));
        return false;
    }
    m_host.setJobStatus(row, SetLanguageVar(QStringLiteral("sMex1"), QStringLiteral("Converting...")));

    // Read once: the extension and the arguments must belong to one codec.
    const EncoderSettings settings = m_host.encoderSettings();
    const SourceSound sound = KeepsOriginalSound(settings) ? ProbeSourceSound(source, m_state) : SourceSound();
    const QString output = decideOutput(source, settings, sound);
    if (stopOrClosing()) {
        // Came while the source's sound was looked at.
        m_estimate->setDropped(row);
        m_host.setJobStatus(row, stoppedStatus());
        return false;
    }
    const Platform::FileStamp before = Platform::StampOfFile(output);
    if (before.sameFileAs(Platform::StampOfFile(source))) {
        // The encoder would overwrite its own source.
        m_estimate->setDropped(row);
        ++m_failed;
        m_host.setJobStatus(row, CannotConvertText());
        return false;
    }
    // A skipped row keeps its name: a resumed batch then names every output
    // as the uninterrupted batch did, and a second source of the same name
    // finds its own earlier output instead of the first one's.
    m_usedOutputs.insert(output);
    if (alreadyConverted(output)) {
        m_estimate->setDropped(row);
        m_host.setJobStatus(
            row, SetLanguageVar(QStringLiteral("sMexSkipped"), QStringLiteral("Skipped: already converted")));
        return false;
    }
    if (besideUnwritable(output)) {
        m_estimate->setDropped(row);
        ++m_failed;
        m_host.setJobStatus(row,
                            SetLanguageVar(QStringLiteral("sErrorFolderNotWritable"),
                                           QStringLiteral("Error: cannot write to the video's folder")));
        return false;
    }

    slot.job = Job();
    slot.job.row = row;
    slot.job.source = source;
    slot.job.output = output;
    slot.job.before = before;
    slot.state.EncoderError.clear();
    slot.state.DurationText.clear();

    const QString log = slot.encoder.logPath();
    KillProcessByPath(EncoderPath(), log);
    if (QFileInfo::exists(log))
        ForceDeleteFile(log);

    const QStringList args = BuildEncoderArgs(source, output, settings, sound);
    if (slot.encoder.Start(args, {source, output}))
        return true;
    settleRow(slot);
    return false;
}

bool ConversionRun::beingWritten(int row) const
{
    const QString source = resolved(m_host.jobPath(row));
    for (const auto &slot : m_slots) {
        if (slot->job.row >= 0 && slot->job.output == source)
            return true;
    }
    return false;
}

void ConversionRun::stepSlot(Slot &slot)
{
    slot.state.StopRequested = m_state.StopRequested;
    slot.state.AppClosing = m_state.AppClosing;
    if (slot.encoder.Step())
        settleRow(slot);
}

void ConversionRun::settleRow(Slot &slot)
{
    const int row = slot.job.row;
    const QString output = slot.job.output;
    const EncoderExit exit = slot.encoder.Finish();
    const EncoderLogScan finalLog = slot.encoder.FinalLook();
    RunState &found = slot.state;
    if (found.EncoderError.isEmpty())
        found.EncoderError = finalLog.knownError();

    const QString encoder = EncoderPath();
    const QString log = slot.encoder.logPath();
    // Only what this batch's encoder wrote is ever deleted: a file that was
    // there before and was left untouched belongs to the user.
    const Platform::FileStamp after = Platform::StampOfFile(output);
    const bool written = exit.started && after.exists && after != slot.job.before;
    bool completed = false;
    auto fail = [&](const QString &status) {
        m_host.setJobStatus(row, status);
        KillProcessByPath(encoder, log);
        if (written)
            ForceDeleteFile(output);
    };
    auto failWithLog = [&](const QString &status) {
        fail(status);
        keepFailedLog(row, log);
    };
    const QString errorPrefix = SetLanguageVar(QStringLiteral("sError5"), QStringLiteral("Error:"));
    const QString encoderMessage = finalLog.lastMessage();

    if (stopOrClosing()) {
        // Closing settles the interrupted file as Stop does: a cut-off output
        // is no conversion.
        fail(stoppedStatus());
    } else if (!found.EncoderError.isEmpty()) {
        failWithLog(errorPrefix + QLatin1Char(' ') + found.EncoderError);
    } else if (exit.started && exit.endedByItself && !exit.succeeded() && !encoderMessage.isEmpty()) {
        // The encoder failed in a way the known patterns do not name: its own
        // last words say why.
        failWithLog(errorPrefix + QLatin1Char(' ') + encoderMessage);
    } else if (GetFileSize64(output) < kSmallestUsableOutput) {
        failWithLog(CannotConvertText());
    } else if (written && exit.succeeded()) {
        m_host.setJobStatus(row, SetLanguageVar(QStringLiteral("sMex3"), QStringLiteral("Completed!")));
        completed = true;
    } else {
        failWithLog(CannotConvertText());
    }
    if (completed) {
        m_estimate->setCompleted(row);
        ++m_converted;
    } else {
        m_estimate->setDropped(row);
        if (!stopOrClosing())
            ++m_failed;
    }
    // One log per slot lives only as long as its row; the run's one log
    // stays until the next file or the end of the batch.
    if (m_simultaneous > 1)
        ForceDeleteFile(log);
    slot.job = Job();
}

void ConversionRun::showProgress()
{
    // A batch whose every file has dropped out leaves the bar as it was.
    const double total = m_estimate->totalSeconds();
    if (total > 0) {
        m_host.setProgressMaximum(qRound(total));
        m_host.setProgressPosition(qRound(m_estimate->doneSeconds()));
    }
    m_host.setBatchLine(m_estimate->line());
}

void ConversionRun::finishBatch()
{
    m_host.setProgressPosition(0);
    m_host.setBatchLine(QString());
    for (const auto &slot : std::as_const(m_slots))
        ForceDeleteFile(slot->encoder.logPath());
    if (m_slots.isEmpty())
        ForceDeleteFile(GetLogFilePath());
    m_slots.clear();
    if (m_host.shutdownWhenDone())
        ShutdownComputer();
    if (m_host.playSoundWhenDone()) {
        const QString sound = ProgramFolder() + QStringLiteral("sound/success.wav");
        if (QFileInfo::exists(sound))
            PlaySoundSync(sound);
    }
    m_host.setToolButtons(ToolButtonMoment::RunEnds);
}
