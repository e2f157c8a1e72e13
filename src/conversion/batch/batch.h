#pragma once

// One batch: walks the jobs from the top, runs the encoder for each file, up
// to a number of files at once, and leaves a state and an outcome in every
// job it reached. Runs on the thread of its jobs and never waits: it moves on
// its encoders' signals and on one timer for the looks at their logs, so no
// window that is open meanwhile holds it up. Stop and closing end it at once.
//
// The batch knows nothing of whoever shows it: it changes the jobs and tells
// its progress, its warnings and its end by signals.

#include "common/filenames.h"
#include "conversion/batch/batchestimate.h"
#include "conversion/batch/batchoptions.h"
#include "conversion/batch/job.h"
#include "conversion/batch/runlogs.h"
#include "conversion/batch/runstate.h"
#include "conversion/encoder/audioprobe.h"
#include "conversion/encoder/encoderprocess.h"
#include "conversion/output/outputfile.h"
#include "conversion/output/outputnaming.h"
#include "system/idlesleep.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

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
    // The encoder settings and the output folder apply from the next job that
    // starts; the rest of the options are those the batch started with.
    void setOptions(const BatchOptions &options) { m_options = options; }

    // Stop: the encoders are stopped; each running job settles as Stopped as
    // soon as its encoder is gone, then the batch ends.
    void stop();
    // Closing: the batch ends as Stop ends it, but at once: the encoders are
    // gone, the jobs settled and finished() given when this returns.
    void close();

    // True from the moment both start checks have passed until finished().
    bool isRunning() const { return m_running; }
    // The flags of the batch; tests may set them up. Each running file has a
    // state of its own for what its encoder finds out.
    RunState &state() { return m_state; }
    const RunState &state() const { return m_state; }
    // The counts of the batch that runs, or that ran last.
    BatchSummary summary() const { return m_summary; }

    // How long ffprobe is waited for when it is asked about a source or an
    // output before the encoder starts (30 seconds); tests shorten it.
    void setProbeTimeout(qint64 ms) { m_probeTimeoutMs = ms; }

signals:
    // The start checks have passed; the jobs start next.
    void started();
    // The job's state or outcome changed.
    void jobChanged(int index);
    // The job has its final state and outcome in this batch.
    void jobEnded(int index);
    void progressChanged(const BatchProgress &progress);
    // A start check failed: the text says why.
    void warning(const QString &text);
    // The batch is over.
    void finished(const BatchSummary &summary);

private:
    struct Work;
    struct Slot;
    class Busy;

    bool stopOrClosing() const { return m_state.StopRequested || m_state.AppClosing; }
    bool oneAtATime() const { return m_simultaneous == 1; }
    void advance();
    void look();
    void encoderEnded(Slot &slot);
    void probeAnswered();
    void lengthsAnswered();
    void afterCalls(void (Batch::*step)());
    using SlotStep = void (Batch::*)(Slot &);
    void overSlots(SlotStep asking, SlotStep encoding, void (Batch::*then)());
    void giveUpSlowProbes(Slot &slot);
    void stopProbe(Slot &slot);
    void stopFiles();
    void endNow();
    void settleNow(Slot &slot);
    void passFlags(Slot &slot) const;
    void finish();
    bool startRow(Slot &slot, int row);
    bool startEncoder(Slot &slot);
    bool startConversion(Slot &slot);
    bool startMeasuring(Slot &slot);
    void settleMeasuring(Slot &slot);
    EncoderLogScan finishEncoder(Slot &slot, EncoderExit &exit);
    bool beingWritten(int row) const;
    // The output path for the row's source: in the subfolder its job keeps,
    // if any; probedCodec names the sound of its track for "Original",
    // nameSuffix comes after the video's name (TrackNameSuffix).
    QString decideOutput(int row, const QString &sourcePath, const EncoderSettings &settings,
                         const QString &probedCodec, const QString &nameSuffix, bool *shortened);
    // Before any encoder starts, once a row's output paths are decided: a
    // file is there under each that may be the row's finished conversion,
    // which ffprobe is then asked about, output by output; it is (the
    // durations of the video's sound and the file's match), and the row is
    // skipped once every output is; its video's folder, which is to receive
    // the outputs, cannot be written.
    bool mayBeConverted(const Work &work) const;
    static bool alreadyConverted(const Slot &slot);
    bool besideUnwritable(const QString &outputPath) const;
    void setState(int row, Job::State state, int percent = -1);
    void dropRow(int row, const JobOutcome &outcome);
    void failRow(int row, JobOutcome::Code code);
    void completedNotes(const Work &work, const QString &log, JobOutcome &outcome) const;
    void stepSlot(Slot &slot);
    void settleRow(Slot &slot);
    void settled(int row, const JobOutcome &outcome);
    // With times, each output first takes them (TemporaryOutput::commit).
    static bool commitAll(Work &work, const std::optional<Platform::FileStamp> &times);
    void setFileProgress(int seconds, int done);
    void setFileDone(int done) { setFileProgress(m_progress.fileSeconds, done); }
    void showProgress();
    void finishBatch();
    QString resolved(const QString &path) const;

    Jobs &m_jobs;
    BatchOptions m_options;      // the latest; each job takes the encoder settings and folder when it starts
    BatchOptions m_batchOptions; // those the batch started with
    RunState m_state;
    bool m_running = false;
    bool m_finishing = false; // the end of the batch is under way
    int m_depth = 0;          // calls of the batch under way: Stop and closing wait for them
    int m_simultaneous = 1;
    int m_rows = 0; // the jobs of the batch, counted when it started
    int m_next = 0; // the next job to start
    QTimer m_looks; // one look at every running encoder's log a second
    std::unique_ptr<IdleSleepBlocker> m_awake;
    QHash<QString, SourceSound> m_probedSound;    // source: its sound, as ffprobe described it
    QHash<QString, StreamChoice> m_chosenStreams; // source: its streams and the track chosen, where asked for
    QSet<QString> m_unprobed;                     // sources whose sound ffprobe was given up on
    // source: its state before the batch first read it, whose times its
    // outputs take with keepDates (reading it changes its access time).
    QHash<QString, Platform::FileStamp> m_sourceTimes;
    qint64 m_probeTimeoutMs = 30000;
    BatchSummary m_summary;
    int m_firstConvertedRow = -1;
    BatchProgress m_progress;
    QList<std::shared_ptr<Slot>> m_slots;
    std::unique_ptr<BatchEstimate> m_estimate;
    QString m_baseFolder;    // the working folder when the batch started
    OutputFolders m_folders; // each output folder's letter case rule, asked once a batch
    OutputNames m_names;     // the same-name rule over this batch's outputs and sources
    RunLogs m_logs;
    ChildNames m_childNames; // the names the encoder and ffprobe are given for sources and outputs
};
