#pragma once

// One batch: walks the Job list from the top, runs the encoder for each file,
// up to a number of files at once, leaves a final status in every row it
// reached, then performs the end-of-batch steps. Runs on the window thread and
// never waits: it moves on its encoders' signals and on one timer for the
// looks at their logs, so no window that is open meanwhile holds it up. Stop
// and closing end it at once.

#include "common/filenames.h"
#include "conversion/batch/batchestimate.h"
#include "conversion/batch/runhost.h"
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

class ConversionRun : public QObject
{
    Q_OBJECT
public:
    // How a row of the batch ended, once its final status is set (and the
    // log of a failure kept).
    enum class RowOutcome {
        Converted,
        Skipped, // its output was there already
        Failed,
        Stopped, // by Stop or closing
    };
    Q_ENUM(RowOutcome)

    explicit ConversionRun(RunHost &host, QObject *parent = nullptr);
    // Encoders still running go with the run.
    ~ConversionRun() override;

    // The Convert button: makes the start checks, starts the batch and
    // returns; finished() follows when the batch is over, at once when no
    // row needed an encoder. False when no batch started (a warning was
    // shown, or a batch is running already).
    bool start();

    // The flags of the run; tests may set them up. Each running file has a
    // state of its own for what its encoder finds out.
    RunState &state() { return m_state; }
    const RunState &state() const { return m_state; }

    // True from the moment both start checks have passed until the
    // end-of-batch steps are done.
    bool isRunning() const { return m_running; }

    // The Stop button: Add and Convert come back at once and the encoders
    // are stopped; each running file settles as "Stopped" as soon as its
    // encoder is gone, then the end-of-batch steps run.
    void requestStop();

    // The window is asked to close: the batch ends as Stop ends it, but at
    // once: the encoders are gone, the files settled and the end-of-batch
    // steps done when this returns. Buttons are left alone.
    void requestClose();

    // The rows of the last batch that completed, that ended in an error, and
    // that were skipped as converted already (rows stopped or never reached
    // are none of them).
    int convertedCount() const { return m_converted; }
    int failedCount() const { return m_failed; }
    int skippedCount() const { return m_skipped; }
    // The output of the topmost row of the last batch that completed; empty
    // when none did.
    QString firstConvertedOutput() const { return m_firstConverted; }

    // How many files convert at once from the next start() on; 1 and less
    // is one at a time, with the run's one log (GetLogFilePath()), the
    // progress bar following the current file.
    void setSimultaneous(int files) { m_nextSimultaneous = qMax(files, 1); }

    // How long ffprobe is waited for when it is asked about a source or an
    // output before the encoder starts (30 seconds); tests shorten it.
    void setProbeTimeout(qint64 ms) { m_probeTimeoutMs = ms; }

signals:
    // The row has its final status in this batch.
    void rowSettled(int row, ConversionRun::RowOutcome outcome);
    // The batch is over: its end-of-batch steps are done.
    void finished();

private:
    struct Job;
    struct Slot;
    class Busy;

    bool stopOrClosing() const { return m_state.StopRequested || m_state.AppClosing; }
    bool oneAtATime() const { return m_simultaneous == 1; }
    void advance();
    void look();
    void encoderEnded(Slot &slot);
    void probeAnswered();
    void lengthsAnswered();
    void afterCalls(void (ConversionRun::*step)());
    using SlotStep = void (ConversionRun::*)(Slot &);
    void overSlots(SlotStep asking, SlotStep encoding, void (ConversionRun::*then)());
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
    // The output path for the row's source: in the subfolder its host names
    // for it, if any; probedCodec names the sound of its track for
    // "Original", nameSuffix comes after the video's name (TrackNameSuffix).
    QString decideOutput(int row, const QString &sourcePath, const EncoderSettings &settings,
                         const QString &probedCodec, const QString &nameSuffix, bool *shortened);
    // Before any encoder starts, once a row's output paths are decided: a
    // file is there under each that may be the row's finished conversion,
    // which ffprobe is then asked about, output by output; it is (the
    // durations of the video's sound and the file's match), and the row is
    // skipped once every output is; its video's folder, which is to receive
    // the outputs, cannot be written.
    bool mayBeConverted(const Job &job) const;
    static bool alreadyConverted(const Slot &slot);
    bool besideUnwritable(const QString &outputPath) const;
    void dropRow(int row, const QString &status, RowOutcome outcome);
    void failRow(int row, const QString &status);
    void keepFailedLog(int row, const QString &logPath);
    QString trackNote(const Job &job) const;
    QString unprobedNote(const Job &job) const;
    QString probeGaveUpText(const char *key, const char *english) const;
    static QString bitrateNote(const Job &job);
    static QString shortenedNote(const Job &job);
    QString loudnessNote(const Job &job, const QString &log) const;
    void stepSlot(Slot &slot);
    void settleRow(Slot &slot);
    void settled(int row, RowOutcome outcome);
    static bool commitAll(Job &job);
    void showProgress();
    void finishBatch();
    QString resolved(const QString &path) const;

    RunHost &m_host;
    RunState m_state;
    bool m_running = false;
    bool m_finishing = false; // the end-of-batch steps are under way
    int m_depth = 0;          // calls of the run under way: Stop and closing wait for them
    int m_nextSimultaneous = 1;
    int m_simultaneous = 1;
    int m_rows = 0; // the rows of the batch, counted when it started
    int m_next = 0; // the next row to start
    QTimer m_looks; // one look at every running encoder's log a second
    std::unique_ptr<IdleSleepBlocker> m_awake;
    QHash<QString, SourceSound> m_probedSound;    // source: its sound, as ffprobe described it
    QHash<QString, StreamChoice> m_chosenStreams; // source: its streams and the track chosen, where asked for
    QSet<QString> m_unprobed;                     // sources whose sound ffprobe was given up on
    qint64 m_probeTimeoutMs = 30000;
    int m_converted = 0;
    int m_failed = 0;
    int m_skipped = 0;
    QString m_firstConverted;
    int m_firstConvertedRow = -1;
    QList<std::shared_ptr<Slot>> m_slots;
    std::unique_ptr<BatchEstimate> m_estimate;
    QString m_baseFolder;    // the working folder when the batch started
    OutputFolders m_folders; // each output folder's letter case rule, asked once a batch
    OutputNames m_names;     // the same-name rule over this batch's outputs and sources
    RunLogs m_logs;
    ChildNames m_childNames;     // the names the encoder and ffprobe are given for sources and outputs
    bool m_besideSource = false; // outputs go into their sources' folders
    bool m_skipConverted = false;
};
