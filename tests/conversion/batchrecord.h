#pragma once

// Jobs and options of plain data for a batch, and a record of everything the
// batch tells, in order: the statuses its jobs show, their kept logs, its
// progress and its start, stop and end.

#include "conversion/batch/batch.h"
#include "conversion/batch/statustext.h"
#include "testsupport.h"

#include <QMap>
#include <QSignalSpy>
#include <QStringList>

#include <functional>

struct BatchRecord
{
    // The rows, which become jobs when a batch starts.
    QStringList paths;
    QStringList subfolders; // by row; a row without one goes into the output folder itself
    // The options.
    QString folder;
    EncoderSettings settings;
    bool besideSource = false;
    bool skip = false;
    bool keepDates = false;
    bool keepAwake = true;
    int simultaneous = 1;

    Jobs jobs;
    // What the batch told.
    QStringList statuses;          // by row, each as its job last showed it
    QMap<int, QString> failedLogs; // row: the kept log's path
    QStringList events;
    int maximum = 0;      // of the progress bar
    QList<int> positions; // of the progress bar, each change
    QStringList batchLines;
    std::function<void(int row, const QString &status)> onStatus;

    void addRow(const QString &path)
    {
        paths << path;
        statuses << StatusText(Job());
    }

    BatchOptions options() const
    {
        BatchOptions options;
        options.encoder = settings;
        options.outputFolder = folder;
        options.besideSource = besideSource;
        options.skipConverted = skip;
        options.keepDates = keepDates;
        options.keepFolders = true;
        options.simultaneous = simultaneous;
        options.keepMachineAwake = keepAwake;
        return options;
    }

    // Notes what the batch tells from now on.
    void watch(Batch &batch)
    {
        QObject::connect(&batch, &Batch::jobChanged, &batch, [this](int row) {
            if (jobs.at(row).isRunning())
                showStatus(row, false);
        });
        QObject::connect(&batch, &Batch::jobEnded, &batch, [this](int row) { showStatus(row, true); });
        QObject::connect(&batch, &Batch::warning, &batch,
                         [this](const QString &text) { events << QStringLiteral("warning ") + text; });
        QObject::connect(&batch, &Batch::started, &batch, [this] {
            events << QStringLiteral("started");
            showBar(0, 0);
        });
        QObject::connect(&batch, &Batch::jobChanged, &batch, [this](int row) { keptLogOf(row); });
        // The progress as a bar shows it: one at a time the file's, several
        // at once the batch's once it is known.
        QObject::connect(&batch, &Batch::progressChanged, &batch, [this](const BatchProgress &progress) {
            if (simultaneous <= 1)
                showBar(progress.fileSeconds, progress.fileDone);
            else if (progress.totalSeconds > 0)
                showBar(qRound(progress.totalSeconds), qRound(progress.doneSeconds));
            if (batchLines.isEmpty() || batchLines.last() != progress.line)
                batchLines << progress.line;
        });
        QObject::connect(&batch, &Batch::finished, &batch,
                         [this](const BatchSummary &) { events << QStringLiteral("finished"); });
    }

    // Starts the batch over the rows, which become jobs first.
    bool start(Batch &batch)
    {
        QList<JobFile> files;
        for (int row = int(jobs.count()); row < paths.size(); ++row)
            files << JobFile{paths.at(row), -1, subfolders.value(row)};
        jobs.append(files);
        return batch.start(options());
    }

    void stop(Batch &batch)
    {
        events << QStringLiteral("stop");
        batch.stop();
    }

    // The batch's start, the stop asked for and its end, in order.
    QStringList moments() const
    {
        QStringList found;
        for (const QString &event : events) {
            if (event == QLatin1String("started") || event == QLatin1String("stop")
                || event == QLatin1String("finished"))
                found << event;
        }
        return found;
    }

    QStringList eventsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                found << event;
        }
        return found;
    }

private:
    void showBar(int seconds, int done)
    {
        maximum = seconds;
        if (positions.isEmpty() || positions.last() != done)
            positions << done;
    }

    void keptLogOf(int row)
    {
        const Job &job = jobs.at(row);
        if (job.outcome.keptLog.isEmpty())
            failedLogs.remove(row);
        else
            failedLogs[row] = job.outcome.keptLog;
    }

    // A running job's status is noted when its text changes, an ended job's
    // every time it ends.
    void showStatus(int row, bool ended)
    {
        const QString status = StatusText(jobs.at(row));
        if (!ended && status == statuses.at(row))
            return;
        statuses[row] = status;
        events << QStringLiteral("status %1 %2").arg(row).arg(status);
        if (onStatus)
            onStatus(row, status);
    }
};

// Starts the batch and waits for its end; false when it did not end in time.
// A batch that does not start, or ends at its start, has ended too.
inline bool RunBatch(Batch &batch, BatchRecord &record)
{
    QSignalSpy ended(&batch, &Batch::finished);
    record.start(batch);
    return !batch.isRunning() || ended.wait(300000);
}
