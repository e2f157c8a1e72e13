#pragma once

// The Job list: its rows, the rule that keeps a file from being listed twice,
// and the log kept for a row whose conversion failed.

#include "common/videosearch.h" // FileSystemPathKey: the rule that keeps a file from being listed twice

#include <QObject>
#include <QSet>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// A file on its way into the Job list: its full path, its size, -1 when
// there is none (GetFileSize64), and for a video that came in with an added
// folder the folder that keeps its output where it lay (KeptSubfolder).
struct JobFile
{
    QString path;
    qint64 size = -1;
    QString subfolder;
};

// The paths of a list control's top-level rows (JobList keeps them with the
// first column, which shows them escaped), as the file system compares them:
// answers the duplicate rule without a scan of the rows. It follows the
// control's model, so it stays in step however rows are inserted, taken or
// cleared. It must be gone before the list control goes.
class ListedPaths : public QObject
{
public:
    explicit ListedPaths(QTreeWidget *list);

    // Those of files whose paths no row lists yet, each once, in their order.
    QList<JobFile> unlisted(const QList<JobFile> &files) const;

private:
    void addRows(int first, int last);
    void dropRows(int first, int last);
    void rebuild();

    QTreeWidget *m_list;
    QSet<QString> m_keys;
};

// The rows of the Job list, shown by a list control: one per video, with its
// path (shown escaped, ShownText, and kept as it is), its size and its
// status, and the log kept when its conversion failed.
// A row also keeps, unseen, the folder its output goes into when the folders
// of added folders are kept.
// Rows enter only through add(), under the duplicate rule; a row's kept log is
// deleted when the row goes, and when the list itself goes.
class JobList
{
public:
    explicit JobList(QTreeWidget *list);
    ~JobList();
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;

    // Rows for the files no row lists yet, all in one insertion: each with its
    // type's icon, its size and "Ready...".
    void add(const QList<JobFile> &files);
    // Takes out the selected rows.
    void removeSelected();
    // Takes out every row.
    void clear();

    int count() const;
    QString path(int row) const; // empty for a row that is not there
    void setStatus(int row, const QString &status);
    // The row's JobFile::subfolder; empty for a row that is not there.
    QString subfolder(int row) const;

    // The path of the encoder's log kept for the row; empty when there is none.
    QString keptLog(int row) const;
    // Keeps logPath for the row (empty: none), deleting the one it kept
    // before; a log for a row that is not there is deleted at once.
    void setKeptLog(int row, const QString &logPath);

private:
    static void deleteKeptLogs(const QList<QTreeWidgetItem *> &rows);
    QList<QTreeWidgetItem *> rows() const;

    QTreeWidget *m_list;
    ListedPaths m_listed;
};
