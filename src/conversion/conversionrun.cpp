#include "conversion/conversionrun.h"

#include "common/functions.h"
#include "common/sound.h"
#include "conversion/encodercommand.h"
#include "conversion/outcome.h"
#include "conversion/outputfile.h"
#include "language/language.h"
#include "system/files.h"
#include "system/poweroff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>

namespace {
const qint64 kProbeTimeoutMs = 30000; // ffprobe's time to name the source's sound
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
    return ResolvedPath(m_baseFolder, path);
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
    m_names.startBatch(m_baseFolder);
    m_logs.startBatch(m_simultaneous, m_host.writesTheProgramsLog());
    m_folders.clear();
    m_probedSound.clear();
    m_chosenStreams.clear();
    m_converted = 0;
    m_failed = 0;
    m_skipped = 0;
    m_firstConverted.clear();
    m_firstConvertedRow = -1;

    m_rows = m_host.jobCount();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_estimate = std::make_unique<BatchEstimate>(m_rows, [clock] { return clock->elapsed(); });
    for (int row = 0; row < m_rows; ++row) {
        const QString source = resolved(m_host.jobPath(row));
        m_names.addSource(source);
        m_estimate->setSize(row, qMax<qint64>(GetFileSize64(source), 0));
    }
    m_slots.clear();
    for (int slot = 0; slot < qMin(m_simultaneous, m_rows); ++slot) {
        const auto added = std::make_shared<Slot>(*this, m_logs.pathFor(slot));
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
    if (m_host.keepMachineAwake())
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

// The one-second look at every running encoder's log; ffprobe, asked before
// an encoder starts, is given up on when it takes too long.
void ConversionRun::look()
{
    overSlots(&ConversionRun::giveUpSlowProbes, &ConversionRun::stepSlot, &ConversionRun::advance);
}

// Every slot with a row gets one of two steps: asking, while ffprobe is asked
// about its source or output, otherwise encoding; then the run goes on with
// then. Nothing is done once the batch is over or its end is under way.
void ConversionRun::overSlots(SlotStep asking, SlotStep encoding, void (ConversionRun::*then)())
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (const auto &slot : std::as_const(m_slots)) {
        if (slot->job.row < 0)
            continue;
        if (slot->job.probing || slot->job.checking)
            (this->*asking)(*slot);
        else
            (this->*encoding)(*slot);
    }
    (this->*then)();
}

void ConversionRun::giveUpSlowProbes(Slot &slot)
{
    if (slot.job.probing) {
        slot.probe.GiveUpAfter(kProbeTimeoutMs);
        return;
    }
    slot.sourceLength.GiveUpAfter(kProbeTimeoutMs);
    slot.outputLength.GiveUpAfter(kProbeTimeoutMs);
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
        const int row = job.row;
        job = Job();
        dropRow(row, LanguageText(QStringLiteral("sMexSkipped"), QStringLiteral("Skipped: already converted")),
                RowOutcome::Skipped);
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
    const int row = slot.job.row;
    slot.job = Job();
    dropRow(row, StoppedStatus(), RowOutcome::Stopped);
}

// Stop: every encoder is told to go, and its file settles as "Stopped" as
// soon as it is gone.
void ConversionRun::stopFiles()
{
    overSlots(&ConversionRun::stopProbe, &ConversionRun::stepSlot, &ConversionRun::advance);
}

// Closing: every running file settles at once, then the end of the batch.
void ConversionRun::endNow()
{
    overSlots(&ConversionRun::stopProbe, &ConversionRun::settleNow, &ConversionRun::finish);
}

void ConversionRun::settleNow(Slot &slot)
{
    passFlags(slot);
    slot.encoder.StopNow();
    settleRow(slot);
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

QString ConversionRun::decideOutput(int row, const QString &sourcePath, const EncoderSettings &settings)
{
    const QString subfolder = m_besideSource ? QString() : m_host.jobSubfolder(row);
    const QString folder = OutputFolderFor(sourcePath, m_besideSource, m_host.outputFolderText(), subfolder);
    // A kept folder is made before its letter case is asked about; where it
    // cannot be, the row fails as its temporary output cannot be made.
    if (!subfolder.isEmpty())
        QDir().mkpath(resolved(folder));
    const QString extension = OutputExtensionFor(settings, m_probedSound.value(sourcePath).codec);
    // Names are one when the folder takes them for one: on a memory stick
    // that ignores letter case, Talk.mp3 and talk.mp3 are the same file.
    const bool caseApart = m_folders.tellsCaseApart(resolved(folder));
    return m_names.choose(sourcePath, folder, extension, caseApart);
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

// The row leaves the batch's estimate with this status.
void ConversionRun::dropRow(int row, const QString &status, RowOutcome outcome)
{
    m_estimate->setDropped(row);
    m_host.setJobStatus(row, status);
    settled(row, outcome);
}

// The row leaves the batch as a failure.
void ConversionRun::failRow(int row, const QString &status)
{
    dropRow(row, status, RowOutcome::Failed);
}

// The row's status is set already: the log goes with it.
void ConversionRun::keepFailedLog(int row, const QString &logPath)
{
    const QString kept = KeepEncoderLog(logPath);
    if (!kept.isEmpty())
        m_host.setFailedLog(row, kept);
}

// Where no track had the language asked for, the row's "Completed!" says
// that the default one was converted instead.
QString ConversionRun::trackNote(const Job &job) const
{
    if (!m_chosenStreams.value(job.source).fellBack)
        return {};
    return QLatin1Char(' ')
        + LanguageText(QStringLiteral("sMexTrackFallback"), QStringLiteral("(no track in %1: the default track)"))
              .arg(job.settings.trackLanguage.trimmed());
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
        failRow(row, LanguageText(QStringLiteral("sError3"), QStringLiteral("Error: cannot find the file")));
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
    const QString output = decideOutput(row, source, settings);
    if (stopOrClosing()) {
        // Came while the source's sound was looked at.
        dropRow(row, StoppedStatus(), RowOutcome::Stopped);
        return false;
    }
    const Platform::FileStamp before = Platform::StampOfFile(output);
    if (before.sameFileAs(Platform::StampOfFile(source))) {
        // The encoder would overwrite its own source.
        failRow(row, CannotConvertStatus());
        return false;
    }
    // A skipped row keeps its name: a resumed batch then names every output
    // as the uninterrupted batch did, and a second source of the same name
    // finds its own earlier output instead of the first one's.
    m_names.take(output);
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
        failRow(row,
                LanguageText(QStringLiteral("sErrorFolderNotWritable"),
                             QStringLiteral("Error: cannot write to the video's folder")));
        slot.job = Job();
        return false;
    }
    auto temporary = std::make_shared<TemporaryOutput>(output);
    if (!temporary->isValid()) {
        failRow(row,
                LanguageText(QStringLiteral("sErrorOutputNotWritable"),
                             QStringLiteral("Error: cannot write to the output folder")));
        slot.job = Job();
        return false;
    }
    slot.job.temporary = temporary;
    slot.job.before = Platform::StampOfFile(temporary->temporaryPath());
    slot.state.EncoderError.clear();
    slot.state.DurationText.clear();

    RunLogs::clear(slot.encoder.logPath());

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

// The run's flags, which the slot's encoder obeys.
void ConversionRun::passFlags(Slot &slot) const
{
    slot.state.StopRequested = m_state.StopRequested;
    slot.state.AppClosing = m_state.AppClosing;
}

// A look at the slot's encoder; the file settles once the encoder is gone
// (one that was stopped just now says so with ended()).
void ConversionRun::stepSlot(Slot &slot)
{
    passFlags(slot);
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

    const QString log = slot.encoder.logPath();
    // The encoder wrote a temporary file, which is judged here: whatever
    // stands under the output's own name is replaced only by a completed
    // conversion, and is left as it was by everything else.
    const Platform::FileStamp after = Platform::StampOfFile(output);
    OutcomeFacts facts;
    facts.stopped = stopOrClosing();
    facts.knownError = found.EncoderError;
    facts.exit = exit;
    facts.lastMessage = finalLog.lastMessage();
    facts.size = GetFileSize64(output);
    facts.written = exit.started && after.exists && after != slot.job.before;
    Outcome outcome = JudgeOutcome(facts);
    if (outcome.kind == Outcome::Completed && !temporary.commit())
        outcome = UnplacedOutcome();
    m_host.setJobStatus(
        row, OutcomeStatus(outcome) + (outcome.kind == Outcome::Completed ? trackNote(slot.job) : QString()));
    if (outcome.deleteOutput) {
        KillProcessByPath(EncoderPath(), log);
        temporary.discard();
    }
    if (outcome.keepLog)
        keepFailedLog(row, log);

    const bool completed = outcome.kind == Outcome::Completed;
    if (completed) {
        m_estimate->setCompleted(row);
        // With several files at once a lower row may complete later.
        if (m_firstConvertedRow < 0 || row < m_firstConvertedRow) {
            m_firstConvertedRow = row;
            m_firstConverted = slot.job.output;
        }
    } else {
        m_estimate->setDropped(row);
    }
    m_logs.rowSettled(log);
    if (oneAtATime())
        m_host.setProgressPosition(0);
    slot.job = Job();
    settled(row, completed ? RowOutcome::Converted : stopOrClosing() ? RowOutcome::Stopped : RowOutcome::Failed);
}

void ConversionRun::settled(int row, RowOutcome outcome)
{
    if (outcome == RowOutcome::Converted)
        ++m_converted;
    else if (outcome == RowOutcome::Failed)
        ++m_failed;
    else if (outcome == RowOutcome::Skipped)
        ++m_skipped;
    emit rowSettled(row, outcome);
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
    m_logs.removeAll(int(m_slots.size()));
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
