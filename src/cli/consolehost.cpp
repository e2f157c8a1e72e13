#include "cli/consolehost.h"

#include "cli/consolereport.h"

ConsoleHost::ConsoleHost(const QStringList &files, const ConsoleChoices &choices, ConsoleReport &report,
                         const QStringList &subfolders)
    : m_files(files)
    , m_subfolders(subfolders)
    , m_choices(choices)
    , m_report(report)
    , m_statuses(files.size())
{
}

void ConsoleHost::setJobStatus(int row, const QString &status)
{
    if (row >= 0 && row < m_statuses.size())
        m_statuses[row] = status;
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
