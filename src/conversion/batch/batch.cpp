#include "conversion/batch/batch.h"

#include "common/localfiles.h"
#include "conversion/encoder/audioprobe.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/loudness.h"
#include "conversion/output/nametemplate.h"
#include "language/language.h"
#include "system/filenames.h"
#include "system/files.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>

Batch::Batch(Jobs &jobs, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
{
    m_tables.looks = &m_looks;
    m_looks.setInterval(1000);
    connect(&m_looks, &QTimer::timeout, this, &Batch::look);
}

// The jobs go before the tables they share: their processes end with them.
Batch::~Batch()
{
    qDeleteAll(findChildren<JobRun *>(QString(), Qt::FindDirectChildrenOnly));
}

bool Batch::start(const BatchOptions &options)
{
    return begin(options, std::nullopt);
}

bool Batch::start(const BatchOptions &options, const QList<int> &rows)
{
    return begin(options, rows);
}

bool Batch::begin(const BatchOptions &options, const std::optional<QList<int>> &chosen)
{
    if (m_running)
        return false;
    QList<int> rows;
    if (chosen) {
        for (const int row : *chosen) {
            if (row >= 0 && row < m_jobs.count())
                rows << row;
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    } else {
        for (int row = 0; row < m_jobs.count(); ++row)
            rows << row;
    }
    if (rows.isEmpty() && (chosen || !m_keepsRunning)) {
        emit warning(LanguageText(QStringLiteral("sError1"), QStringLiteral("There are no files to convert!")));
        return false;
    }
    // A relative folder means the same folder to the check and to the
    // encoder, which runs in its own folder.
    m_tables.baseFolder = Platform::WorkingFolder();
    m_options = options;
    m_tables.options = options;
    const QString folderText = options.outputFolder;
    if (!options.besideSource && usesOutputFolder(rows)
        && (folderText.isEmpty() || !Platform::StampOfFile(resolved(folderText)).isFolder)) {
        emit warning(LanguageText(QStringLiteral("sError2"), QStringLiteral("The destination folder does not exist!")));
        return false;
    }

    m_running = true;
    m_paused = false;
    m_tables.clock.release();
    m_tables.simultaneous = qMax(options.simultaneous, 1);
    m_tables.state.StopRequested = false;
    m_tables.state.AppClosing = false;
    m_tables.names.startBatch(m_tables.baseFolder);
    m_tables.logs.startBatch(m_tables.simultaneous, options.writesProgramsLog);
    m_tables.folders.clear();
    m_tables.probedSound.clear();
    m_tables.chosenStreams.clear();
    m_tables.describedSources.clear();
    m_tables.unprobed.clear();
    m_summary = BatchSummary();
    m_firstConvertedRow = -1;

    m_order.clear();
    m_takenIn = 0;
    if (chosen)
        takeInChosen(rows);
    else
        takeInJobs(0);
    // A batch that keeps running may have more jobs later than at the start.
    m_logCount = m_keepsRunning ? m_tables.simultaneous : qMin(m_tables.simultaneous, int(m_order.size()));
    m_freeLogs.clear();
    for (int log = 0; log < m_logCount; ++log)
        m_freeLogs << log;
    m_progress = BatchProgress();
    keepAwake();
    m_next = 0;
    m_looks.start();
    emit started();
    // A listener may have stopped or closed the batch already.
    if (m_running) {
        emit progressChanged(m_progress);
        advance();
    }
    return true;
}

void Batch::setKeepsRunning(bool keepsRunning)
{
    m_keepsRunning = keepsRunning;
    if (m_running && !keepsRunning)
        QMetaObject::invokeMethod(this, &Batch::advance, Qt::QueuedConnection);
}

// A job placed by an earlier batch goes where that batch put it.
bool Batch::usesOutputFolder(const QList<int> &rows) const
{
    return rows.isEmpty() || std::any_of(rows.cbegin(), rows.cend(), [this](int row) { return !m_jobs.at(row).place; });
}

void Batch::jobsAdded()
{
    if (!m_running || m_jobs.count() <= m_takenIn)
        return;
    takeInJobs(m_takenIn);
    // Not from within the caller's own append.
    QMetaObject::invokeMethod(this, &Batch::advance, Qt::QueuedConnection);
}

// The jobs of the store from first on join the batch.
void Batch::takeInJobs(int first)
{
    QList<int> rows;
    for (int row = first; row < m_jobs.count(); ++row)
        rows << row;
    takeIn(rows);
    m_takenIn = m_jobs.count();
}

// The batch runs these jobs, in row order, and no other. The others' videos
// and outputs are theirs: a job converted again is named as it was, after
// the names of those that are done.
void Batch::takeInChosen(const QList<int> &rows)
{
    const QSet<int> chosen(rows.cbegin(), rows.cend());
    for (int row = 0; row < m_jobs.count(); ++row) {
        if (chosen.contains(row))
            continue;
        const Job &job = m_jobs.at(row);
        m_tables.names.addSource(resolved(job.path));
        if (job.state == Job::State::Completed || job.state == Job::State::Skipped) {
            for (const QString &output : job.outcome.outputs)
                m_tables.names.take(resolved(output));
        }
    }
    for (const int row : rows)
        m_jobs.makeReady(row);
    takeIn(rows);
    m_takenIn = m_jobs.count();
}

// The jobs join the batch at its end; the estimate counts them by their
// places from here.
void Batch::takeIn(const QList<int> &rows)
{
    const int first = int(m_order.size());
    if (!m_tables.estimate || first == 0) {
        // The estimate's time stands still while the batch is paused.
        const RunClock *clock = &m_tables.clock;
        m_tables.estimate = std::make_unique<BatchEstimate>(int(rows.size()), [clock] { return clock->now(); });
    } else {
        m_tables.estimate->addFiles(int(rows.size()));
    }
    // Each job reads the settings again when it starts; until then it is
    // counted with today's.
    const int passes = MeasuresLoudness(m_options.encoder) ? 2 : 1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        const int place = first + int(i);
        const QString source = resolved(m_jobs.at(row).path);
        m_tables.names.addSource(source);
        m_tables.estimate->setSize(place, qMax<qint64>(FileSize(source), 0));
        m_tables.estimate->setPasses(place, passes);
        m_jobs.setUnreached(row, true);
        m_order << row;
    }
}

// A batch that keeps running and has no job left lets its ended jobs go: the
// store, the names taken, what was found out about their videos and the
// estimate start again with the next job. A video that arrives again later
// may have been written anew.
void Batch::dropEnded()
{
    if (m_order.isEmpty() || m_jobs.count() != m_takenIn)
        return;
    m_lookAheads.clear(); // they name rows by number
    m_jobs.clear();
    m_order.clear();
    m_takenIn = 0;
    m_next = 0;
    m_firstConvertedRow = -1;
    m_tables.names.startBatch(m_tables.baseFolder);
    m_tables.folders.clear();
    m_tables.probedSound.clear();
    m_tables.chosenStreams.clear();
    m_tables.describedSources.clear();
    m_tables.unprobed.clear();
    m_tables.childNames.clear();
    takeInJobs(0);
    m_progress = BatchProgress();
}

void Batch::stop()
{
    m_tables.state.StopRequested = true;
    if (!m_running)
        return;
    const bool wasPaused = leavePause();
    m_lookAheads.clear();
    // Each job still asking ffprobe ends here; an encoder is told to go, held
    // or not, and its job ends once it is gone.
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run)
            run->stop();
    }
    if (wasPaused && m_running) {
        m_looks.start();
        emit pausedChanged(false);
    }
    advance();
}

void Batch::close()
{
    m_tables.state.AppClosing = true;
    if (!m_running)
        return;
    const bool wasPaused = leavePause();
    m_lookAheads.clear();
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run)
            run->endNow();
    }
    if (wasPaused && m_running)
        emit pausedChanged(false);
    // A listener may have ended the batch meanwhile.
    if (m_running)
        finish();
}

bool Batch::pause()
{
    if (!m_running || m_paused || stopOrClosing())
        return false;
    m_paused = true;
    m_tables.clock.hold();
    m_looks.stop();
    for (LookAhead &look : m_lookAheads)
        look.ahead.probe->Pause();
    // Each job shows Paused as it is held; a listener may end the batch or
    // resume it meanwhile.
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run && m_paused)
            run->pause();
    }
    if (!m_paused)
        return true;
    // Nothing is converted meanwhile: the machine may sleep.
    m_awake.reset();
    takeBatchProgress();
    emit progressChanged(m_progress);
    if (m_paused)
        emit pausedChanged(true);
    return true;
}

bool Batch::resume()
{
    if (!m_running || !m_paused)
        return false;
    leavePause();
    keepAwake();
    for (LookAhead &look : m_lookAheads)
        look.ahead.probe->Resume();
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run && m_running && !m_paused)
            run->resume();
    }
    if (!m_running || m_paused)
        return true;
    m_looks.start();
    emit pausedChanged(false);
    // The jobs whose turn came meanwhile start from the event loop.
    QMetaObject::invokeMethod(this, &Batch::advance, Qt::QueuedConnection);
    return true;
}

// The batch is no longer paused: its time goes on. Whether it was.
bool Batch::leavePause()
{
    const bool wasPaused = m_paused;
    m_paused = false;
    m_tables.clock.release();
    return wasPaused;
}

// The machine stays awake while the files are converted, however their loop
// ends, and no longer: what follows the batch may power it off.
void Batch::keepAwake()
{
    if (m_tables.options.keepMachineAwake && !m_awake)
        m_awake = std::make_unique<IdleSleepBlocker>(
            LanguageText(QStringLiteral("sAwake1"), QStringLiteral("Converting video files to audio")));
}

// The jobs under way now: a listener called while they are gone through may
// end some of them.
QList<QPointer<JobRun>> Batch::runsNow() const
{
    QList<QPointer<JobRun>> runs;
    for (JobRun *run : m_runs)
        runs << run;
    return runs;
}

// Jobs start in their order as long as fewer than the number at once run; a
// job settled without an encoder leaves its place to the next one. A source
// that a running job is still writing waits for it. The batch is over when no
// job runs.
void Batch::advance()
{
    if (!m_running)
        return;
    while (m_running && !m_paused && m_runs.size() < m_tables.simultaneous && m_next < m_order.size()
           && !stopOrClosing() && !beingWritten(m_order.at(m_next)))
        startRow(m_next++);
    if (!m_running)
        return;
    lookAhead();
    if (m_runs.isEmpty() && m_next >= m_order.size() && m_keepsRunning && !stopOrClosing())
        dropEnded();
    takeBatchProgress();
    emit progressChanged(m_progress);
    // Paused, the jobs left wait for the resume.
    if (m_running && m_runs.isEmpty() && (!m_keepsRunning || stopOrClosing())
        && (!m_paused || m_next >= m_order.size()))
        finish();
}

// While jobs run, ffprobe is asked already about the sources of the rows
// next in line that need it, as many as run at once: each of them then finds
// its answer when it starts, instead of waiting for ffprobe to start up. Asked
// with the settings of this moment, which that job takes only if they are
// still the same then.
void Batch::lookAhead()
{
    const EncoderSettings &settings = m_options.encoder;
    const bool describe = NeedsDescription(settings);
    if (m_paused || stopOrClosing() || !ProbesSource(settings, describe))
        return;
    const int last = qMin(m_next + m_tables.simultaneous, int(m_order.size()));
    for (int place = m_next; place < last; ++place) {
        const int row = m_order.at(place);
        if (lookingAhead(row) || beingWritten(row))
            continue;
        const QString source = resolved(m_jobs.at(row).path);
        LookAhead look;
        look.row = row;
        look.source = Platform::StampOfFile(source);
        if (!look.source.isFile)
            continue;
        look.ahead.arguments = SourceProbeArguments(settings, m_tables.childNames.nameFor(source), describe);
        look.ahead.probe = std::make_unique<ProbeProcess>();
        look.ahead.probe->setClock(&m_tables.clock);
        look.ahead.probe->Start(look.ahead.arguments);
        m_lookAheads.push_back(std::move(look));
    }
}

bool Batch::lookingAhead(int row) const
{
    return std::any_of(m_lookAheads.cbegin(), m_lookAheads.cend(),
                       [row](const LookAhead &look) { return look.row == row; });
}

// The row's look-ahead leaves the table; its answer counts only while the
// source is as it was when ffprobe was asked. Taken, asked is the source as
// it was then, before ffprobe read it.
ProbeAhead Batch::takeLookAhead(int row, const Platform::FileStamp &source, Platform::FileStamp &asked)
{
    const auto found = std::find_if(m_lookAheads.begin(), m_lookAheads.end(),
                                    [row](const LookAhead &look) { return look.row == row; });
    if (found == m_lookAheads.end())
        return {};
    LookAhead look = std::move(*found);
    m_lookAheads.erase(found);
    if (look.source != source)
        return {};
    asked = look.source;
    return std::move(look.ahead);
}

// The one-second look at every running encoder's log; ffprobe, asked before
// an encoder starts, is given up on when it takes too long, also when asked
// ahead.
void Batch::look()
{
    if (!m_running || m_paused)
        return;
    for (LookAhead &look : m_lookAheads)
        look.ahead.probe->GiveUpAfter(m_tables.probeTimeoutMs);
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run)
            run->look();
    }
    advance();
}

// Outputs are named in row order: a job whose probe has answered waits for
// the jobs above it that are still being probed.
void Batch::nameInOrder()
{
    while (m_running && !m_paused) {
        JobRun *first = nullptr;
        for (JobRun *run : std::as_const(m_runs)) {
            if (run->step() == JobRun::Step::Probing && (!first || run->row() < first->row()))
                first = run;
        }
        if (!first || !first->probeAnswered())
            return;
        first->takeAnswer();
    }
}

void Batch::startRow(int place)
{
    const int row = m_order.at(place);
    // One at a time, the file's progress: none until its duration is known.
    if (oneAtATime())
        setFileProgress(0, 0);
    m_tables.estimate->setStarted(place);
    m_jobs.setUnreached(row, false);
    m_jobs.dropKeptLog(row);
    const Job &job = m_jobs.at(row);
    const QString source = resolved(job.path);
    const Platform::FileStamp sourceFile = Platform::StampOfFile(source);
    // Its access time as the user left it: ffprobe asked ahead has read it since.
    Platform::FileStamp unread = sourceFile;
    ProbeAhead ahead = takeLookAhead(row, sourceFile, unread);
    // A folder is a row only where it could not be searched.
    if (sourceFile.isFolder) {
        failRow(row, place, JobOutcome::Code::FolderNotReadable);
        return;
    }
    if (!sourceFile.isFile) {
        failRow(row, place, JobOutcome::Code::SourceMissing);
        return;
    }
    JobRun::Setup setup;
    setup.row = row;
    setup.place = place;
    setup.source = source;
    setup.nameSuffix = job.nameSuffix;
    setup.number = job.number.isEmpty() ? RowNumberText(row + 1, m_jobs.count()) : job.number;
    // Read once: the extension and the arguments must belong to one codec.
    setup.settings = m_options.encoder;
    if (job.place) {
        setup.besideSource = job.place->besideSource;
        setup.outputFolder = job.place->outputFolder;
        setup.subfolder = setup.besideSource ? QString() : job.subfolder;
    } else {
        setup.besideSource = m_tables.options.besideSource;
        setup.outputFolder = m_options.outputFolder;
        setup.subfolder = setup.besideSource || !m_tables.options.keepFolders ? QString() : job.subfolder;
    }
    std::sort(m_freeLogs.begin(), m_freeLogs.end());
    setup.logSlot = m_freeLogs.takeFirst();
    setup.logPath = m_tables.logs.pathFor(setup.logSlot);
    if (m_tables.options.keepDates)
        setup.sourceTimes = unread;
    auto *run = new JobRun(m_tables, setup, this);
    connect(run, &JobRun::changed, this, [this, run] { runChanged(*run); });
    connect(run, &JobRun::answered, this, &Batch::nameInOrder);
    connect(run, &JobRun::ended, this, [this, run] { runEnded(*run); });
    m_runs.append(run);
    run->start(std::move(ahead));
}

bool Batch::beingWritten(int row) const
{
    const QString source = resolved(m_jobs.at(row).path);
    for (const JobRun *run : m_runs) {
        if (run->outputPaths().contains(source))
            return true;
    }
    return false;
}

// The job's state and progress as the batch shows them, changed before any
// listener is told; a listener may end the batch meanwhile.
void Batch::runChanged(JobRun &run)
{
    const int row = run.row();
    m_jobs.setSoundSeconds(row, run.soundSeconds());
    const Job &job = m_jobs.at(row);
    const bool jobMoved = job.state != run.state() || job.percent != run.percent();
    m_jobs.setState(row, run.state(), run.percent());
    // A measuring pass that ended is shown whole before the next starts.
    if (oneAtATime() && run.passEnd() >= 0)
        setFileProgress(run.fileSeconds(), run.passEnd());
    if (!m_running)
        return;
    if (oneAtATime())
        takeFileProgress(run.fileSeconds(), run.fileDone());
    takeBatchProgress();
    if (jobMoved)
        emit jobChanged(row);
    if (m_running)
        emit progressChanged(m_progress);
}

// The job has ended: it leaves the batch, which is whole again before the
// listeners are told; the next job starts once they have been.
void Batch::runEnded(JobRun &run)
{
    const int row = run.row();
    const int place = run.place();
    const JobOutcome outcome = run.outcome();
    const int seconds = run.fileSeconds();
    const int done = run.fileDone();
    m_runs.removeOne(&run);
    m_freeLogs << run.logSlot();
    run.disconnect(this);
    run.deleteLater();
    m_jobs.setSoundSeconds(row, run.soundSeconds());
    if (outcome.code == JobOutcome::Code::Completed) {
        m_tables.estimate->setCompleted(place);
        // With several files at once a lower row may complete later.
        if (m_firstConvertedRow < 0 || row < m_firstConvertedRow) {
            m_firstConvertedRow = row;
            m_summary.firstOutput = outcome.outputs.value(0);
        }
    } else {
        m_tables.estimate->setDropped(place);
    }
    record(row, outcome);
    // Not from here: a job that ends as it starts would start the next one
    // inside its own start, down the whole list. Asked before the listeners
    // are told: one of them may wait for the next job in an event loop.
    QMetaObject::invokeMethod(this, &Batch::advance, Qt::QueuedConnection);
    if (oneAtATime()) {
        setFileProgress(seconds, done);
        if (m_running)
            setFileProgress(seconds, 0);
    }
    tellEnded(row);
}

// The row leaves the batch before a job started for it, with a failure that
// needs no more than its code.
void Batch::failRow(int row, int place, JobOutcome::Code code)
{
    JobOutcome outcome;
    outcome.code = code;
    m_tables.estimate->setDropped(place);
    record(row, outcome);
    tellEnded(row);
}

// The row's final state and outcome, and the counts of the batch.
void Batch::record(int row, const JobOutcome &outcome)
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
}

void Batch::tellEnded(int row)
{
    emit jobChanged(row);
    emit jobEnded(row);
}

void Batch::finish()
{
    m_running = false;
    leavePause();
    m_lookAheads.clear();
    m_looks.stop();
    // The machine may sleep again before whatever follows the batch.
    m_awake.reset();
    m_tables.logs.removeAll(m_logCount);
    m_tables.childNames.clear();
    m_summary.closing = m_tables.state.AppClosing;
    m_progress.line.clear();
    m_progress.fraction = -1;
    emit progressChanged(m_progress);
    emit finished(m_summary);
}

// The file's progress is kept within its duration; true when it changed.
bool Batch::takeFileProgress(int seconds, int done)
{
    seconds = qMax(seconds, 0);
    done = qBound(0, done, seconds);
    if (seconds == m_progress.fileSeconds && done == m_progress.fileDone)
        return false;
    m_progress.fileSeconds = seconds;
    m_progress.fileDone = done;
    return true;
}

// Told when it changed.
void Batch::setFileProgress(int seconds, int done)
{
    if (takeFileProgress(seconds, done))
        emit progressChanged(m_progress);
}

void Batch::takeBatchProgress()
{
    m_progress.totalSeconds = m_tables.estimate->totalSeconds();
    m_progress.doneSeconds = m_tables.estimate->doneSeconds();
    if (m_progress.totalSeconds > 0)
        m_progress.fraction = qBound(0.0, m_progress.doneSeconds / m_progress.totalSeconds, 1.0);
    // Paused, the time left is neither shown nor counted down.
    m_progress.line = m_paused ? m_tables.estimate->pausedLine() : m_tables.estimate->line();
}
