#pragma once

// A window for the conversion run made of plain data: the Job list is a list
// of paths and statuses, and everything the run does to the window is noted
// in order in events.

#include "conversion/batch/conversionrun.h"
#include "conversion/batch/runhost.h"
#include "testsupport.h"

#include <QMap>
#include <QSignalSpy>
#include <QStringList>

#include <functional>

struct PlainHost : RunHost
{
    QStringList paths;
    QStringList statuses;
    QStringList subfolders; // by row; a row without one goes into the output folder itself
    QString folder;
    EncoderSettings settings;
    bool shutdown = false;
    bool sound = false;
    bool besideSource = false;
    bool skip = false;
    bool keepAwake = true;
    QMap<int, QString> failedLogs; // row: the kept log's path, as the run last gave it

    QStringList events;
    int maximum = 0;
    QList<int> positions;
    QStringList batchLines;
    std::function<void(int row, const QString &status)> onStatus;

    void addRow(const QString &path)
    {
        paths << path;
        statuses << QStringLiteral("Ready...");
    }

    int jobCount() const override { return int(paths.size()); }
    QString jobPath(int row) const override { return paths.at(row); }
    void setJobStatus(int row, const QString &status) override
    {
        statuses[row] = status;
        events
            << QStringLiteral("status %1 %2 (shutdowns %3)").arg(row).arg(status).arg(TestSupport::ShutdownRequests());
        if (onStatus)
            onStatus(row, status);
    }
    QString outputFolderText() const override { return folder; }
    QString jobSubfolder(int row) const override { return subfolders.value(row); }
    EncoderSettings encoderSettings() const override { return settings; }
    bool saveBesideSource() const override { return besideSource; }
    bool skipConverted() const override { return skip; }
    bool keepMachineAwake() const override { return keepAwake; }
    void setFailedLog(int row, const QString &logPath) override
    {
        if (logPath.isEmpty())
            failedLogs.remove(row);
        else
            failedLogs[row] = logPath;
    }
    bool shutdownWhenDone() const override
    {
        const_cast<PlainHost *>(this)->events << QStringLiteral("shutdown switch read");
        return shutdown;
    }
    bool playSoundWhenDone() const override
    {
        const_cast<PlainHost *>(this)->events
            << QStringLiteral("sound switch read (shutdowns %1)").arg(TestSupport::ShutdownRequests());
        return sound;
    }
    void showWarning(const QString &text) override { events << QStringLiteral("warning ") + text; }
    void setToolButtons(ToolButtonMoment moment) override
    {
        static const char *names[] = {"RunStarts", "StopPressed", "RunEnds"};
        events << QStringLiteral("buttons ") + QLatin1String(names[int(moment)]);
    }
    void setProgressMaximum(int seconds) override { maximum = seconds; }
    void setProgressPosition(int seconds) override { positions << seconds; }
    void setBatchLine(const QString &text) override { batchLines << text; }

    QStringList eventsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                found << event;
        }
        return found;
    }
};

// Starts the batch and waits for its end; false when it did not end in time.
// A batch that does not start, or ends at its start, has ended too.
inline bool RunBatch(ConversionRun &run)
{
    QSignalSpy ended(&run, &ConversionRun::finished);
    run.start();
    return !run.isRunning() || ended.wait(300000);
}
