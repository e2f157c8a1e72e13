#include "conversionrun.h"

#include "encodercommand.h"
#include "functions.h"
#include "language.h"
#include "outputfile.h"
#include "platform.h"
#include "shutdown.h"
#include "sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>

namespace {
const int kSmallestUsableOutput = 5001; // bytes; anything smaller is no conversion
const qint64 kProbeTimeoutMs = 30000;   // ffprobe's time to name the source's sound

QString stoppedStatus()
{
    return LanguageText(QStringLiteral("sMex2"), QStringLiteral("Stopped"));
}
} // namespace

// A row on its way through an encoder, and what the settling needs of it.
struct ConversionRun::Job
{
    int row = -1; // -1: the slot is free
    QString source;
    QString output;
    std::shared_ptr<TemporaryOutput> temporary; // where the encoder writes the output
    Platform::FileStamp before;                 // the temporary file as it was before the encoder started
    int maximum = 0;                            // the source's duration in whole seconds, once reported
    int percent = -1;                           // shown in the row's status
    EncoderSettings settings;                   // read once: the extension and the arguments belong to one codec
    bool probing = false;                       // ffprobe is asked for the source's sound; no encoder yet
    bool checking = false; // ffprobe is asked whether the output there is this video's; no encoder yet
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
        // One at a time, the bar follows the file.
        if (run.oneAtATime())
            run.m_host.setProgressMaximum(seconds);
    }
    void setProgressPosition(int seconds) override
    {
        run.m_estimate->setDone(job.row, seconds);
        if (run.oneAtATime()) {
            run.m_host.setProgressPosition(seconds);
            return;
        }
        if (job.maximum <= 0)
            return;
        const int percent = int(qBound(qint64(0), qint64(seconds) * 100 / job.maximum, qint64(100)));
        if (percent == job.percent)
            return;
        job.percent = percent;
        run.m_host.setJobStatus(job.row,
                                LanguageText(QStringLiteral("sMex1"), QStringLiteral("Converting..."))
                                    + QStringLiteral(" %1%").arg(percent));
    }

    ConversionRun &run;
    RunState state;
    EncoderProcess encoder; // holds on to state: declared after it
    ProbeProcess probe;     // the source's sound or streams, asked before the output is named
    DurationProbe sourceLength;
    DurationProbe outputLength;
    Job job;
};

// A call of the run under way. Stop or closing that comes meanwhile, from a
// handler the run calls, ends the batch once the call is over.
class ConversionRun::Busy
{
public:
    explicit Busy(ConversionRun &run)
        : m_run(run)
    {
        ++m_run.m_depth;
    }
    ~Busy() { --m_run.m_depth; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    ConversionRun &m_run;
};

ConversionRun::ConversionRun(RunHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    m_looks.setInterval(1000);
    connect(&m_looks, &QTimer::timeout, this, &ConversionRun::look);
}

ConversionRun::~ConversionRun() = default;

QString ConversionRun::SlotLogPath(int slot)
{
    return RuntimeFolder()
        + QStringLiteral("conversion_output_%1_%2.txt").arg(QCoreApplication::applicationPid()).arg(slot + 1);
}

void ConversionRun::requestStop()
{
    m_state.StopRequested = true;
    m_host.setToolButtons(ToolButtonMoment::StopPressed);
    afterCalls(&ConversionRun::stopFiles);
}

void ConversionRun::requestClose()
{
    m_state.AppClosing = true;
    afterCalls(&ConversionRun::endNow);
}

// A call of the run under way (the request came from a handler it called)
// is finished first.
void ConversionRun::afterCalls(void (ConversionRun::*step)())
{
    if (m_depth > 0)
        QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
    else
        (this->*step)();
}

QString ConversionRun::resolved(const QString &path) const
{
    return QDir::cleanPath(QDir(m_baseFolder).absoluteFilePath(path));
}

bool ConversionRun::start()
{
    if (m_running)
        return false;
    const Busy busy(*this);
    if (m_host.jobCount() <= 0) {
        m_host.showWarning(LanguageText(QStringLiteral("sError1"), QStringLiteral("There are no files to convert!")));
        return false;
    }
    // A relative folder means the same folder to the check and to the
    // encoder, which runs in its own folder.
    m_baseFolder = QDir::currentPath();
    m_besideSource = m_host.saveBesideSource();
    m_skipConverted = m_host.skipConverted();
    const QString folderText = m_host.outputFolderText();
    if (!m_besideSource && (folderText.isEmpty() || !QFileInfo(resolved(folderText)).isDir())) {
        m_host.showWarning(
            LanguageText(QStringLiteral("sError2"), QStringLiteral("The destination folder does not exist!")));
        return false;
    }

    m_running = true;
    m_simultaneous = m_nextSimultaneous;
    m_host.setToolButtons(ToolButtonMoment::RunStarts);
    m_state.StopRequested = false;
    m_state.AppClosing = false;
    m_usedOutputs.clear();
    m_folders.clear();
    m_probedSound.clear();
    m_chosenStreams.clear();
    m_converted = 0;
    m_failed = 0;

    m_rows = m_host.jobCount();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_estimate = std::make_unique<BatchEstimate>(m_rows, [clock] { return clock->elapsed(); });
    m_batchSources.clear();
    for (int row = 0; row < m_rows; ++row) {
        const QString source = resolved(m_host.jobPath(row));
        m_batchSources.insert(source);
        m_estimate->setSize(row, qMax<qint64>(GetFileSize64(source), 0));
    }
    m_slots.clear();
    for (int slot = 0; slot < qMin(m_simultaneous, m_rows); ++slot) {
        const auto added = std::make_shared<Slot>(*this, m_simultaneous == 1 ? GetLogFilePath() : SlotLogPath(slot));
        // Queued: the run never settles a file inside its process's signal.
        // A word that comes after the batch has let its slot go is dropped.
        const std::weak_ptr<Slot> weak = added;
        connect(
            &added->encoder, &EncoderProcess::ended, this,
            [this, weak] {
                if (const auto slot = weak.lock())
                    encoderEnded(*slot);
            },
            Qt::QueuedConnection);
        connect(&added->probe, &ProbeProcess::answered, this, &ConversionRun::probeAnswered, Qt::QueuedConnection);
        for (DurationProbe *length : {&added->sourceLength, &added->outputLength})
            connect(length, &DurationProbe::answered, this, &ConversionRun::lengthsAnswered, Qt::QueuedConnection);
        m_slots.append(added);
    }
    m_host.setProgressPosition(0);
    m_host.setProgressMaximum(0);

    // The machine stays awake for the files, however their loop ends, and
    // no longer: the end-of-batch steps may power it off.
    m_awake = std::make_unique<IdleSleepBlocker>(
        LanguageText(QStringLiteral("sAwake1"), QStringLiteral("Converting video files to audio")));
    m_next = 0;
    m_looks.start();
    advance();
    return true;
}

// Rows start in their order as soon as a slot is free; a row that is settled
// without an encoder leaves its slot to the next one. A source that a running
// job is still writing waits for it. The batch is over when no slot has a job.
void ConversionRun::advance()
{
    if (!m_running || m_finishing)
        return;
    for (const auto &slot : std::as_const(m_slots)) {
        while (slot->job.row < 0 && m_next < m_rows && !stopOrClosing() && !beingWritten(m_next))
            startRow(*slot, m_next++);
    }
    showProgress();
    for (const auto &slot : std::as_const(m_slots)) {
        if (slot->job.row >= 0)
            return;
    }
    finish();
}

// The one-second look at every running encoder's log.
void ConversionRun::look()
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (const auto &slot : std::as_const(m_slots)) {
        if (slot->job.row < 0)
            continue;
        if (slot->job.probing) {
            slot->probe.GiveUpAfter(kProbeTimeoutMs);
            continue;
        }
        if (slot->job.checking) {
            slot->sourceLength.GiveUpAfter(kProbeTimeoutMs);
            slot->outputLength.GiveUpAfter(kProbeTimeoutMs);
            continue;
        }
        stepSlot(*slot);
    }
    advance();
}

void ConversionRun::encoderEnded(Slot &slot)
{
    // A late word of an encoder whose file is settled already.
    if (!m_running || m_finishing || slot.job.row < 0 || slot.job.probing || slot.job.checking
        || slot.encoder.isRunning())
        return;
    const Busy busy(*this);
    stepSlot(slot);
    advance();
}

// Outputs are named in row order: a row whose sound is known waits for the
// rows above it that are still being probed.
void ConversionRun::probeAnswered()
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (;;) {
        Slot *first = nullptr;
        for (const auto &slot : std::as_const(m_slots)) {
            if (slot->job.row >= 0 && slot->job.probing && (!first || slot->job.row < first->job.row))
                first = slot.get();
        }
        if (!first || !first->probe.isAnswered())
            break;
        first->job.probing = false;
        const QByteArray answer = first->probe.succeeded() ? first->probe.output() : QByteArray();
        if (NeedsStreams(first->job.settings)) {
            const StreamChoice choice = ChooseStreams(ParseStreamsProbe(answer), first->job.settings);
            m_chosenStreams.insert(first->job.source, choice);
            m_probedSound.insert(first->job.source, SoundOf(choice));
        } else {
            m_probedSound.insert(first->job.source, first->probe.succeeded() ? ParseSoundProbe(answer) : SourceSound());
        }
        startEncoder(*first);
    }
    advance();
}

// A row whose output is looked at once both durations are known.
void ConversionRun::lengthsAnswered()
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (const auto &slot : std::as_const(m_slots)) {
        Job &job = slot->job;
        if (job.row < 0 || !job.checking || !slot->sourceLength.isAnswered() || !slot->outputLength.isAnswered())
            continue;
        job.checking = false;
        if (!alreadyConverted(*slot)) {
            startConversion(*slot);
            continue;
        }
        m_estimate->setDropped(job.row);
        m_host.setJobStatus(job.row,
                            LanguageText(QStringLiteral("sMexSkipped"), QStringLiteral("Skipped: already converted")));
        job = Job();
    }
    advance();
}

// A row whose source or output is still being asked about ends before its
// encoder.
void ConversionRun::stopProbe(Slot &slot)
{
    slot.probe.Stop();
    slot.sourceLength.Stop();
    slot.outputLength.Stop();
    m_estimate->setDropped(slot.job.row);
    m_host.setJobStatus(slot.job.row, stoppedStatus());
    slot.job = Job();
}

// Stop: every encoder is told to go, and its file settles as "Stopped" as
// soon as it is gone.
void ConversionRun::stopFiles()
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (const auto &slot : std::as_const(m_slots)) {
        if (slot->job.row < 0)
            continue;
        if (slot->job.probing || slot->job.checking)
            stopProbe(*slot);
        else
            stepSlot(*slot);
    }
    advance();
}

// Closing: every running file settles at once, then the end of the batch.
void ConversionRun::endNow()
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (const auto &slot : std::as_const(m_slots)) {
        if (slot->job.row < 0)
            continue;
        if (slot->job.probing || slot->job.checking) {
            stopProbe(*slot);
            continue;
        }
        slot->state.StopRequested = m_state.StopRequested;
        slot->state.AppClosing = m_state.AppClosing;
        slot->encoder.StopNow();
        settleRow(*slot);
    }
    finish();
}

void ConversionRun::finish()
{
    m_finishing = true;
    m_looks.stop();
    m_awake.reset();
    finishBatch();
    m_finishing = false;
    m_running = false;
    emit finished();
}

QString ConversionRun::outputFolderFor(const QString &sourcePath) const
{
    if (m_besideSource)
        return WithTrailingSlash(QFileInfo(sourcePath).absolutePath());
    return WithTrailingSlash(m_host.outputFolderText());
}

QString ConversionRun::outputExtensionFor(const QString &sourcePath, const EncoderSettings &settings)
{
    if (KeepsOriginalSound(settings))
        return OriginalSoundExtension(m_probedSound.value(sourcePath).codec);
    return GetOutputExtension(settings);
}

QString ConversionRun::decideOutput(const QString &sourcePath, const EncoderSettings &settings)
{
    const QString folder = outputFolderFor(sourcePath);
    const QString name = FileNameWithoutExt(sourcePath);
    const QString extension = QLatin1Char('.') + outputExtensionFor(sourcePath, settings);
    // Names are one when the folder takes them for one: on a memory stick
    // that ignores letter case, Talk.mp3 and talk.mp3 are the same file.
    const bool caseApart = m_folders.tellsCaseApart(resolved(folder));
    const auto same = [caseApart](const QString &path, const QString &other) {
        return path.compare(other, caseApart ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    };
    // The sources of the batch are as taken as the outputs: another row's
    // video in the list (talk.mp3 beside talk.mp4) is never overwritten. A
    // row whose output would be its own source is refused later, as ever.
    const auto taken = [&](const QString &path) {
        return m_usedOutputs.contains(path, caseApart)
            || (!same(path, sourcePath) && m_batchSources.contains(path, caseApart));
    };
    QString path = resolved(folder + name + extension);
    // Two sources of one name in different folders must not overwrite each
    // other's output within one batch.
    for (int copy = 2; taken(path); ++copy)
        path = resolved(folder + name + QStringLiteral(" (%1)").arg(copy) + extension);
    return path;
}

bool ConversionRun::mayBeConverted(const QString &outputPath) const
{
    return m_skipConverted && GetFileSize64(outputPath) >= kSmallestUsableOutput;
}

bool ConversionRun::alreadyConverted(const Slot &slot)
{
    return SameDuration(slot.sourceLength.seconds(), slot.outputLength.seconds());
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

// "Completed!", and where no track had the language asked for, that the
// default one was converted instead.
QString ConversionRun::completedText(const Job &job) const
{
    const QString completed = LanguageText(QStringLiteral("sMex3"), QStringLiteral("Completed!"));
    if (!m_chosenStreams.value(job.source).fellBack)
        return completed;
    return completed + QLatin1Char(' ')
        + LanguageText(QStringLiteral("sMexTrackFallback"), QStringLiteral("(no track in %1: the default track)"))
              .arg(job.settings.trackLanguage.trimmed());
}

// Looked up when shown: the language may change while the encoder runs.
static QString CannotConvertText()
{
    return LanguageText(QStringLiteral("sError4"), QStringLiteral("Error: Cannot convert this file"));
}

bool ConversionRun::startRow(Slot &slot, int row)
{
    // One at a time, the bar follows the file: empty until its duration is known.
    if (oneAtATime()) {
        m_host.setProgressPosition(0);
        m_host.setProgressMaximum(0);
    }
    m_estimate->setStarted(row);
    m_host.setFailedLog(row, QString());
    const QString source = resolved(m_host.jobPath(row));
    if (!QFileInfo(source).isFile()) {
        m_estimate->setDropped(row);
        ++m_failed;
        m_host.setJobStatus(row,
                            LanguageText(QStringLiteral("sError3"), QStringLiteral("Error: cannot find the file")));
        return false;
    }
    m_host.setJobStatus(row, LanguageText(QStringLiteral("sMex1"), QStringLiteral("Converting...")));

    slot.job = Job();
    slot.job.row = row;
    slot.job.source = source;
    // Read once: the extension and the arguments must belong to one codec.
    slot.job.settings = m_host.encoderSettings();
    if (KeepsOriginalSound(slot.job.settings) || NeedsStreams(slot.job.settings)) {
        // The output's name waits for the source's sound; the other slots go on meanwhile.
        slot.job.probing = true;
        slot.probe.Start(NeedsStreams(slot.job.settings) ? StreamsProbeArguments(source) : SoundProbeArguments(source));
        return true;
    }
    return startEncoder(slot);
}

bool ConversionRun::startEncoder(Slot &slot)
{
    const int row = slot.job.row;
    const QString source = slot.job.source;
    const EncoderSettings settings = slot.job.settings;
    slot.job = Job(); // taken again once the encoder is to start
    const QString output = decideOutput(source, settings);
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
    slot.job = Job();
    slot.job.row = row;
    slot.job.source = source;
    slot.job.output = output;
    slot.job.settings = settings;
    if (mayBeConverted(output)) {
        // Only a file as long as the video's sound is its finished
        // conversion: one cut off before, or another video's of the same
        // name, is converted again.
        slot.job.checking = true;
        slot.sourceLength.Start(source);
        slot.outputLength.StartCountingPackets(output);
        return true;
    }
    return startConversion(slot);
}

// The encoder for the slot's row, whose output is named, writing into a new
// temporary file beside the output.
bool ConversionRun::startConversion(Slot &slot)
{
    const int row = slot.job.row;
    const QString source = slot.job.source;
    const QString output = slot.job.output;
    if (besideUnwritable(output)) {
        m_estimate->setDropped(row);
        ++m_failed;
        m_host.setJobStatus(row,
                            LanguageText(QStringLiteral("sErrorFolderNotWritable"),
                                         QStringLiteral("Error: cannot write to the video's folder")));
        slot.job = Job();
        return false;
    }
    auto temporary = std::make_shared<TemporaryOutput>(output);
    if (!temporary->isValid()) {
        m_estimate->setDropped(row);
        ++m_failed;
        m_host.setJobStatus(row,
                            LanguageText(QStringLiteral("sErrorOutputNotWritable"),
                                         QStringLiteral("Error: cannot write to the output folder")));
        slot.job = Job();
        return false;
    }
    slot.job.temporary = temporary;
    slot.job.before = Platform::StampOfFile(temporary->temporaryPath());
    slot.state.EncoderError.clear();
    slot.state.DurationText.clear();

    const QString log = slot.encoder.logPath();
    KillProcessByPath(EncoderPath(), log);
    if (QFileInfo::exists(log))
        ForceDeleteFile(log);

    const QStringList args = BuildEncoderArgs(source, temporary->temporaryPath(), slot.job.settings,
                                              m_probedSound.value(source), m_chosenStreams.value(source));
    if (slot.encoder.Start(args, {source, temporary->temporaryPath()})) {
        // One at a time, the looks keep time with the file: the first comes
        // a second after its encoder started.
        if (oneAtATime())
            m_looks.start();
        return true;
    }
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

// A look at the slot's encoder; the file settles once the encoder is gone
// (one that was stopped just now says so with ended()).
void ConversionRun::stepSlot(Slot &slot)
{
    slot.state.StopRequested = m_state.StopRequested;
    slot.state.AppClosing = m_state.AppClosing;
    if (slot.encoder.Step() && !slot.encoder.isRunning())
        settleRow(slot);
}

void ConversionRun::settleRow(Slot &slot)
{
    const int row = slot.job.row;
    TemporaryOutput &temporary = *slot.job.temporary;
    const QString output = temporary.temporaryPath();
    const EncoderExit exit = slot.encoder.Finish();
    const EncoderLogScan finalLog = slot.encoder.FinalLook();
    RunState &found = slot.state;
    if (found.EncoderError.isEmpty())
        found.EncoderError = finalLog.knownError();

    const QString encoder = EncoderPath();
    const QString log = slot.encoder.logPath();
    // The encoder wrote a temporary file, which is judged here: whatever
    // stands under the output's own name is replaced only by a completed
    // conversion, and is left as it was by everything else.
    const Platform::FileStamp after = Platform::StampOfFile(output);
    const bool written = exit.started && after.exists && after != slot.job.before;
    bool completed = false;
    auto fail = [&](const QString &status) {
        m_host.setJobStatus(row, status);
        KillProcessByPath(encoder, log);
        temporary.discard();
    };
    auto failWithLog = [&](const QString &status) {
        fail(status);
        keepFailedLog(row, log);
    };
    const QString errorPrefix = LanguageText(QStringLiteral("sError5"), QStringLiteral("Error:"));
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
    } else if (written && exit.succeeded() && temporary.commit()) {
        m_host.setJobStatus(row, completedText(slot.job));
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
    if (oneAtATime())
        m_host.setProgressPosition(0);
    slot.job = Job();
}

void ConversionRun::showProgress()
{
    // Several at once, the bar shows the batch; one at a time it follows the
    // file. A batch whose every file has dropped out leaves it as it was.
    const double total = m_estimate->totalSeconds();
    if (total > 0) {
        if (!oneAtATime()) {
            m_host.setProgressMaximum(qRound(total));
            m_host.setProgressPosition(qRound(m_estimate->doneSeconds()));
        }
        m_host.setBatchProgress(m_estimate->doneSeconds() / total);
    }
    m_host.setBatchLine(m_estimate->line());
}

void ConversionRun::finishBatch()
{
    // One at a time, the last outcome has emptied the bar already.
    if (!oneAtATime())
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
