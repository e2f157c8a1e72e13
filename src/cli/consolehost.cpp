/*
 * Keeps, by row number, what a run reports about each file (status, start time, length of sound,
 * kept log) and passes warnings and the batch line on to the ConsoleReport. That report is held by
 * reference and must outlive the host.
 */
#include "cli/consolehost.h"

#include "cli/consolereport.h"

ConsoleHost::ConsoleHost(const QStringList &files, const ConsoleChoices &choices, ConsoleReport &report,
                         const QStringList &subfolders, const QStringList &nameSuffixes)
    : m_files(files)
    , m_subfolders(subfolders)
    , m_choices(choices)
    , m_report(report)
    , m_statuses(files.size())
    , m_nameSuffixes(nameSuffixes)
{
    m_clock.start();
}

void ConsoleHost::setJobStatus(int row, const QString &status)
{
    if (row < 0 || row >= m_statuses.size())
        return;
    m_statuses[row] = status;
    // Only a row's first status sets its start time; later ones must not restart the count.
    if (!m_startedAt.contains(row))
        m_startedAt.insert(row, m_clock.elapsed());
}

void ConsoleHost::setJobDuration(int row, int seconds)
{
    // Zero or less is not stored, so soundSeconds gives nothing for that row.
    if (seconds > 0)
        m_soundSeconds.insert(row, seconds);
}

std::optional<int> ConsoleHost::soundSeconds(int row) const
{
    const auto found = m_soundSeconds.constFind(row);
    return found == m_soundSeconds.cend() ? std::nullopt : std::optional<int>(*found);
}

double ConsoleHost::secondsTaken(int row) const
{
    // A row started at 1500 ms and asked about at 4000 ms gives 2.5; one that never started gives
    // about 0.
    return double(m_clock.elapsed() - m_startedAt.value(row, m_clock.elapsed())) / 1000.0;
}

QString ConsoleHost::jobSubfolder(int row) const
{
    return m_choices.keepFolders ? m_subfolders.value(row) : QString();
}

void ConsoleHost::setFailedLog(int row, const QString &logPath)
{
    if (logPath.isEmpty())
        m_keptLogs.remove(row);
    else
        m_keptLogs.insert(row, logPath);
}

void ConsoleHost::showWarning(const QString &text)
{
    m_report.message(text);
}

void ConsoleHost::setBatchLine(const QString &text)
{
    m_report.setLiveLine(text);
}
