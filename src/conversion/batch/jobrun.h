#pragma once

// One job of a running batch, from its start to its end: the steps its file
// goes through (ffprobe about the video's sound, ffprobe about the outputs
// there already, the encoder's measuring runs, the conversion) as one small
// state machine, with the processes of each step. It moves only on its
// processes' signals and on the batch's one-second look, and tells the batch
// by signals; it changes its whole state before it tells, so that whoever
// reacts may call it again at once.
//
//   Probing -> (takeAnswer) -> Checking -> Measuring -> Converting -> Ended
//      |                          |           |            |
//      +--------------------------+-----------+------------+-------> Ended
//
// Probing, Checking and Measuring are passed over where the job does not
// need them. Ended is final: the outcome says how the job ended, and every
// call afterwards does nothing. A paused job keeps its step, with its
// processes held, and makes no move until it is resumed; Stop and closing
// end it all the same.

#include "common/filenames.h"
#include "common/runclock.h"
#include "conversion/batch/batchestimate.h"
#include "conversion/batch/batchoptions.h"
#include "conversion/batch/job.h"
#include "conversion/batch/runlogs.h"
#include "conversion/batch/runstate.h"
#include "conversion/encoder/audioprobe.h"
#include "conversion/encoder/encoderprocess.h"
#include "conversion/encoder/loudness.h"
#include "conversion/output/nametemplate.h"
#include "conversion/output/outputfile.h"
#include "conversion/output/outputnaming.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTimer;

// What the jobs of one batch share, owned by the batch: its flags, the
// options it started with, and the tables its jobs fill and read (the same
// source is probed once, an output name is taken once, a folder's letter
// case rule is asked once).
struct BatchTables
{
    RunState state;       // Stop and closing, which every job's encoder obeys
    RunClock clock;       // held while the batch is paused: its time limits and its estimate count by it
    BatchOptions options; // those the batch started with
    QString baseFolder;   // the working folder when the batch started
    int simultaneous = 1; // jobs at once
    qint64 probeTimeoutMs = 30000;
    QTimer *looks = nullptr; // the batch's one-second look; one at a time it keeps time with the file
    std::unique_ptr<BatchEstimate> estimate;
    QHash<QString, SourceSound> probedSound;        // source: its sound, as ffprobe described it
    QHash<QString, StreamChoice> chosenStreams;     // source: its streams and the track chosen, where asked for
    QHash<QString, SourceStreams> describedSources; // source: its tags and chapters, where asked for
    QSet<QString> unprobed;                         // sources whose sound ffprobe was given up on
    OutputFolders folders;                          // each output folder's letter case rule, asked once a batch
    OutputNames names;                              // the same-name rule over this batch's outputs and sources
    RunLogs logs;
    ChildNames childNames; // the names the encoder and ffprobe are given for sources and outputs

    bool stopOrClosing() const { return state.StopRequested || state.AppClosing; }
    bool oneAtATime() const { return simultaneous == 1; }
    // A path as the batch means it: relative ones from baseFolder.
    QString resolved(const QString &path) const;
};

// ffprobe asked about a job's source before the job started, with the
// arguments it was started with (SourceProbeArguments); it may have answered.
struct ProbeAhead
{
    QStringList arguments;
    std::unique_ptr<ProbeProcess> probe;
};

class JobRun : public QObject, private ProgressSink
{
    Q_OBJECT
public:
    enum class Step {
        Waiting,    // not started
        Probing,    // ffprobe is asked about the source's sound or streams; the output is not named yet
        Checking,   // ffprobe is asked whether the outputs there are this video's finished conversion
        Measuring,  // the encoder measures the loudness of an output's track; nothing written yet
        Converting, // the encoder writes the temporary outputs
        Ended,      // outcome() says how
    };

    // What a job takes when it starts: its row, its place in the batch (its
    // number in the estimate), its source (resolved), where its outputs go
    // (beside the video, or the output folder current at that moment and the
    // kept folder under it; empty: the output folder itself), what follows
    // the video's name in its outputs' names, the row's number in them ({n}
    // of the file-name template), the encoder settings current at that
    // moment, and the log its encoder writes (logSlot: the batch's number for
    // that log).
    struct Setup
    {
        int row = -1;
        int place = 0;
        QString source;
        bool besideSource = false;
        QString subfolder;
        QString nameSuffix;
        QString number;
        EncoderSettings settings;
        QString outputFolder;
        int logSlot = 0;
        QString logPath;
        // With keepDates, the source as it was before the batch read it:
        // each output takes its times before it takes its name.
        std::optional<Platform::FileStamp> sourceTimes;
    };

    JobRun(BatchTables &tables, const Setup &setup, QObject *parent = nullptr);
    // Processes still running go with the job.
    ~JobRun() override;

    // The first step: ffprobe about the source where the output's name
    // depends on its sound, otherwise the outputs named at once. A probe
    // asked ahead with the arguments the job would ask with is taken over,
    // answered or not; any other is ended.
    void start(ProbeAhead ahead = {});
    // The batch's one-second look: an encoder's log for its progress and its
    // errors; ffprobe given up on when it takes too long.
    void look();
    // Stop: a job still asking ffprobe ends at once; an encoder is told to go
    // and the job ends as soon as it is gone.
    void stop();
    // Closing: the job ends at once, its encoder gone.
    void endNow();
    // Pause: the job's ffprobe or encoder is held where it is, and whatever
    // the job would do next (its next step, its next process, its end once
    // its process has ended) waits for resume(). The time limits of its
    // processes count by the batch's clock, which the batch holds meanwhile.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Outputs are named in the order of the rows: a job whose probe has
    // answered waits in Probing until the batch calls this, once every job
    // above it has named its outputs.
    bool probeAnswered() const { return !m_paused && m_step == Step::Probing && m_probe->isAnswered(); }
    void takeAnswer();

    int row() const { return m_setup.row; }
    int place() const { return m_setup.place; }
    int logSlot() const { return m_setup.logSlot; }
    Step step() const { return m_step; }
    // The job's state as the Job list shows it.
    Job::State state() const;
    // Of the running conversion, several at once; -1: none.
    int percent() const { return m_percent; }
    // The video's sound as the encoder told it; 0 until then.
    int soundSeconds() const { return m_soundSeconds; }
    // One at a time, the file's progress: its duration (0 until known) and
    // how far the encoder is through the current pass.
    int fileSeconds() const { return m_fileSeconds; }
    int fileDone() const { return m_fileDone; }
    // Where the measuring pass that ended in the job's last move had got to,
    // before the file's progress started again for the next; -1: none ended.
    int passEnd() const { return m_passEnd; }
    // The outputs named for the job; empty before.
    QStringList outputPaths() const;
    // Once Ended.
    const JobOutcome &outcome() const { return m_outcome; }

signals:
    // The step, the percent or the progress changed.
    void changed();
    // The probe has answered while Probing (takeAnswer is due).
    void answered();
    // The job is Ended, with outcome(). Nothing follows.
    void ended();

private:
    // One output of the job: one, or with "All tracks" one per sound track,
    // and split into chapters one per chapter (of each track), all written
    // by one encoder.
    struct Output
    {
        QString path;
        std::shared_ptr<TemporaryOutput> temporary; // where the encoder writes the output
        Platform::FileStamp before;                 // the temporary file as it was before the encoder started
        bool shortened = false;                     // the name was cut short to fit its folder
        SourceSound sound;                          // of its track, for "Original"
        StreamChoice choice;                        // its track, where the streams were asked for
        int trackPosition = 0;                      // its track's place among the job's tracks, from 0
        std::optional<Chapter> chapter;             // the part of the video it holds; none: the whole
        LoudnessSummary loudness;                   // of its track (its chapter), once measured
    };

    void setProgressMaximum(int seconds) override;
    void setProgressPosition(int seconds) override;
    // The encoder goes through the file once for each track's measuring
    // runs (one for each of its outputs: the chapters of a track are each
    // read once, in one pass together), then once more for the conversion.
    int passes() const;
    int pass() const { return m_step == Step::Measuring ? passOf(m_measured) : passes() - 1; }
    // The pass in which the output at index is measured; passes() - 1 past the last.
    int passOf(int index) const;

    void takeProbe(std::unique_ptr<ProbeProcess> probe);
    bool running() const;
    void catchUp();
    void probeEnded();
    void lengthsAnswered();
    void encoderEnded();
    void nameOutputs();
    void startConversion();
    void startMeasuring();
    void stepEncoder();
    void passFlags();
    EncoderLogScan finishEncoder(EncoderExit &exit);
    void settleMeasuring();
    void settle();
    void stopProbes();
    void end(const JobOutcome &outcome);
    void fail(JobOutcome::Code code);
    void setStep(Step step);
    void tell();

    QString decideOutput(const SourceSound &sound, const QString &nameTemplate, const NameFields &fields,
                         const QString &nameSuffix, bool *shortened, QString *numbered = nullptr);
    bool mayBeConverted() const;
    bool besideUnwritable(const QString &outputPath) const;
    bool commitAll();
    void completedNotes(const QString &log, JobOutcome &outcome) const;

    BatchTables &m_tables;
    const Setup m_setup;
    Step m_step = Step::Waiting;
    bool m_paused = false;
    bool m_changed = false;                // since the batch was last told
    RunState m_found;                      // what the encoder found out; the batch's flags copied before each look
    EncoderProcess m_encoder;              // holds on to m_found: declared after it
    std::unique_ptr<ProbeProcess> m_probe; // the source's sound or streams, asked before the outputs are named
    DurationProbe m_sourceLength;
    DurationProbe m_outputLength;
    QList<Output> m_outputs;
    int m_checked = 0;  // the outputs found converted already, while Checking
    int m_measured = 0; // the outputs whose track's loudness is measured
    int m_maximum = 0;  // the source's duration in whole seconds, once reported
    // Where the part the encoder reads starts in the video: a chapter's
    // measuring run counts its progress from the chapter's start.
    int m_progressOffset = 0;
    int m_percent = -1;
    int m_soundSeconds = 0;
    int m_fileSeconds = 0;
    int m_fileDone = 0;
    int m_passEnd = -1;
    std::optional<QString> m_nameSuffix; // once named: JobOutcome::nameSuffix
    JobOutcome m_outcome;
};
