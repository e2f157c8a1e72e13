#include "conversion/batch/batch.h"

#include "common/localfiles.h"
#include "conversion/encoder/audioprobe.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/loudness.h"
#include "conversion/output/nametemplate.h"
#include "language/language.h"
#include "system/filenames.h"
#include "system/files.h"

#include <QElapsedTimer>
#include <QMetaObject>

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
    if (m_running)
        return false;
    if (m_jobs.count() <= 0 && !m_keepsRunning) {
        emit warning(LanguageText(QStringLiteral("sError1"), QStringLiteral("There are no files to convert!")));
        return false;
    }
    // A relative folder means the same folder to the check and to the
    // encoder, which runs in its own folder.
    m_tables.baseFolder = Platform::WorkingFolder();
    m_options = options;
    m_tables.options = options;
    const QString folderText = options.outputFolder;
    if (!options.besideSource && (folderText.isEmpty() || !Platform::StampOfFile(resolved(folderText)).isFolder)) {
        emit warning(LanguageText(QStringLiteral("sError2"), QStringLiteral("The destination folder does not exist!")));
        return false;
    }

    m_running = true;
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

    m_rows = 0;
    takeInJobs(0);
    // A batch that keeps running may have more jobs later than at the start.
    m_logCount = m_keepsRunning ? m_tables.simultaneous : qMin(m_tables.simultaneous, m_rows);
    m_freeLogs.clear();
    for (int log = 0; log < m_logCount; ++log)
        m_freeLogs << log;
    m_progress = BatchProgress();
    // The machine stays awake for the files, however their loop ends, and
    // no longer: what follows the batch may power it off.
    if (options.keepMachineAwake)
        m_awake = std::make_unique<IdleSleepBlocker>(
            LanguageText(QStringLiteral("sAwake1"), QStringLiteral("Converting video files to audio")));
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

void Batch::jobsAdded()
{
    if (!m_running || m_jobs.count() <= m_rows)
        return;
    takeInJobs(m_rows);
    // Not from within the caller's own append.
    QMetaObject::invokeMethod(this, &Batch::advance, Qt::QueuedConnection);
}

// The jobs of the store from first on join the batch; the estimate counts
// them from here.
void Batch::takeInJobs(int first)
{
    const int rows = m_jobs.count();
    if (!m_tables.estimate || first == 0) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_tables.estimate = std::make_unique<BatchEstimate>(rows, [clock] { return clock->elapsed(); });
    } else {
        m_tables.estimate->addFiles(rows - first);
    }
    // Each job reads the settings again when it starts; until then it is
    // counted with today's.
    const int passes = MeasuresLoudness(m_options.encoder) ? 2 : 1;
    for (int row = first; row < rows; ++row) {
        const QString source = resolved(m_jobs.at(row).path);
        m_tables.names.addSource(source);
        m_tables.estimate->setSize(row, qMax<qint64>(FileSize(source), 0));
        m_tables.estimate->setPasses(row, passes);
    }
    m_rows = rows;
}

// A batch that keeps running and has no job left lets its ended jobs go: the
// store, the names taken, what was found out about their videos and the
// estimate start again with the next job. A video that arrives again later
// may have been written anew.
void Batch::dropEnded()
{
    if (m_rows == 0 || m_jobs.count() != m_rows)
        return;
    m_lookAheads.clear(); // they name rows by number
    m_jobs.clear();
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
    m_lookAheads.clear();
    // Each job still asking ffprobe ends here; an encoder is told to go, and
    // its job ends once it is gone.
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run)
            run->stop();
    }
    advance();
}

void Batch::close()
{
    m_tables.state.AppClosing = true;
    if (!m_running)
        return;
    m_lookAheads.clear();
    for (const QPointer<JobRun> &run : runsNow()) {
        if (run)
            run->endNow();
    }
    // A listener may have ended the batch meanwhile.
    if (m_running)
        finish();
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
    while (m_running && m_runs.size() < m_tables.simultaneous && m_next < m_rows && !stopOrClosing()
           && !beingWritten(m_next))
        startRow(m_next++);
    if (!m_running)
        return;
    lookAhead();
    if (m_runs.isEmpty() && m_next >= m_rows && m_keepsRunning && !stopOrClosing())
        dropEnded();
    takeBatchProgress();
    emit progressChanged(m_progress);
    if (m_running && m_runs.isEmpty() && (!m_keepsRunning || stopOrClosing()))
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
    if (stopOrClosing() || !ProbesSource(settings, describe))
        return;
    const int last = qMin(m_next + m_tables.simultaneous, m_rows);
    for (int row = m_next; row < last; ++row) {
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
    if (!m_running)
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
    while (m_running) {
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

void Batch::startRow(int row)
{
    // One at a time, the file's progress: none until its duration is known.
    if (oneAtATime())
        setFileProgress(0, 0);
    m_tables.estimate->setStarted(row);
    m_jobs.dropKeptLog(row);
    const Job &job = m_jobs.at(row);
    const QString source = resolved(job.path);
    const Platform::FileStamp sourceFile = Platform::StampOfFile(source);
    // Its access time as the user left it: ffprobe asked ahead has read it since.
    Platform::FileStamp unread = sourceFile;
    ProbeAhead ahead = takeLookAhead(row, sourceFile, unread);
    // A folder is a row only where it could not be searched.
    if (sourceFile.isFolder) {
        failRow(row, JobOutcome::Code::FolderNotReadable);
        return;
    }
    if (!sourceFile.isFile) {
        failRow(row, JobOutcome::Code::SourceMissing);
        return;
    }
    JobRun::Setup setup;
    setup.row = row;
    setup.source = source;
    setup.subfolder = job.subfolder;
    setup.nameSuffix = job.nameSuffix;
    setup.number = job.number.isEmpty() ? RowNumberText(row + 1, m_rows) : job.number;
    // Read once: the extension and the arguments must belong to one codec.
    setup.settings = m_options.encoder;
    setup.outputFolder = m_options.outputFolder;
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
    const JobOutcome outcome = run.outcome();
    const int seconds = run.fileSeconds();
    const int done = run.fileDone();
    m_runs.removeOne(&run);
    m_freeLogs << run.logSlot();
    run.disconnect(this);
    run.deleteLater();
    m_jobs.setSoundSeconds(row, run.soundSeconds());
    if (outcome.code == JobOutcome::Code::Completed) {
        m_tables.estimate->setCompleted(row);
        // With several files at once a lower row may complete later.
        if (m_firstConvertedRow < 0 || row < m_firstConvertedRow) {
            m_firstConvertedRow = row;
            m_summary.firstOutput = outcome.outputs.value(0);
        }
    } else {
        m_tables.estimate->setDropped(row);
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
void Batch::failRow(int row, JobOutcome::Code code)
{
    JobOutcome outcome;
    outcome.code = code;
    m_tables.estimate->setDropped(row);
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
    m_progress.line = m_tables.estimate->line();
}
