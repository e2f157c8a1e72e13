#include "conversion/batch/jobrun.h"

#include "common/localfiles.h"
#include "conversion/batch/outcome.h"
#include "conversion/encoder/encodercommand.h"
#include "system/filenames.h"
#include "system/files.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace {
// A job's outcome as the judge of its encoder's outputs gave it.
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

QString BatchTables::resolved(const QString &path) const
{
    return ResolvedPath(baseFolder, path);
}

JobRun::JobRun(BatchTables &tables, const Setup &setup, QObject *parent)
    : QObject(parent)
    , m_tables(tables)
    , m_setup(setup)
    , m_encoder(m_found, this, setup.logPath)
{
    // Queued: a job never moves inside its process's own signal.
    connect(&m_encoder, &EncoderProcess::ended, this, &JobRun::encoderEnded, Qt::QueuedConnection);
    m_encoder.setClock(&tables.clock);
    takeProbe(std::make_unique<ProbeProcess>());
    for (DurationProbe *length : {&m_sourceLength, &m_outputLength}) {
        length->setClock(&tables.clock);
        connect(length, &DurationProbe::answered, this, &JobRun::lengthsAnswered, Qt::QueuedConnection);
    }
}

JobRun::~JobRun() = default;

Job::State JobRun::state() const
{
    if (m_paused && running())
        return Job::State::Paused;
    switch (m_step) {
    case Step::Waiting:
        return Job::State::Waiting;
    case Step::Probing:
        return Job::State::Probing;
    case Step::Checking:
        return Job::State::Checking;
    case Step::Measuring:
        return Job::State::Measuring;
    case Step::Converting:
        return Job::State::Converting;
    case Step::Ended:
        break;
    }
    return Job::finalState(m_outcome.code);
}

QStringList JobRun::outputPaths() const
{
    QStringList paths;
    for (const Output &output : m_outputs)
        paths << output.path;
    return paths;
}

int JobRun::passes() const
{
    if (!MeasuresLoudness(m_setup.settings))
        return 1;
    return m_outputs.isEmpty() ? 2 : m_outputs.last().trackPosition + 2;
}

int JobRun::passOf(int index) const
{
    return index >= 0 && index < m_outputs.size() ? m_outputs.at(index).trackPosition : passes() - 1;
}

void JobRun::setProgressMaximum(int seconds)
{
    m_maximum = seconds;
    m_tables.estimate->setDuration(place(), seconds);
    if (seconds > 0)
        m_soundSeconds = seconds;
    m_fileSeconds = qMax(seconds, 0);
    m_fileDone = qMin(m_fileDone, m_fileSeconds);
    m_changed = true;
}

void JobRun::setProgressPosition(int seconds)
{
    seconds += m_progressOffset;
    m_tables.estimate->setDone(place(), seconds);
    m_changed = true;
    if (m_tables.oneAtATime()) {
        m_fileDone = qBound(0, seconds, m_fileSeconds);
        return;
    }
    if (m_maximum <= 0)
        return;
    // Each pass of the encoder through the file counts alike.
    const qint64 done = qint64(seconds) + qint64(pass()) * m_maximum;
    m_percent = int(qBound(qint64(0), done * 100 / (qint64(m_maximum) * passes()), qint64(100)));
}

void JobRun::start(ProbeAhead ahead)
{
    if (m_step != Step::Waiting)
        return;
    m_tables.estimate->setPasses(place(), passes());
    m_changed = true;
    const bool describe = NeedsDescription(m_setup.settings);
    if (ProbesSource(m_setup.settings, describe)) {
        // The output's name waits for the source's sound; the other jobs go on meanwhile.
        setStep(Step::Probing);
        const QStringList arguments =
            SourceProbeArguments(m_setup.settings, m_tables.childNames.nameFor(m_setup.source), describe);
        if (ahead.probe && ahead.arguments == arguments)
            takeProbe(std::move(ahead.probe));
        else
            m_probe->Start(arguments);
    } else {
        nameOutputs();
    }
    tell();
}

void JobRun::look()
{
    if (m_paused)
        return;
    switch (m_step) {
    case Step::Probing:
        m_probe->GiveUpAfter(m_tables.probeTimeoutMs);
        return;
    case Step::Checking:
        m_sourceLength.GiveUpAfter(m_tables.probeTimeoutMs);
        m_outputLength.GiveUpAfter(m_tables.probeTimeoutMs);
        return;
    case Step::Measuring:
    case Step::Converting:
        stepEncoder();
        tell();
        return;
    case Step::Waiting:
    case Step::Ended:
        return;
    }
}

void JobRun::stop()
{
    // A held process is ended as it is; the job settles as it would have.
    m_paused = false;
    switch (m_step) {
    case Step::Probing:
    case Step::Checking:
        stopProbes();
        break;
    case Step::Measuring:
    case Step::Converting:
        stepEncoder();
        break;
    case Step::Waiting:
    case Step::Ended:
        return;
    }
    tell();
}

void JobRun::endNow()
{
    m_paused = false;
    switch (m_step) {
    case Step::Probing:
    case Step::Checking:
        stopProbes();
        break;
    case Step::Measuring:
    case Step::Converting:
        passFlags();
        m_encoder.StopNow();
        if (m_step == Step::Measuring)
            settleMeasuring();
        else
            settle();
        break;
    case Step::Waiting:
    case Step::Ended:
        return;
    }
    tell();
}

// The job is under way: between its start and its end.
bool JobRun::running() const
{
    return m_step != Step::Waiting && m_step != Step::Ended;
}

void JobRun::pause()
{
    if (m_paused || !running())
        return;
    m_paused = true;
    m_probe->Pause();
    m_sourceLength.Pause();
    m_outputLength.Pause();
    m_encoder.Pause();
    m_changed = true;
    tell();
}

void JobRun::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_probe->Resume();
    m_sourceLength.Resume();
    m_outputLength.Resume();
    m_encoder.Resume();
    m_changed = true;
    tell();
    // What came while it was paused, from the event loop, as it would have come.
    QMetaObject::invokeMethod(this, &JobRun::catchUp, Qt::QueuedConnection);
}

// The moves that waited while the job was paused: each does nothing unless
// its turn has come.
void JobRun::catchUp()
{
    probeEnded();
    lengthsAnswered();
    encoderEnded();
}

// The probe the job waits for; one that has answered already is taken up
// as its answer would be, after the job's start.
void JobRun::takeProbe(std::unique_ptr<ProbeProcess> probe)
{
    m_probe = std::move(probe);
    m_probe->setClock(&m_tables.clock);
    connect(m_probe.get(), &ProbeProcess::answered, this, &JobRun::probeEnded, Qt::QueuedConnection);
    if (m_step == Step::Probing && m_probe->isAnswered())
        QMetaObject::invokeMethod(this, &JobRun::probeEnded, Qt::QueuedConnection);
}

void JobRun::probeEnded()
{
    if (probeAnswered())
        emit answered();
}

void JobRun::takeAnswer()
{
    if (!probeAnswered())
        return;
    const QString &source = m_setup.source;
    const EncoderSettings &settings = m_setup.settings;
    const bool describe = NeedsDescription(settings);
    if (m_probe->gaveUp()) {
        // The track, the tags and the chapters cannot be had without the
        // streams; "Original" goes on in a container that holds any sound.
        if (NeedsStreams(settings) || describe) {
            fail(JobOutcome::Code::ProbeGaveUp);
            tell();
            return;
        }
        m_tables.unprobed.insert(source);
    }
    const QByteArray answer = m_probe->succeeded() ? m_probe->output() : QByteArray();
    if (NeedsStreams(settings) || describe) {
        const SourceStreams streams = ParseStreamsProbe(answer);
        if (describe)
            m_tables.describedSources.insert(source, streams);
        if (NeedsStreams(settings)) {
            const StreamChoice choice = ChooseStreams(streams, settings);
            m_tables.chosenStreams.insert(source, choice);
            m_tables.probedSound.insert(source, SoundOf(choice));
        } else {
            // The first sound stream, as "Original" copies it when no track is chosen.
            m_tables.probedSound.insert(source,
                                        streams.tracks.isEmpty() ? SourceSound() : streams.tracks.first().sound);
        }
    } else {
        m_tables.probedSound.insert(source, m_probe->succeeded() ? ParseSoundProbe(answer) : SourceSound());
    }
    nameOutputs();
    tell();
}

// The outputs named, in the same-name rule of the whole batch; then the look
// at the outputs there already, or the encoder.
void JobRun::nameOutputs()
{
    if (m_tables.stopOrClosing()) {
        // Came while the source's sound was looked at.
        fail(JobOutcome::Code::Stopped);
        return;
    }
    const QString &source = m_setup.source;
    const EncoderSettings &settings = m_setup.settings;
    const QList<StreamChoice> choices = OutputChoicesOf(m_tables.chosenStreams.value(source), settings);
    const SourceStreams described = m_tables.describedSources.value(source);
    // A video of one chapter, or none, ends as without the choice.
    const QList<Chapter> chapters =
        settings.splitChapters && described.chapters.size() >= 2 ? described.chapters : QList<Chapter>();
    const QString nameTemplate = NameTemplateOf(settings, !chapters.isEmpty());
    // A template that names the tracks itself needs no number after the name;
    // two tracks it names alike are numbered apart by the same-name rule.
    const bool namesTracks =
        NameTemplateHas(nameTemplate, QStringLiteral("track")) || NameTemplateHas(nameTemplate, QStringLiteral("lang"));
    NameFields fields = NameFieldsOf(source);
    fields.title = described.title;
    fields.artist = described.artist;
    fields.album = described.album;
    fields.date = described.date;
    fields.number = m_setup.number;
    QList<Output> outputs;
    for (int position = 0; position < choices.size(); ++position) {
        const StreamChoice &choice = choices.at(position);
        NameFields trackFields = fields;
        QString language;
        if (choice.known && choice.track >= 0) {
            language = choice.streams.tracks.at(choice.track).language;
            trackFields.track = QString::number(choice.track + 1);
            trackFields.lang = language;
        }
        const QString trackSuffix = namesTracks ? QString() : TrackNameSuffix(position, language);
        for (qsizetype part = 0; part < qMax<qsizetype>(chapters.size(), 1); ++part) {
            Output output;
            output.sound = choice.known ? SoundOf(choice) : m_tables.probedSound.value(source);
            output.choice = choice;
            output.trackPosition = position;
            NameFields outputFields = trackFields;
            if (!chapters.isEmpty()) {
                output.chapter = chapters.at(part);
                outputFields.chapter = ChapterNumberText(int(part) + 1, int(chapters.size()));
                outputFields.chapterTitle = chapters.at(part).title;
            }
            QString numbered;
            output.path =
                decideOutput(output.sound, nameTemplate, outputFields, trackSuffix, &output.shortened, &numbered);
            if (outputs.isEmpty())
                m_nameSuffix = m_setup.nameSuffix + numbered;
            if (Platform::StampOfFile(output.path).sameFileAs(Platform::StampOfFile(source))) {
                // The encoder would overwrite its own source.
                fail(JobOutcome::Code::OutputIsSource);
                return;
            }
            // A skipped job keeps its names: a resumed batch then names every
            // output as the uninterrupted batch did, and a second source of the
            // same name finds its own earlier output instead of the first one's.
            m_tables.names.take(output.path);
            outputs.append(output);
        }
    }
    m_outputs = outputs;
    m_tables.estimate->setPasses(place(), passes());
    if (mayBeConverted()) {
        // Only a file as long as the video's sound is its finished
        // conversion: one cut off before, or another video's of the same
        // name, is converted again.
        setStep(Step::Checking);
        m_sourceLength.Start(m_tables.childNames.nameFor(source));
        m_outputLength.StartCountingPackets(m_tables.childNames.nameFor(m_outputs.first().path));
        return;
    }
    startConversion();
}

// A job whose output is looked at goes on once both durations are known.
// An output of a chapter is to be as long as its chapter, as far as the
// video's sound reaches.
void JobRun::lengthsAnswered()
{
    if (m_paused || m_step != Step::Checking || !m_sourceLength.isAnswered() || !m_outputLength.isAnswered())
        return;
    double expected = m_sourceLength.seconds();
    if (const std::optional<Chapter> &chapter = m_outputs.at(m_checked).chapter; chapter && expected >= 0)
        expected = qMin(chapter->end, expected) - chapter->start;
    if (!SameDuration(expected, m_outputLength.seconds())) {
        startConversion();
    } else if (++m_checked < m_outputs.size()) {
        // Skipped only when every output is this video's finished conversion.
        m_outputLength.StartCountingPackets(m_tables.childNames.nameFor(m_outputs.at(m_checked).path));
    } else {
        JobOutcome skipped;
        skipped.code = JobOutcome::Code::Skipped;
        for (const Output &output : std::as_const(m_outputs))
            skipped.outputs << output.path;
        end(skipped);
    }
    tell();
}

// The encoder for the job, whose outputs are named, writing into new
// temporary files beside the outputs.
void JobRun::startConversion()
{
    if (besideUnwritable(m_outputs.first().path)) {
        fail(JobOutcome::Code::FolderNotWritable);
        return;
    }
    // Nothing is written before the loudness of every output's track is known.
    if (MeasuresLoudness(m_setup.settings) && m_measured < m_outputs.size()) {
        startMeasuring();
        return;
    }
    QList<EncoderOutput> encoding;
    QList<LoudnessSummary> loudness;
    const QString sourceName = m_tables.childNames.nameFor(m_setup.source);
    QStringList echoedPaths{sourceName};
    QList<int> descriptors;
    for (Output &output : m_outputs) {
        if (FolderStandsAt(output.path)) {
            fail(JobOutcome::Code::OutputIsFolder);
            return;
        }
        output.temporary = std::make_shared<TemporaryOutput>(output.path);
        if (!output.temporary->isValid()) {
            fail(JobOutcome::Code::OutputNotWritable);
            return;
        }
        output.before = output.temporary->stamp();
        // Written through the descriptor: no entry put under the temporary
        // name meanwhile can lead the output elsewhere.
        const QString written = output.temporary->encoderPath();
        encoding.append({written, output.sound, output.choice, output.chapter});
        loudness.append(output.loudness);
        echoedPaths << written;
        descriptors << output.temporary->descriptor();
    }
    m_found.EncoderError.clear();
    m_found.DurationText.clear();
    RunLogs::clear(m_encoder.logPath());
    m_progressOffset = 0;

    QStringList args = BuildEncoderArgs(sourceName, encoding, m_setup.settings);
    if (MeasuresLoudness(m_setup.settings))
        args = WithMeasuredLoudness(args, loudness, m_setup.settings.loudnessTarget);
    setStep(Step::Converting);
    if (m_encoder.Start(args, echoedPaths, descriptors)) {
        // One at a time, the looks keep time with the file: the first comes
        // a second after its encoder started.
        if (m_tables.oneAtATime())
            m_tables.looks->start();
        return;
    }
    settle();
}

// The measuring run for the track of the next output, which writes the log
// as the conversion does; the conversion follows once every output's track
// is measured.
void JobRun::startMeasuring()
{
    setStep(Step::Measuring);
    m_found.EncoderError.clear();
    m_found.DurationText.clear();
    RunLogs::clear(m_encoder.logPath());
    m_tables.estimate->setPass(place(), pass());
    const Output &measured = m_outputs.at(m_measured);
    m_progressOffset = measured.chapter ? int(measured.chapter->start) : 0;
    const QString sourceName = m_tables.childNames.nameFor(m_setup.source);
    if (m_encoder.Start(
            LoudnessMeasuringArgs(sourceName, measured.choice, m_setup.settings.loudnessTarget, measured.chapter),
            {sourceName})) {
        if (m_tables.oneAtATime())
            m_tables.looks->start();
        return;
    }
    settleMeasuring();
}

void JobRun::encoderEnded()
{
    // A late word of an encoder whose run is settled already; a paused job
    // settles once it is resumed.
    if (m_paused || (m_step != Step::Measuring && m_step != Step::Converting) || m_encoder.isRunning())
        return;
    stepEncoder();
    tell();
}

// A look at the encoder; the job settles once the encoder is gone (one that
// was stopped just now says so with ended()).
void JobRun::stepEncoder()
{
    m_passEnd = -1;
    passFlags();
    if (!m_encoder.Step() || m_encoder.isRunning())
        return;
    // The file is over. Its last progress is shown before the job settles,
    // as every look's is; whoever is told may have ended the job or moved it
    // on to its next pass meanwhile.
    if (m_changed) {
        const Step step = m_step;
        const int measured = m_measured;
        tell();
        if (m_step != step || m_measured != measured)
            return;
    }
    if (m_step == Step::Measuring)
        settleMeasuring();
    else
        settle();
}

// The batch's flags, which the encoder obeys.
void JobRun::passFlags()
{
    m_found.StopRequested = m_tables.state.StopRequested;
    m_found.AppClosing = m_tables.state.AppClosing;
}

// The encoder has ended: how it exited, and the last look at its log, whose
// known error joins what the looks found.
EncoderLogScan JobRun::finishEncoder(EncoderExit &exit)
{
    exit = m_encoder.Finish();
    EncoderLogScan finalLog = m_encoder.FinalLook();
    if (m_found.EncoderError.isEmpty())
        m_found.EncoderError = finalLog.knownError();
    return finalLog;
}

// The measuring run is gone: with its measurement the next one or the
// conversion starts; a run that failed, was stopped or measured nothing
// ends the job as a conversion that wrote nothing would.
void JobRun::settleMeasuring()
{
    EncoderExit exit;
    const EncoderLogScan finalLog = finishEncoder(exit);
    const QString log = m_encoder.logPath();
    const LoudnessSummary measured = ReadLoudnessSummary(log);
    const bool stopped = m_tables.stopOrClosing();
    if (!stopped && m_found.EncoderError.isEmpty() && exit.succeeded() && measured.found) {
        m_outputs[m_measured].loudness = measured;
        const int ended = passOf(m_measured);
        ++m_measured;
        m_tables.estimate->setPass(place(), passOf(m_measured));
        // The next chapter of the same track goes on in the same pass.
        if (passOf(m_measured) != ended) {
            m_passEnd = m_fileDone;
            m_fileDone = 0;
        }
        m_changed = true;
        startConversion();
        return;
    }
    OutcomeFacts facts;
    facts.stopped = stopped;
    facts.knownError = m_found.EncoderError;
    facts.exit = exit;
    facts.lastMessage = finalLog.lastMessage();
    const Outcome outcome = JudgeOutcome(facts);
    KillProcessByPath(EncoderPath(), log);
    JobOutcome ended = jobOutcomeOf(outcome);
    if (outcome.keepLog)
        ended.keptLog = KeepEncoderLog(log);
    m_tables.logs.rowSettled(log);
    end(ended);
}

void JobRun::settle()
{
    EncoderExit exit;
    const EncoderLogScan finalLog = finishEncoder(exit);
    const QString log = m_encoder.logPath();
    // The encoder wrote temporary files, which are judged here: whatever
    // stands under an output's own name is replaced only by a completed
    // conversion of the whole job, and is left as it was by everything else.
    QList<OutcomeFacts> outputFacts;
    for (const Output &output : std::as_const(m_outputs)) {
        const Platform::FileStamp after = output.temporary->stamp();
        OutcomeFacts facts;
        facts.stopped = m_tables.stopOrClosing();
        facts.knownError = m_found.EncoderError;
        facts.exit = exit;
        facts.lastMessage = finalLog.lastMessage();
        facts.size = after.exists ? after.size : -1;
        facts.written = exit.started && after.exists && after != output.before;
        outputFacts.append(facts);
    }
    const bool chaptered = !m_outputs.isEmpty() && m_outputs.first().chapter.has_value();
    Outcome outcome = chaptered ? JudgeChapterOutcomes(outputFacts) : JudgeOutcomes(outputFacts);
    if (outcome.kind == Outcome::Completed && !commitAll())
        outcome = UnplacedOutcome(std::any_of(m_outputs.cbegin(), m_outputs.cend(),
                                              [](const Output &output) { return FolderStandsAt(output.path); }));
    JobOutcome ended = jobOutcomeOf(outcome);
    if (outcome.kind == Outcome::Completed)
        completedNotes(log, ended);
    if (outcome.deleteOutput) {
        KillProcessByPath(EncoderPath(), log);
        for (const Output &output : std::as_const(m_outputs))
            output.temporary->discard();
    }
    if (outcome.keepLog)
        ended.keptLog = KeepEncoderLog(log);
    m_tables.logs.rowSettled(log);
    end(ended);
}

// The outputs put under their names. Where one cannot be, the rest are
// discarded and the job fails; those put already stay: each is whole, and
// taking one away again would lose the older file it replaced.
bool JobRun::commitAll()
{
    for (int i = 0; i < m_outputs.size(); ++i) {
        if (m_outputs.at(i).temporary->commit(m_setup.sourceTimes))
            continue;
        for (int rest = i + 1; rest < m_outputs.size(); ++rest)
            m_outputs.at(rest).temporary->discard();
        return false;
    }
    return true;
}

// A job whose source or output is still being asked about ends before its
// encoder.
void JobRun::stopProbes()
{
    m_probe->Stop();
    m_sourceLength.Stop();
    m_outputLength.Stop();
    fail(JobOutcome::Code::Stopped);
}

void JobRun::fail(JobOutcome::Code code)
{
    JobOutcome outcome;
    outcome.code = code;
    if (code == JobOutcome::Code::ProbeGaveUp)
        outcome.probeSeconds = int(m_tables.probeTimeoutMs / 1000);
    end(outcome);
}

// The job is over: its temporary outputs are let go (a committed one stays),
// and the file's progress is over too.
void JobRun::end(const JobOutcome &outcome)
{
    m_outcome = outcome;
    m_outcome.nameSuffix = m_nameSuffix;
    m_outputs.clear();
    setStep(Step::Ended);
}

void JobRun::setStep(Step step)
{
    m_step = step;
    m_changed = true;
}

// The batch is told last, once the job's state is whole: it may call the job
// again from its handler.
void JobRun::tell()
{
    if (m_step == Step::Ended) {
        emit ended();
        return;
    }
    if (!m_changed)
        return;
    m_changed = false;
    emit changed();
}

// The output path for the source: in the job's kept folder, if any, and in
// the folders its file-name template makes; sound names the sound of its
// track for "Original", fields what the template's fields stand for,
// nameSuffix comes after the name (TrackNameSuffix); numbered, when given,
// the number the same-name rule gave it.
QString JobRun::decideOutput(const SourceSound &sound, const QString &nameTemplate, const NameFields &fields,
                             const QString &nameSuffix, bool *shortened, QString *numbered)
{
    const QString &subfolder = m_setup.subfolder;
    QString folder = OutputFolderFor(m_setup.source, m_setup.besideSource, m_setup.outputFolder, subfolder);
    // A kept folder, and those of the template, are made before their letter
    // case is asked about; where they cannot be, the job fails as its
    // temporary output cannot be made.
    if (!subfolder.isEmpty())
        Platform::MakeFolders(m_tables.resolved(folder));
    std::optional<QString> stem;
    bool folderCut = false;
    if (!IsPlainNameTemplate(nameTemplate)) {
        const ExpandedName expanded =
            ExpandNameTemplate(nameTemplate, fields, Platform::NameLimitOf(m_tables.resolved(folder)));
        for (const QString &made : expanded.folders)
            folder += made + QLatin1Char('/');
        if (!expanded.folders.isEmpty())
            Platform::MakeFolders(m_tables.resolved(folder));
        stem = expanded.name;
        folderCut = expanded.shortened;
    }
    const QString extension = OutputExtensionFor(m_setup.settings, sound.codec);
    // Names are one when the folder takes them for one: on a memory stick
    // that ignores letter case, Talk.mp3 and talk.mp3 are the same file.
    const bool caseApart = m_tables.folders.tellsCaseApart(m_tables.resolved(folder));
    const QString path =
        m_tables.names.choose(m_setup.source, folder, extension, caseApart, m_setup.nameSuffix + nameSuffix,
                              Platform::NameLimitOf(m_tables.resolved(folder)), shortened, numbered, stem);
    if (shortened)
        *shortened = *shortened || folderCut;
    return path;
}

// With "Skip videos already converted", a file under each output's name
// that may be the job's finished conversion, which ffprobe is then asked
// about, output by output. The files of chapters are as large as they were
// judged: together.
bool JobRun::mayBeConverted() const
{
    if (!m_tables.options.skipConverted || m_outputs.isEmpty())
        return false;
    if (!m_outputs.first().chapter)
        return std::all_of(m_outputs.cbegin(), m_outputs.cend(),
                           [](const Output &output) { return FileSize(output.path) >= kSmallestUsableOutput; });
    qint64 together = 0;
    for (const Output &output : m_outputs) {
        const qint64 size = FileSize(output.path);
        if (size <= 0)
            return false;
        together += size;
    }
    return together >= kSmallestUsableOutput;
}

// Beside the videos, the video's folder is to receive the outputs.
bool JobRun::besideUnwritable(const QString &outputPath) const
{
    return m_setup.besideSource && !Platform::FolderIsWritable(QFileInfo(outputPath).absolutePath());
}

// The notes of a completed job: where no track had the language asked for,
// the default one was converted instead; a name was cut short to fit its
// folder; ffprobe was given up on, and the sound went into a container that
// holds any; the encoder did not take the bitrate or the sampling rate
// chosen; the loudness filter could not apply one gain and evened the
// loudness out as it went; the chapters of "Original" were cut at the
// packets nearest their marks.
void JobRun::completedNotes(const QString &log, JobOutcome &outcome) const
{
    const EncoderSettings &settings = m_setup.settings;
    if (m_tables.chosenStreams.value(m_setup.source).fellBack)
        outcome.trackFallbackLanguage = settings.trackLanguage.trimmed();
    outcome.nameShortened =
        std::any_of(m_outputs.cbegin(), m_outputs.cend(), [](const Output &output) { return output.shortened; });
    if (m_tables.unprobed.contains(m_setup.source))
        outcome.probeSeconds = int(m_tables.probeTimeoutMs / 1000);
    if (BitrateIsFitted(settings)) {
        outcome.fittedBitrate = EncoderBitrateOf(settings);
        outcome.fittedCodec = CodecLabelOf(settings.codecIndex);
    }
    if (RateIsFitted(settings)) {
        outcome.fittedRate = EncoderRateOf(settings);
        outcome.fittedCodec = CodecLabelOf(settings.codecIndex);
    }
    if (m_measured > 0) {
        const QList<LoudnessSummary> summaries = ReadLoudnessSummaries(log);
        outcome.loudnessDynamic = std::any_of(summaries.cbegin(), summaries.cend(), [](const LoudnessSummary &summary) {
            return summary.normalizationType == QLatin1String("dynamic");
        });
    }
    // Whole packets copied start and end where they did in the video.
    outcome.cutAtPackets = KeepsOriginalSound(settings)
        && std::any_of(m_outputs.cbegin(), m_outputs.cend(),
                       [](const Output &output) { return output.chapter.has_value(); });
    for (const Output &output : m_outputs)
        outcome.outputs << output.path;
}
