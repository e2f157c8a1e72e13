#pragma once

// One batch: walks the jobs from the top (or only those chosen), runs each
// one's steps (a JobRun) up to a number of files at once, and leaves a state
// and an outcome in every job it reached. Runs on the thread of its jobs and
// never waits: it moves on its jobs' signals and on one timer for the looks
// at their encoders' logs, so no window that is open meanwhile holds it up.
// Stop and closing end it at once, also while it is paused.
//
// Whoever listens may call the batch again from any of its signals, also
// from an event loop of its own (a message box): the batch tells only once
// its state is whole, and a job that has ended is let go, never called again.
//
// The batch knows nothing of whoever shows it: it changes the jobs and tells
// its progress, its warnings and its end by signals.

#include "common/runclock.h"
#include "conversion/batch/batchoptions.h"
#include "conversion/batch/job.h"
#include "conversion/batch/jobrun.h"
#include "conversion/batch/runstate.h"
#include "system/files.h"
#include "system/idlesleep.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

// How far a running batch is, in seconds of media.
struct BatchProgress
{
    // One at a time, the current file: its duration (0 until it is known,
    // and again once it has ended) and how far its encoder is through it.
    // Several at once, both stay 0.
    int fileSeconds = 0;
    int fileDone = 0;
    // The whole batch as far as it is known (BatchEstimate); 0 while nothing is.
    double totalSeconds = 0;
    double doneSeconds = 0;
    double fraction = -1; // of the whole batch done, 0 to 1; -1 while unknown
    // The batch in one line, "File 3 of 20 · 42% · about 3 min left"; empty
    // when no batch runs.
    QString line;
};

// How a batch ended.
struct BatchSummary
{
    int converted = 0; // jobs that completed
    int failed = 0;
    int skipped = 0; // their outputs were there already
    // The output of the topmost job that completed; empty when none did.
    QString firstOutput;
    bool closing = false; // the batch was ended by close()
};

class Batch : public QObject
{
    Q_OBJECT
public:
    explicit Batch(Jobs &jobs, QObject *parent = nullptr);
    // Encoders still running go with the batch.
    ~Batch() override;

    // Makes the start checks, starts the batch over every job with these
    // options and returns; finished() follows when the batch is over, at
    // once when no job needed an encoder. False when no batch started (a
    // warning was given, or a batch is running already).
    bool start(const BatchOptions &options);
    // The same over the jobs at these indices only (in any order, each
    // counted once), which run in their order and go back to Ready as the
    // batch starts; the progress counts them alone. The other jobs keep
    // their states and outcomes, and the outputs they hold (completed or
    // skipped) are taken: no job of this batch is given one of their names,
    // and none writes over another job's video.
    bool start(const BatchOptions &options, const QList<int> &rows);
    // The encoder settings and the output folder apply from the next job that
    // starts; the rest of the options are those the batch started with.
    void setOptions(const BatchOptions &options) { m_options = options; }

    // Stop: the encoders are stopped; each running job settles as Stopped as
    // soon as its encoder is gone, then the batch ends.
    void stop();
    // Closing: the batch ends as Stop ends it, but at once: the encoders are
    // gone, the jobs settled and finished() given when this returns.
    void close();

    // Pause: the encoders and ffprobe the running jobs started are held where
    // they are, those jobs show Paused, no job starts and none moves on, and
    // the time limits and the estimate's clock stand still; the machine may
    // sleep meanwhile. Resume lets them all go on where they were. Both tell
    // pausedChanged(); false when nothing changed (no batch runs, it is
    // paused already or not, or it is being stopped).
    bool pause();
    bool resume();
    bool isPaused() const { return m_paused; }

    // True from the moment both start checks have passed until finished().
    bool isRunning() const { return m_running; }
    // The flags of the batch; tests may set them up. Each running job has a
    // state of its own for what its encoder finds out.
    RunState &state() { return m_tables.state; }
    const RunState &state() const { return m_tables.state; }
    // The counts of the batch that runs, or that ran last.
    BatchSummary summary() const { return m_summary; }

    // A batch that keeps running waits, once it has no job left, for more
    // jobs that are appended to the store and told by jobsAdded(), until it
    // is stopped or closed. While it waits, the jobs it has ended are taken
    // out of the store (their lines told already), so that the store holds
    // no more than the jobs since it last waited. Turned off, the batch ends
    // as soon as its jobs have.
    void setKeepsRunning(bool keepsRunning);
    // Jobs were appended to the store: a running batch takes them in.
    void jobsAdded();

    // How long ffprobe is waited for when it is asked about a source or an
    // output before the encoder starts (30 seconds); tests shorten it.
    void setProbeTimeout(qint64 ms) { m_tables.probeTimeoutMs = ms; }
    // The time the batch's limits and its estimate count by (the system's
    // steady time, held while paused); tests give a time of their own,
    // before the batch starts.
    void setClockSource(RunClock::Source source) { m_tables.clock.setSource(std::move(source)); }

signals:
    // The start checks have passed; the jobs start next.
    void started();
    // The job's state or outcome changed.
    void jobChanged(int index);
    // The job has its final state and outcome in this batch.
    void jobEnded(int index);
    void progressChanged(const BatchProgress &progress);
    // The batch was paused or resumed (isPaused()); the jobs' states and the
    // progress have been told before.
    void pausedChanged(bool paused);
    // A start check failed: the text says why.
    void warning(const QString &text);
    // The batch is over.
    void finished(const BatchSummary &summary);

private:
    bool begin(const BatchOptions &options, const std::optional<QList<int>> &chosen);
    bool usesOutputFolder(const QList<int> &rows) const;
    bool stopOrClosing() const { return m_tables.stopOrClosing(); }
    bool oneAtATime() const { return m_tables.oneAtATime(); }
    QList<QPointer<JobRun>> runsNow() const;
    void advance();
    void lookAhead();
    bool lookingAhead(int row) const;
    ProbeAhead takeLookAhead(int row, const Platform::FileStamp &source, Platform::FileStamp &asked);
    void takeInJobs(int first);
    void takeInChosen(const QList<int> &rows);
    void takeIn(const QList<int> &rows);
    void dropEnded();
    void look();
    void nameInOrder();
    void startRow(int place);
    bool beingWritten(int row) const;
    void runChanged(JobRun &run);
    void runEnded(JobRun &run);
    void failRow(int row, int place, JobOutcome::Code code);
    void record(int row, const JobOutcome &outcome);
    void tellEnded(int row);
    void finish();
    bool leavePause();
    void keepAwake();
    bool takeFileProgress(int seconds, int done);
    void setFileProgress(int seconds, int done);
    void takeBatchProgress();
    QString resolved(const QString &path) const { return m_tables.resolved(path); }

    Jobs &m_jobs;
    BatchOptions m_options; // the latest; each job takes the encoder settings and folder when it starts
    BatchTables m_tables;   // shared by the running jobs, with the options the batch started with
    bool m_running = false;
    bool m_paused = false;
    bool m_keepsRunning = false;
    QList<int> m_order;     // the jobs of the batch in the order they run; a job's place in it is its number
    int m_takenIn = 0;      // the jobs of the store the batch has seen; those appended later join it
    int m_next = 0;         // the place of the next job to start
    QList<JobRun *> m_runs; // the jobs under way, in the order they started
    // ffprobe asked about a waiting row's source while the rows above it run.
    struct LookAhead
    {
        int row = -1;
        Platform::FileStamp source; // the source as it was when ffprobe was asked
        ProbeAhead ahead;
    };
    std::vector<LookAhead> m_lookAheads; // none outlives the batch
    QList<int> m_freeLogs;               // the logs no running job writes, by number
    int m_logCount = 0;
    QTimer m_looks; // one look at every running encoder's log a second
    std::unique_ptr<IdleSleepBlocker> m_awake;
    BatchSummary m_summary;
    int m_firstConvertedRow = -1;
    BatchProgress m_progress;
};
