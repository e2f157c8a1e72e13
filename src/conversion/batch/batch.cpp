#include "conversion/batch/batch.h"

#include "common/filenames.h"
#include "common/localfiles.h"
#include "conversion/batch/outcome.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/loudness.h"
#include "conversion/output/outputfile.h"
#include "language/language.h"
#include "system/filenames.h"
#include "system/files.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace {
// A row's outcome as the judge of its encoder's outputs gave it.
JobOutcome jobOutcomeOf(const Outcome &judged)
{
    JobOutcome outcome;
    switch (judged.kind) {
    case Outcome::Stopped:
        outcome.code = JobOutcome::Code::Stopped;
        break;
    case Outcome::KnownError:
        outcome.code = JobOutcome::Code::KnownError;
        break;
    case Outcome::EncoderMissing:
        outcome.code = JobOutcome::Code::EncoderMissing;
        break;
    case Outcome::NoDuration:
        outcome.code = JobOutcome::Code::NoDuration;
        break;
    case Outcome::EncoderFailed:
        outcome.code = JobOutcome::Code::EncoderFailed;
        break;
    case Outcome::TooSmall:
        outcome.code = JobOutcome::Code::TooSmall;
        break;
    case Outcome::CannotConvert:
        outcome.code = JobOutcome::Code::CannotConvert;
        break;
    case Outcome::NotPlaced:
        outcome.code = JobOutcome::Code::NotPlaced;
        break;
    case Outcome::OutputIsFolder:
        outcome.code = JobOutcome::Code::OutputIsFolder;
        break;
    case Outcome::Completed:
        outcome.code = JobOutcome::Code::Completed;
        break;
    }
    outcome.detail = judged.reason;
    return outcome;
}
} // namespace

// A row on its way through an encoder, and what the settling needs of it.
struct Batch::Work
{
    // One output of the row: one, or with "All tracks" one per sound track,
    // all written by one encoder.
    struct Output
    {
        QString path;
        std::shared_ptr<TemporaryOutput> temporary; // where the encoder writes the output
        Platform::FileStamp before;                 // the temporary file as it was before the encoder started
        bool shortened = false;                     // the name was cut short to fit its folder
        SourceSound sound;                          // of its track, for "Original"
        StreamChoice choice;                        // its track, where the streams were asked for
        LoudnessSummary loudness;                   // of its track, once measured
    };

    int row = -1; // -1: the slot is free
    QString source;
    QList<Output> outputs;
    int maximum = 0;          // the source's duration in whole seconds, once reported
    int percent = -1;         // shown in the row's status
    EncoderSettings settings; // read once: the extension and the arguments belong to one codec
    bool probing = false;     // ffprobe is asked for the source's sound; no encoder yet
    bool checking = false;    // ffprobe is asked whether the output there is this video's; no encoder yet
    int checked = 0;          // the outputs found converted already, while checking
    bool measuring = false;   // the encoder measures the loudness of an output's track; no output yet
    int measured = 0;         // the outputs whose track's loudness is measured

    // The encoder goes through the file once for each output's measuring
    // run, then once more for the conversion.
    int passes() const { return MeasuresLoudness(settings) ? int(qMax<qsizetype>(outputs.size(), 1)) + 1 : 1; }
    int pass() const { return measuring ? measured : passes() - 1; }
};

// One encoder of the run with its own log and its own findings; the run's
// flags are handed to it before every look.
struct Batch::Slot : ProgressSink
{
    Slot(Batch &run, const QString &logPath)
        : run(run)
        , encoder(state, this, logPath)
    {
    }
    void setProgressMaximum(int seconds) override
    {
        job.maximum = seconds;
        run.m_estimate->setDuration(job.row, seconds);
        run.m_jobs.setSoundSeconds(job.row, seconds);
        // One at a time, the progress tells the file's.
        if (run.oneAtATime())
            run.setFileProgress(seconds, qMin(run.m_progress.fileDone, qMax(seconds, 0)));
    }
    void setProgressPosition(int seconds) override
    {
        run.m_estimate->setDone(job.row, seconds);
        if (run.oneAtATime()) {
            run.setFileDone(seconds);
            return;
        }
        if (job.maximum <= 0)
            return;
        // Each pass of the encoder through the file counts alike.
        const qint64 done = qint64(seconds) + qint64(job.pass()) * job.maximum;
        const int percent = int(qBound(qint64(0), done * 100 / (qint64(job.maximum) * job.passes()), qint64(100)));
        if (percent == job.percent)
            return;
        job.percent = percent;
        run.setState(job.row, run.m_jobs.at(job.row).state, percent);
    }

    Batch &run;
    RunState state;
    EncoderProcess encoder; // holds on to state: declared after it
    ProbeProcess probe;     // the source's sound or streams, asked before the output is named
    DurationProbe sourceLength;
    DurationProbe outputLength;
    Work job;
};

// A call of the run under way. Stop or closing that comes meanwhile, from a
// handler the run calls, ends the batch once the call is over.
class Batch::Busy
{
public:
    explicit Busy(Batch &run)
        : m_run(run)
    {
        ++m_run.m_depth;
    }
    ~Busy() { --m_run.m_depth; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    Batch &m_run;
};

Batch::Batch(Jobs &jobs, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
{
    m_looks.setInterval(1000);
    connect(&m_looks, &QTimer::timeout, this, &Batch::look);
}

Batch::~Batch() = default;

void Batch::stop()
{
    m_state.StopRequested = true;
    afterCalls(&Batch::stopFiles);
}

void Batch::close()
{
    m_state.AppClosing = true;
    afterCalls(&Batch::endNow);
}

// A call of the run under way (the request came from a handler it called)
// is finished first.
void Batch::afterCalls(void (Batch::*step)())
{
    if (m_depth > 0)
        QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
    else
        (this->*step)();
}

QString Batch::resolved(const QString &path) const
{
    return ResolvedPath(m_baseFolder, path);
}

bool Batch::start(const BatchOptions &options)
{
    if (m_running)
        return false;
    const Busy busy(*this);
    if (m_jobs.count() <= 0) {
        emit warning(LanguageText(QStringLiteral("sError1"), QStringLiteral("There are no files to convert!")));
        return false;
    }
    // A relative folder means the same folder to the check and to the
    // encoder, which runs in its own folder.
    m_baseFolder = Platform::WorkingFolder();
    m_options = options;
    m_batchOptions = options;
    const QString folderText = options.outputFolder;
    if (!options.besideSource && (folderText.isEmpty() || !Platform::StampOfFile(resolved(folderText)).isFolder)) {
        emit warning(LanguageText(QStringLiteral("sError2"), QStringLiteral("The destination folder does not exist!")));
        return false;
    }

    m_running = true;
    m_simultaneous = qMax(options.simultaneous, 1);
    m_state.StopRequested = false;
    m_state.AppClosing = false;
    emit started();
    m_names.startBatch(m_baseFolder);
    m_logs.startBatch(m_simultaneous, options.writesProgramsLog);
    m_folders.clear();
    m_probedSound.clear();
    m_chosenStreams.clear();
    m_unprobed.clear();
    m_sourceTimes.clear();
    m_summary = BatchSummary();
    m_firstConvertedRow = -1;

    m_rows = m_jobs.count();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_estimate = std::make_unique<BatchEstimate>(m_rows, [clock] { return clock->elapsed(); });
    // Each row reads the settings again when it starts; until then it is
    // counted with today's.
    const int passes = MeasuresLoudness(options.encoder) ? 2 : 1;
    for (int row = 0; row < m_rows; ++row) {
        const QString source = resolved(m_jobs.at(row).path);
        m_names.addSource(source);
        m_estimate->setSize(row, qMax<qint64>(FileSize(source), 0));
        m_estimate->setPasses(row, passes);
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
        connect(&added->probe, &ProbeProcess::answered, this, &Batch::probeAnswered, Qt::QueuedConnection);
        for (DurationProbe *length : {&added->sourceLength, &added->outputLength})
            connect(length, &DurationProbe::answered, this, &Batch::lengthsAnswered, Qt::QueuedConnection);
        m_slots.append(added);
    }
    m_progress = BatchProgress();
    emit progressChanged(m_progress);

    // The machine stays awake for the files, however their loop ends, and
    // no longer: what follows the batch may power it off.
    if (options.keepMachineAwake)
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
void Batch::advance()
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
void Batch::look()
{
    overSlots(&Batch::giveUpSlowProbes, &Batch::stepSlot, &Batch::advance);
}

// Every slot with a row gets one of two steps: asking, while ffprobe is asked
// about its source or output, otherwise encoding; then the run goes on with
// then. Nothing is done once the batch is over or its end is under way.
void Batch::overSlots(SlotStep asking, SlotStep encoding, void (Batch::*then)())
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

void Batch::giveUpSlowProbes(Slot &slot)
{
    if (slot.job.probing) {
        slot.probe.GiveUpAfter(m_probeTimeoutMs);
        return;
    }
    slot.sourceLength.GiveUpAfter(m_probeTimeoutMs);
    slot.outputLength.GiveUpAfter(m_probeTimeoutMs);
}

void Batch::encoderEnded(Slot &slot)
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
void Batch::probeAnswered()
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
        if (first->probe.gaveUp()) {
            // The track and the tags cannot be chosen without the streams;
            // "Original" goes on in a container that holds any sound.
            if (NeedsStreams(first->job.settings)) {
                const int row = first->job.row;
                first->job = Work();
                failRow(row, JobOutcome::Code::ProbeGaveUp);
                continue;
            }
            m_unprobed.insert(first->job.source);
        }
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
void Batch::lengthsAnswered()
{
    if (!m_running || m_finishing)
        return;
    const Busy busy(*this);
    for (const auto &slot : std::as_const(m_slots)) {
        Work &job = slot->job;
        if (job.row < 0 || !job.checking || !slot->sourceLength.isAnswered() || !slot->outputLength.isAnswered())
            continue;
        job.checking = false;
        if (!alreadyConverted(*slot)) {
            startConversion(*slot);
            continue;
        }
        // Skipped only when every output is this video's finished conversion.
        if (++job.checked < job.outputs.size()) {
            job.checking = true;
            slot->outputLength.StartCountingPackets(m_childNames.nameFor(job.outputs.at(job.checked).path));
            continue;
        }
        const int row = job.row;
        job = Work();
        failRow(row, JobOutcome::Code::Skipped);
    }
    advance();
}

// A row whose source or output is still being asked about ends before its
// encoder.
void Batch::stopProbe(Slot &slot)
{
    slot.probe.Stop();
    slot.sourceLength.Stop();
    slot.outputLength.Stop();
    const int row = slot.job.row;
    slot.job = Work();
    failRow(row, JobOutcome::Code::Stopped);
}

// Stop: every encoder is told to go, and its file settles as "Stopped" as
// soon as it is gone.
void Batch::stopFiles()
{
    overSlots(&Batch::stopProbe, &Batch::stepSlot, &Batch::advance);
}

// Closing: every running file settles at once, then the end of the batch.
void Batch::endNow()
{
    overSlots(&Batch::stopProbe, &Batch::settleNow, &Batch::finish);
}

void Batch::settleNow(Slot &slot)
{
    passFlags(slot);
    slot.encoder.StopNow();
    settleRow(slot);
}

void Batch::finish()
{
    m_finishing = true;
    m_looks.stop();
    // The machine may sleep again before whatever follows the batch.
    m_awake.reset();
    finishBatch();
    m_finishing = false;
    m_running = false;
    m_summary.closing = m_state.AppClosing;
    emit finished(m_summary);
}

QString Batch::decideOutput(int row, const QString &sourcePath, const EncoderSettings &settings,
                            const QString &probedCodec, const QString &nameSuffix, bool *shortened)
{
    const bool beside = m_batchOptions.besideSource;
    const QString subfolder = beside || !m_batchOptions.keepFolders ? QString() : m_jobs.at(row).subfolder;
    const QString folder = OutputFolderFor(sourcePath, beside, m_options.outputFolder, subfolder);
    // A kept folder is made before its letter case is asked about; where it
    // cannot be, the row fails as its temporary output cannot be made.
    if (!subfolder.isEmpty())
        Platform::MakeFolders(resolved(folder));
    const QString extension = OutputExtensionFor(settings, probedCodec);
    // Names are one when the folder takes them for one: on a memory stick
    // that ignores letter case, Talk.mp3 and talk.mp3 are the same file.
    const bool caseApart = m_folders.tellsCaseApart(resolved(folder));
    return m_names.choose(sourcePath, folder, extension, caseApart, m_jobs.at(row).nameSuffix + nameSuffix,
                          Platform::NameLimitOf(resolved(folder)), shortened);
}

bool Batch::mayBeConverted(const Work &job) const
{
    return m_batchOptions.skipConverted
        && std::all_of(job.outputs.cbegin(), job.outputs.cend(),
                       [](const Work::Output &output) { return FileSize(output.path) >= kSmallestUsableOutput; });
}

bool Batch::alreadyConverted(const Slot &slot)
{
    return SameDuration(slot.sourceLength.seconds(), slot.outputLength.seconds());
}

bool Batch::besideUnwritable(const QString &outputPath) const
{
    return m_batchOptions.besideSource && !Platform::FolderIsWritable(QFileInfo(outputPath).absolutePath());
}

void Batch::setState(int row, Job::State state, int percent)
{
    m_jobs.setState(row, state, percent);
    emit jobChanged(row);
}

// The row leaves the batch's estimate with this outcome.
void Batch::dropRow(int row, const JobOutcome &outcome)
{
    m_estimate->setDropped(row);
    settled(row, outcome);
}

// The row leaves the batch as a failure that needs no more than its code.
void Batch::failRow(int row, JobOutcome::Code code)
{
    JobOutcome outcome;
    outcome.code = code;
    if (code == JobOutcome::Code::ProbeGaveUp)
        outcome.probeSeconds = int(m_probeTimeoutMs / 1000);
    dropRow(row, outcome);
}

// The notes of a completed row: where no track had the language asked for,
// the default one was converted instead; a name was cut short to fit its
// folder; ffprobe was given up on, and the sound went into a container that
// holds any; the encoder did not take the bitrate chosen; the loudness filter
// could not apply one gain and evened the loudness out as it went.
void Batch::completedNotes(const Work &work, const QString &log, JobOutcome &outcome) const
{
    if (m_chosenStreams.value(work.source).fellBack)
        outcome.trackFallbackLanguage = work.settings.trackLanguage.trimmed();
    outcome.nameShortened = std::any_of(work.outputs.cbegin(), work.outputs.cend(),
                                        [](const Work::Output &output) { return output.shortened; });
    if (m_unprobed.contains(work.source))
        outcome.probeSeconds = int(m_probeTimeoutMs / 1000);
    if (BitrateIsFitted(work.settings)) {
        outcome.fittedBitrate = EncoderBitrateOf(work.settings);
        outcome.fittedCodec = CodecLabelOf(work.settings.codecIndex);
    }
    if (work.measured > 0) {
        const QList<LoudnessSummary> summaries = ReadLoudnessSummaries(log);
        outcome.loudnessDynamic = std::any_of(summaries.cbegin(), summaries.cend(), [](const LoudnessSummary &summary) {
            return summary.normalizationType == QLatin1String("dynamic");
        });
    }
    for (const Work::Output &output : work.outputs)
        outcome.outputs << output.path;
}

bool Batch::startRow(Slot &slot, int row)
{
    // One at a time, the file's progress: none until its duration is known.
    if (oneAtATime())
        setFileProgress(0, 0);
    m_estimate->setStarted(row);
    m_jobs.dropKeptLog(row);
    const QString source = resolved(m_jobs.at(row).path);
    const Platform::FileStamp sourceFile = Platform::StampOfFile(source);
    // A folder is a row only where it could not be searched.
    if (sourceFile.isFolder) {
        failRow(row, JobOutcome::Code::FolderNotReadable);
        return false;
    }
    if (!sourceFile.isFile) {
        failRow(row, JobOutcome::Code::SourceMissing);
        return false;
    }
    if (m_batchOptions.keepDates)
        m_sourceTimes.insert(source, sourceFile);
    setState(row, Job::State::Converting);

    slot.job = Work();
    slot.job.row = row;
    slot.job.source = source;
    // Read once: the extension and the arguments must belong to one codec.
    slot.job.settings = m_options.encoder;
    m_estimate->setPasses(row, slot.job.passes());
    if (KeepsOriginalSound(slot.job.settings) || NeedsStreams(slot.job.settings)) {
        // The output's name waits for the source's sound; the other slots go on meanwhile.
        slot.job.probing = true;
        setState(row, Job::State::Probing);
        const QString name = m_childNames.nameFor(source);
        slot.probe.Start(NeedsStreams(slot.job.settings) ? StreamsProbeArguments(name) : SoundProbeArguments(name));
        return true;
    }
    return startEncoder(slot);
}

bool Batch::startEncoder(Slot &slot)
{
    const int row = slot.job.row;
    const QString source = slot.job.source;
    const EncoderSettings settings = slot.job.settings;
    slot.job = Work(); // taken again once the encoder is to start
    if (stopOrClosing()) {
        // Came while the source's sound was looked at.
        failRow(row, JobOutcome::Code::Stopped);
        return false;
    }
    const QList<StreamChoice> choices = OutputChoicesOf(m_chosenStreams.value(source), settings);
    QList<Work::Output> outputs;
    for (const StreamChoice &choice : choices) {
        Work::Output output;
        output.sound = choice.known ? SoundOf(choice) : m_probedSound.value(source);
        output.choice = choice;
        const QString language =
            choice.known && choice.track >= 0 ? choice.streams.tracks.at(choice.track).language : QString();
        output.path = decideOutput(row, source, settings, output.sound.codec,
                                   TrackNameSuffix(int(outputs.size()), language), &output.shortened);
        if (Platform::StampOfFile(output.path).sameFileAs(Platform::StampOfFile(source))) {
            // The encoder would overwrite its own source.
            failRow(row, JobOutcome::Code::OutputIsSource);
            return false;
        }
        // A skipped row keeps its names: a resumed batch then names every
        // output as the uninterrupted batch did, and a second source of the
        // same name finds its own earlier output instead of the first one's.
        m_names.take(output.path);
        outputs.append(output);
    }
    slot.job = Work();
    slot.job.row = row;
    slot.job.source = source;
    slot.job.outputs = outputs;
    slot.job.settings = settings;
    m_estimate->setPasses(row, slot.job.passes());
    if (mayBeConverted(slot.job)) {
        // Only a file as long as the video's sound is its finished
        // conversion: one cut off before, or another video's of the same
        // name, is converted again.
        slot.job.checking = true;
        setState(row, Job::State::Checking, m_jobs.at(row).percent);
        slot.sourceLength.Start(m_childNames.nameFor(source));
        slot.outputLength.StartCountingPackets(m_childNames.nameFor(outputs.first().path));
        return true;
    }
    return startConversion(slot);
}

// The encoder for the slot's row, whose output is named, writing into a new
// temporary file beside the output.
bool Batch::startConversion(Slot &slot)
{
    const int row = slot.job.row;
    const QString source = slot.job.source;
    if (besideUnwritable(slot.job.outputs.first().path)) {
        failRow(row, JobOutcome::Code::FolderNotWritable);
        slot.job = Work();
        return false;
    }
    // Nothing is written before the loudness of every output's track is known.
    if (MeasuresLoudness(slot.job.settings) && slot.job.measured < slot.job.outputs.size())
        return startMeasuring(slot);
    QList<EncoderOutput> encoding;
    QList<LoudnessSummary> loudness;
    const QString sourceName = m_childNames.nameFor(source);
    QStringList echoedPaths{sourceName};
    QList<int> descriptors;
    for (Work::Output &output : slot.job.outputs) {
        if (FolderStandsAt(output.path)) {
            failRow(row, JobOutcome::Code::OutputIsFolder);
            slot.job = Work();
            return false;
        }
        output.temporary = std::make_shared<TemporaryOutput>(output.path);
        if (!output.temporary->isValid()) {
            failRow(row, JobOutcome::Code::OutputNotWritable);
            slot.job = Work();
            return false;
        }
        output.before = output.temporary->stamp();
        // Written through the descriptor: no entry put under the temporary
        // name meanwhile can lead the output elsewhere.
        const QString written = output.temporary->encoderPath();
        encoding.append({written, output.sound, output.choice});
        loudness.append(output.loudness);
        echoedPaths << written;
        descriptors << output.temporary->descriptor();
    }
    slot.state.EncoderError.clear();
    slot.state.DurationText.clear();

    RunLogs::clear(slot.encoder.logPath());

    QStringList args = BuildEncoderArgs(sourceName, encoding, slot.job.settings);
    if (MeasuresLoudness(slot.job.settings))
        args = WithMeasuredLoudness(args, loudness, slot.job.settings.loudnessTarget);
    setState(row, Job::State::Converting, m_jobs.at(row).percent);
    if (slot.encoder.Start(args, echoedPaths, descriptors)) {
        // One at a time, the looks keep time with the file: the first comes
        // a second after its encoder started.
        if (oneAtATime())
            m_looks.start();
        return true;
    }
    settleRow(slot);
    return false;
}

bool Batch::beingWritten(int row) const
{
    const QString source = resolved(m_jobs.at(row).path);
    for (const auto &slot : m_slots) {
        if (slot->job.row < 0)
            continue;
        for (const Work::Output &output : slot->job.outputs) {
            if (output.path == source)
                return true;
        }
    }
    return false;
}

// The run's flags, which the slot's encoder obeys.
void Batch::passFlags(Slot &slot) const
{
    slot.state.StopRequested = m_state.StopRequested;
    slot.state.AppClosing = m_state.AppClosing;
}

// A look at the slot's encoder; the file settles once the encoder is gone
// (one that was stopped just now says so with ended()).
void Batch::stepSlot(Slot &slot)
{
    passFlags(slot);
    if (slot.encoder.Step() && !slot.encoder.isRunning())
        settleRow(slot);
}

// The measuring run of the slot's row for the track of its next output, which
// writes the slot's log as the encoder does; the conversion follows once
// every output's track is measured.
bool Batch::startMeasuring(Slot &slot)
{
    slot.job.measuring = true;
    setState(slot.job.row, Job::State::Measuring, m_jobs.at(slot.job.row).percent);
    slot.state.EncoderError.clear();
    slot.state.DurationText.clear();
    RunLogs::clear(slot.encoder.logPath());
    m_estimate->setPass(slot.job.row, slot.job.measured);
    const StreamChoice &track = slot.job.outputs.at(slot.job.measured).choice;
    const QString sourceName = m_childNames.nameFor(slot.job.source);
    if (slot.encoder.Start(LoudnessMeasuringArgs(sourceName, track, slot.job.settings.loudnessTarget), {sourceName})) {
        if (oneAtATime())
            m_looks.start();
        return true;
    }
    settleMeasuring(slot);
    return false;
}

// The slot's encoder has ended: how it exited, and the last look at its log,
// whose known error joins what the looks found.
EncoderLogScan Batch::finishEncoder(Slot &slot, EncoderExit &exit)
{
    exit = slot.encoder.Finish();
    EncoderLogScan finalLog = slot.encoder.FinalLook();
    if (slot.state.EncoderError.isEmpty())
        slot.state.EncoderError = finalLog.knownError();
    return finalLog;
}

// The measuring run is gone: with its measurement the next one or the
// conversion starts; a run that failed, was stopped or measured nothing
// settles the row as a conversion that wrote nothing would.
void Batch::settleMeasuring(Slot &slot)
{
    const int row = slot.job.row;
    EncoderExit exit;
    const EncoderLogScan finalLog = finishEncoder(slot, exit);
    const RunState &found = slot.state;
    const QString log = slot.encoder.logPath();
    const LoudnessSummary measured = ReadLoudnessSummary(log);
    slot.job.measuring = false;
    if (!stopOrClosing() && found.EncoderError.isEmpty() && exit.succeeded() && measured.found) {
        slot.job.outputs[slot.job.measured].loudness = measured;
        ++slot.job.measured;
        m_estimate->setPass(row, slot.job.measured);
        if (oneAtATime())
            setFileDone(0);
        startConversion(slot);
        return;
    }
    OutcomeFacts facts;
    facts.stopped = stopOrClosing();
    facts.knownError = found.EncoderError;
    facts.exit = exit;
    facts.lastMessage = finalLog.lastMessage();
    const Outcome outcome = JudgeOutcome(facts);
    KillProcessByPath(EncoderPath(), log);
    JobOutcome ended = jobOutcomeOf(outcome);
    if (outcome.keepLog)
        ended.keptLog = KeepEncoderLog(log);
    m_estimate->setDropped(row);
    m_logs.rowSettled(log);
    if (oneAtATime())
        setFileDone(0);
    slot.job = Work();
    settled(row, ended);
}

void Batch::settleRow(Slot &slot)
{
    if (slot.job.measuring) {
        settleMeasuring(slot);
        return;
    }
    const int row = slot.job.row;
    EncoderExit exit;
    const EncoderLogScan finalLog = finishEncoder(slot, exit);
    const RunState &found = slot.state;

    const QString log = slot.encoder.logPath();
    // The encoder wrote temporary files, which are judged here: whatever
    // stands under an output's own name is replaced only by a completed
    // conversion of the whole row, and is left as it was by everything else.
    QList<OutcomeFacts> outputFacts;
    for (const Work::Output &output : std::as_const(slot.job.outputs)) {
        const Platform::FileStamp after = output.temporary->stamp();
        OutcomeFacts facts;
        facts.stopped = stopOrClosing();
        facts.knownError = found.EncoderError;
        facts.exit = exit;
        facts.lastMessage = finalLog.lastMessage();
        facts.size = after.exists ? after.size : -1;
        facts.written = exit.started && after.exists && after != output.before;
        outputFacts.append(facts);
    }
    Outcome outcome = JudgeOutcomes(outputFacts);
    const auto kept = m_sourceTimes.constFind(slot.job.source);
    if (outcome.kind == Outcome::Completed
        && !commitAll(slot.job, kept == m_sourceTimes.constEnd() ? std::nullopt : std::optional(*kept)))
        outcome = UnplacedOutcome(std::any_of(slot.job.outputs.cbegin(), slot.job.outputs.cend(),
                                              [](const Work::Output &output) { return FolderStandsAt(output.path); }));
    JobOutcome ended = jobOutcomeOf(outcome);
    const bool completed = outcome.kind == Outcome::Completed;
    if (completed)
        completedNotes(slot.job, log, ended);
    if (outcome.deleteOutput) {
        KillProcessByPath(EncoderPath(), log);
        for (const Work::Output &output : std::as_const(slot.job.outputs))
            output.temporary->discard();
    }
    if (outcome.keepLog)
        ended.keptLog = KeepEncoderLog(log);

    if (completed) {
        m_estimate->setCompleted(row);
        // With several files at once a lower row may complete later.
        if (m_firstConvertedRow < 0 || row < m_firstConvertedRow) {
            m_firstConvertedRow = row;
            m_summary.firstOutput = slot.job.outputs.first().path;
        }
    } else {
        m_estimate->setDropped(row);
    }
    m_logs.rowSettled(log);
    if (oneAtATime())
        setFileDone(0);
    slot.job = Work();
    settled(row, ended);
}

// The row's outputs put under their names. Where one cannot be, the rest
// are discarded and the row fails; those put already stay: each is whole,
// and taking one away again would lose the older file it replaced.
bool Batch::commitAll(Work &job, const std::optional<Platform::FileStamp> &times)
{
    for (int i = 0; i < job.outputs.size(); ++i) {
        if (job.outputs.at(i).temporary->commit(times))
            continue;
        for (int rest = i + 1; rest < job.outputs.size(); ++rest)
            job.outputs.at(rest).temporary->discard();
        return false;
    }
    return true;
}

void Batch::settled(int row, const JobOutcome &outcome)
{
    switch (Job::finalState(outcome.code)) {
    case Job::State::Completed:
        ++m_summary.converted;
        break;
    case Job::State::Failed:
        ++m_summary.failed;
        break;
    case Job::State::Skipped:
        ++m_summary.skipped;
        break;
    default:
        break;
    }
    m_jobs.settle(row, outcome);
    emit jobChanged(row);
    emit jobEnded(row);
}

// The file's progress is kept within its duration.
void Batch::setFileProgress(int seconds, int done)
{
    seconds = qMax(seconds, 0);
    done = qBound(0, done, seconds);
    if (seconds == m_progress.fileSeconds && done == m_progress.fileDone)
        return;
    m_progress.fileSeconds = seconds;
    m_progress.fileDone = done;
    emit progressChanged(m_progress);
}

void Batch::showProgress()
{
    m_progress.totalSeconds = m_estimate->totalSeconds();
    m_progress.doneSeconds = m_estimate->doneSeconds();
    if (m_progress.totalSeconds > 0)
        m_progress.fraction = qBound(0.0, m_progress.doneSeconds / m_progress.totalSeconds, 1.0);
    m_progress.line = m_estimate->line();
    emit progressChanged(m_progress);
}

void Batch::finishBatch()
{
    m_progress.line.clear();
    m_progress.fraction = -1;
    emit progressChanged(m_progress);
    m_logs.removeAll(int(m_slots.size()));
    m_slots.clear();
    m_childNames.clear();
}
