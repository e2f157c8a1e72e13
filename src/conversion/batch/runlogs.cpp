/*
 * Names, keeps, prunes and deletes the encoder logs of a batch. startBatch sets the two values
 * from which pathFor, rowSettled and removeAll work out which log is meant, so it comes before
 * them. A failed row's log has to be kept before rowSettled, which may delete it. The name of a
 * kept log carries its process id, and the pruning reads it back from there.
 */
#include "conversion/batch/runlogs.h"

#include "common/localfiles.h"
#include "conversion/encoder/encoderprocess.h"
#include "system/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {
// "failed_log_<process>_<serial>.txt", as KeepEncoderLog names them.
const QLatin1String kKeptLogStart("failed_log_");

QString keptLogName(qint64 pid, int serial)
{
    return kKeptLogStart + QStringLiteral("%1_%2.txt").arg(pid).arg(serial);
}

// The process that kept the log of that name; 0 for another name.
qint64 keeperOf(const QString &fileName)
{
    // Ten digits at most, so toLongLong cannot overflow. The form must stay in step with
    // keptLogName, or kept logs would no longer be pruned.
    static const QRegularExpression form(QStringLiteral("^failed_log_([0-9]{1,10})_[0-9]+\\.txt$"));
    const QRegularExpressionMatch match = form.match(fileName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}
} // namespace

QString KeepEncoderLog(const QString &logPath)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || FileSize(logPath) <= 0)
        return QString();
    // The process id keeps instances apart in the shared runtime folder.
    static int kept = 0;
    const QString target = folder + keptLogName(QCoreApplication::applicationPid(), ++kept);
    // QFile::rename does not overwrite, so a file left here by an earlier process with the same id
    // would make the move fail.
    ForceDeleteFile(target);
    const qint64 size = FileSize(logPath);
    if (size <= KeptLogBytes)
        return QFile::rename(logPath, target) ? target : QString();
    QFile log(logPath);
    QFile tail(target);
    // A 5 MiB log is read from 1 MiB on. The target is opened last, so a log that cannot be read
    // leaves no empty file behind.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(size - KeptLogBytes) || !tail.open(QIODevice::WriteOnly))
        return QString();
    const bool written = tail.write(log.read(KeptLogBytes)) == KeptLogBytes;
    tail.close();
    log.close();
    ForceDeleteFile(logPath);
    if (!written)
        ForceDeleteFile(target);
    return written ? target : QString();
}

int RemoveOldKeptLogs(const QString &folder, const QDateTime &now)
{
    if (folder.isEmpty())
        return 0;
    // Newest first; links are never followed or taken.
    const QFileInfoList logs = QDir(folder).entryInfoList({kKeptLogStart + QLatin1Char('*')},
                                                          QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time);
    const QDateTime oldest = now.addDays(-KeptLogDays);
    QHash<qint64, bool> running;
    int counted = 0;
    int removed = 0;
    for (const QFileInfo &log : logs) {
        const qint64 keeper = keeperOf(log.fileName());
        if (keeper <= 0)
            continue;
        // The count goes up for running instances' logs too: the 201st newest is beyond even when
        // a day old, the 5th only when older than 30 days.
        const bool beyond = ++counted > KeptLogCount || log.lastModified() < oldest;
        if (!beyond)
            continue;
        // Each process is asked about once, however many logs it kept.
        if (!running.contains(keeper))
            running.insert(keeper, Platform::RunsThisProgram(keeper));
        if (!running.value(keeper) && QFile::remove(log.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString SlotLogPath(int slot)
{
    return RuntimeFolder()
        + QStringLiteral("conversion_output_%1_%2.txt").arg(QCoreApplication::applicationPid()).arg(slot + 1);
}

void RunLogs::startBatch(int simultaneous, bool programsLog)
{
    m_simultaneous = simultaneous;
    m_programsLog = programsLog;
    RemoveOldKeptLogs(RuntimeFolder(), QDateTime::currentDateTime());
}

QString RunLogs::pathFor(int slot) const
{
    return usesProgramsLog() ? GetLogFilePath() : SlotLogPath(slot);
}

void RunLogs::clear(const QString &log)
{
    KillProcessByPath(EncoderPath(), log);
    if (QFileInfo::exists(log))
        ForceDeleteFile(log);
}

void RunLogs::rowSettled(const QString &log) const
{
    // The run's one log stays until the next file or the end of the batch.
    if (!usesProgramsLog())
        ForceDeleteFile(log);
}

void RunLogs::removeAll(int slotCount) const
{
    for (int slot = 0; slot < slotCount; ++slot)
        ForceDeleteFile(pathFor(slot));
    // Without slots the loop above reaches no log, so the run's one log is named directly.
    if (slotCount == 0)
        ForceDeleteFile(GetLogFilePath());
}
