#pragma once

// The encoder logs of a batch. One at a time, every file's encoder writes the
// run's one log (GetLogFilePath()), which stays until the next file starts
// or the batch ends. Several at once, each slot's encoder writes a log of its
// own (SlotLogPath), which lives only as long as its row. The log of a row
// that failed is kept under a name of its own for the user to read.

#include <QDateTime>
#include <QString>

// Moves the encoder log at logPath to a file of its own in the private
// runtime folder, named after this instance and a serial number, and gives
// that file's path; empty when the log is missing or empty, or cannot be moved.
// Of a log larger than KeptLogBytes only its last KeptLogBytes are kept: the
// runtime folder lives in memory, and the end says why the file failed.
const qint64 KeptLogBytes = 4 * 1024 * 1024;
QString KeepEncoderLog(const QString &logPath);

// Kept logs do not pile up: when a batch starts, those older than
// KeptLogDays days and those beyond the newest KeptLogCount go, except the
// logs of an instance that still runs (the process named in the log's name
// is this program, Platform::RunsThisProgram): a window's rows show them.
const int KeptLogDays = 30;
const int KeptLogCount = 200;
// Removes such logs from folder, as of now; gives how many went.
int RemoveOldKeptLogs(const QString &folder, const QDateTime &now);

// The log of the encoder in slot of an instance running several files at
// once: unique to this process and slot, in the private runtime folder.
QString SlotLogPath(int slot);

class RunLogs
{
public:
    // A batch converting this many files at once; with programsLog false,
    // every slot has a log of its own even one at a time.
    // The old kept logs go (RemoveOldKeptLogs).
    void startBatch(int simultaneous, bool programsLog);

    // The log the encoder of slot writes.
    QString pathFor(int slot) const;

    // Before an encoder starts writing log: an encoder still writing it (left
    // over from an earlier file, or another instance's) is ended, and the old
    // log deleted.
    static void clear(const QString &log);

    // The row of the slot whose encoder wrote log has settled.
    void rowSettled(const QString &log) const;

    // The batch, which had slotCount slots, is over: every log goes.
    void removeAll(int slotCount) const;

private:
    bool usesProgramsLog() const { return m_simultaneous == 1 && m_programsLog; }

    int m_simultaneous = 1;
    bool m_programsLog = true;
};
