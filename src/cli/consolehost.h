#pragma once

// The host of the batch without a window: the Job list is the list of files
// given, the choices are fixed for the whole run, and what the window would
// show goes to a ConsoleReport. Nothing of the window's world: no sound, no
// power-off, no taskbar, no notification; the machine is kept awake only
// when asked.

#include "conversion/batch/runhost.h"

#include <QHash>
#include <QStringList>

class ConsoleReport;

// The choices of one run, each from its option or the store.
struct ConsoleChoices
{
    EncoderSettings settings;
    QString outputFolder;
    bool besideVideo = false;
    bool skipConverted = false;
    // The folders named are searched through their subfolders, and their
    // videos' outputs go where they lay (not with besideVideo).
    bool keepFolders = false;
    bool keepAwake = false;
};

class ConsoleHost : public RunHost
{
public:
    // subfolders: for each file, the folder that keeps its output where it
    // lay while the folders are kept (KeptSubfolder); none for files named
    // themselves.
    ConsoleHost(const QStringList &files, const ConsoleChoices &choices, ConsoleReport &report,
                const QStringList &subfolders = {});

    // The row's final status and the log its failure kept, once the run
    // has settled it.
    QString status(int row) const { return m_statuses.value(row); }
    QString keptLog(int row) const { return m_keptLogs.value(row); }

    int jobCount() const override { return int(m_files.size()); }
    QString jobPath(int row) const override { return m_files.value(row); }
    void setJobStatus(int row, const QString &status) override;
    QString outputFolderText() const override { return m_choices.outputFolder; }
    QString jobSubfolder(int row) const override;
    EncoderSettings encoderSettings() const override { return m_choices.settings; }
    bool saveBesideSource() const override { return m_choices.besideVideo; }
    bool skipConverted() const override { return m_choices.skipConverted; }
    bool keepMachineAwake() const override { return m_choices.keepAwake; }
    // A window of the same user may be converting meanwhile.
    bool writesTheProgramsLog() const override { return false; }
    // The log stays after the program has ended, for the user to read.
    void setFailedLog(int row, const QString &logPath) override;
    bool shutdownWhenDone() const override { return false; }
    bool playSoundWhenDone() const override { return false; }
    void showWarning(const QString &text) override;
    void setToolButtons(ToolButtonMoment) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setBatchLine(const QString &text) override;

private:
    QStringList m_files;
    QStringList m_subfolders;
    ConsoleChoices m_choices;
    ConsoleReport &m_report;
    QStringList m_statuses;
    QHash<int, QString> m_keptLogs;
};
