#pragma once

// What the conversion run needs of the window that hosts it. The main window
// implements it; tests implement it with plain data.

#include "conversion/encoder/encodersettings.h"

#include <QString>

// Progress in whole seconds of media: of one file for its encoder, of the
// whole batch for the run's host.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void setProgressMaximum(int seconds) = 0;
    virtual void setProgressPosition(int seconds) = 0;
};

// Moments at which the run switches the five tool buttons.
enum class ToolButtonMoment {
    RunStarts,   // Add, Convert, Clear, Remove off, then Stop on
    StopPressed, // Add and Convert on, Stop off
    RunEnds,     // Add, Convert, Clear, Remove on, then Stop off
};

class RunHost : public ProgressSink
{
public:
    // The Job list: rows addressed from 0.
    virtual int jobCount() const = 0;
    virtual QString jobPath(int row) const = 0;
    virtual void setJobStatus(int row, const QString &status) = 0;

    virtual QString outputFolderText() const = 0;
    // The folder under the output folder that keeps the row's output in the
    // folders its video lay in (KeptSubfolder, "Videos/Trip/"); empty for the
    // output folder itself, as for a video added by itself or while the
    // folders are not kept. Not asked when outputs go beside their videos.
    virtual QString jobSubfolder(int row) const
    {
        Q_UNUSED(row)
        return {};
    }
    virtual EncoderSettings encoderSettings() const = 0;
    // Each output goes into its source's folder instead of the output folder;
    // read once when a batch starts.
    virtual bool saveBesideSource() const = 0;
    // A row whose output is already there (more than 5000 bytes) is skipped;
    // read once when a batch starts.
    virtual bool skipConverted() const = 0;

    // The encoder's log of the row's conversion that ended in an error, kept
    // at logPath; the host owns the file from then on and deletes it when the
    // row goes or the program ends. An empty path, given when the row's
    // conversion starts, says that the row has none: an earlier one is deleted.
    virtual void setFailedLog(int row, const QString &logPath) = 0;

    // Whether the desktop is asked not to suspend the machine on idle while
    // the batch runs; read once when a batch starts.
    virtual bool keepMachineAwake() const { return true; }

    // Whether, one at a time, the encoder writes the program's one log
    // (GetLogFilePath()), as the window's batches do. A run that may go on
    // beside a window (the command line) gives its encoders logs of their
    // own, so that neither takes the other's encoder for a leftover and ends
    // it. Read once when a batch starts.
    virtual bool writesTheProgramsLog() const { return true; }

    // End-of-batch switches, read once after the loop.
    virtual bool shutdownWhenDone() const = 0;
    virtual bool playSoundWhenDone() const = 0;

    // A warning message box captioned with the application title.
    virtual void showWarning(const QString &text) = 0;
    virtual void setToolButtons(ToolButtonMoment moment) = 0;

    // The batch as a whole in one line, "File 3 of 20 · 42% · about 3 min
    // left"; empty when no batch runs.
    virtual void setBatchLine(const QString &text) = 0;
    // How much of the batch is done, 0 to 1, while it runs; for a host that
    // shows it outside its window (the taskbar). Others ignore it.
    virtual void setBatchProgress(double fraction) { Q_UNUSED(fraction) }
};
