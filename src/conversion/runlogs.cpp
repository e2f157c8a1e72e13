/*
 * Chooses where encoder logs go and removes or keeps them. With one conversion at a time the log
 * is GetLogFilePath(); otherwise each slot has its own file, named with the process id.
 * KeepEncoderLog moves a log, or the end of a long one, to a numbered name that removeAll does not
 * touch.
 */
#include "conversion/runlogs.h"

#include "common/functions.h"
#include "conversion/encoderprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString KeepEncoderLog(const QString &logPath)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || GetFileSize64(logPath) <= 0)
        return QString();
    // The process id keeps instances apart in the shared runtime folder.
    static int kept = 0;
    const QString target =
        folder + QStringLiteral("failed_log_%1_%2.txt").arg(QCoreApplication::applicationPid()).arg(++kept);
    // QFile::rename does not overwrite, so a file already under this name would make it fail.
    ForceDeleteFile(target);
    const qint64 size = GetFileSize64(logPath);
    if (size <= KeptLogBytes)
        return QFile::rename(logPath, target) ? target : QString();
    QFile log(logPath);
    QFile tail(target);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(size - KeptLogBytes) || !tail.open(QIODevice::WriteOnly))
        return QString();
    // A short read or write counts as failure, and the partial copy is then deleted.
    const bool written = tail.write(log.read(KeptLogBytes)) == KeptLogBytes;
    tail.close();
    log.close();
    ForceDeleteFile(logPath);
    if (!written)
        ForceDeleteFile(target);
    return written ? target : QString();
}

QString SlotLogPath(int slot)
{
    return RuntimeFolder()
        + QStringLiteral("conversion_output_%1_%2.txt").arg(QCoreApplication::applicationPid()).arg(slot + 1);
}

QString RunLogs::pathFor(int slot) const
{
    return m_simultaneous == 1 ? GetLogFilePath() : SlotLogPath(slot);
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
    if (m_simultaneous > 1)
        ForceDeleteFile(log);
}

void RunLogs::removeAll(int slotCount) const
{
    // With slotCount 0 the loop does nothing, so the single log is removed separately below.
    for (int slot = 0; slot < slotCount; ++slot)
        ForceDeleteFile(pathFor(slot));
    if (slotCount == 0)
        ForceDeleteFile(GetLogFilePath());
}
