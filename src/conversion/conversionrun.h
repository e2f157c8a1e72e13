#pragma once

// One batch: walks the Job list from the top, runs the encoder for each file,
// up to a number of files at once, leaves a final status in every row it
// reached, then performs the end-of-batch steps. Runs on the window thread;
// one wait drives every encoder and keeps the windows responsive, so Stop and
// closing arrive meanwhile and are noted in the run's state, which every
// running encoder obeys.

#include "batchestimate.h"
#include "encodercommand.h"
#include "encoderprocess.h"
#include "runhost.h"
#include "runstate.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class ConversionRun
{
public:
    explicit ConversionRun(RunHost &host);
    ~ConversionRun();

    // The Convert button: returns when the batch is over. A call made while
    // a batch is still running (Convert pressed after Stop, before the stopped
    // batch has finished its files) is ignored.
    void execute();

    // The flags of the run; tests may set them up. Each running file has a
    // state of its own for what its encoder finds out.
    RunState &state() { return m_state; }
    const RunState &state() const { return m_state; }

    // True from the moment both start checks have passed until execute() returns.
    bool isRunning() const { return m_running; }

    // The Stop button: the run stops the encoders and settles every running
    // file as "Stopped" at its next check; Add and Convert come back at once.
    void requestStop();

    // The window is asked to close: the run ends as Stop makes it end, then
    // execute() returns and the window may go. Buttons are left alone.
    void requestClose();

    // The rows of the last batch that completed, and that ended in an error
    // (rows stopped or never reached are neither).
    int convertedCount() const { return m_converted; }
    int failedCount() const { return m_failed; }

    // How many files convert at once from the next execute() on; 1 and less
    // is one at a time, with the run's one log (GetLogFilePath()).
    void setSimultaneous(int files) { m_simultaneous = qMax(files, 1); }

    // The log of the encoder in slot of an instance running several files at
    // once: unique to this process and slot, in the private runtime folder.
    static QString SlotLogPath(int slot);

private:
    struct Job;
    struct Slot;

    bool stopOrClosing() const { return m_state.StopRequested || m_state.AppClosing; }
    bool startRow(Slot &slot, int row);
    bool beingWritten(int row) const;
    static QString outputExtensionFor(const EncoderSettings &settings, const SourceSound &sound);
    QString outputFolderFor(const QString &sourcePath) const;
    QString decideOutput(const QString &sourcePath, const EncoderSettings &settings, const SourceSound &sound);
    // Before any encoder starts, once a row's output path is decided: its
    // output is there already and is to be skipped; its video's folder, which
    // is to receive the output, cannot be written.
    bool alreadyConverted(const QString &outputPath) const;
    bool besideUnwritable(const QString &outputPath) const;
    void keepFailedLog(int row, const QString &logPath);
    void stepSlot(Slot &slot);
    void settleRow(Slot &slot);
    void showProgress();
    void finishBatch();
    QString resolved(const QString &path) const;

    RunHost &m_host;
    RunState m_state;
    bool m_running = false;
    int m_simultaneous = 1;
    int m_converted = 0;
    int m_failed = 0;
    QList<std::shared_ptr<Slot>> m_slots;
    std::unique_ptr<BatchEstimate> m_estimate;
    QString m_baseFolder;         // the working folder when the batch started
    QSet<QString> m_usedOutputs;  // output paths given to earlier rows of this batch
    QSet<QString> m_batchSources; // every row's source: no other row's output may take its place
    bool m_besideSource = false;  // outputs go into their sources' folders
    bool m_skipConverted = false;
};
