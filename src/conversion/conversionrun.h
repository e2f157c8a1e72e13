#pragma once

// One batch: walks the Job list from the top, runs the encoder for each file,
// leaves a final status in every row it reached, then performs the
// end-of-batch steps. Runs on the window thread; every wait keeps the windows
// responsive, so Stop and closing arrive meanwhile and are noted in the run's
// state, which the encoder of the current file obeys.

#include "encoderprocess.h"
#include "runhost.h"
#include "runstate.h"

#include <QSet>
#include <QString>

class ConversionRun
{
public:
    explicit ConversionRun(RunHost &host);
    ~ConversionRun();

    // The Convert button: returns when the batch is over. A call made while
    // a batch is still running (Convert pressed after Stop, before the stopped
    // batch has finished its file) is ignored.
    void execute();

    // The flags and the current file's findings; tests may set them up.
    RunState &state() { return m_state; }
    const RunState &state() const { return m_state; }

    // True from the moment both start checks have passed until execute() returns.
    bool isRunning() const { return m_running; }

    // The Stop button: the run stops the encoder and settles the current file
    // as "Stopped" at its next check; Add and Convert come back at once.
    void requestStop();

    // The window is asked to close: the run ends as Stop makes it end, then
    // execute() returns and the window may go. Buttons are left alone.
    void requestClose();

private:
    void convertRow(int row);
    QString outputFolderFor(const QString &sourcePath) const;
    QString outputExtensionFor(const QString &sourcePath, const EncoderSettings &settings);
    QString outputPathFor(const QString &sourcePath, const EncoderSettings &settings);
    // The status that settles a row once its output path is decided, before
    // any encoder starts: skipped as converted already, or a video's folder
    // that cannot be written. Empty: the encoder is to run.
    QString settledBeforeStart(const QString &outputPath) const;
    void keepFailedLog(int row, const QString &logPath);
    void finishBatch();
    QString resolved(const QString &path) const;

    RunHost &m_host;
    RunState m_state;
    EncoderRun m_encoder; // holds on to m_state: declared after it
    bool m_running = false;
    QString m_baseFolder;        // the working folder when the batch started
    QSet<QString> m_usedOutputs; // output paths given to earlier rows of this batch
    bool m_besideSource = false; // outputs go into their sources' folders
    bool m_skipConverted = false;
};
