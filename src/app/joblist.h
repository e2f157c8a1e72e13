#pragma once

// What the Job list needs beyond the list control: when two paths name one
// file, and the index of the listed paths.

#include <QObject>
#include <QSet>
#include <QStringList>

class QTreeWidget;

// The text under which the file system tells paths apart: two paths name the
// same file when their keys are equal. Letter case counts on Linux; Windows
// and macOS ignore it.
QString FileSystemPathKey(const QString &path);

// A file on its way into the Job list: its full path and its size, -1 when
// there is none (GetFileSize64).
struct JobFile
{
    QString path;
    qint64 size = -1;
};

// The paths in the first column of a list control's top-level rows, as the
// file system compares them: answers the duplicate rule without a scan of the
// rows. It follows the control's model, so it stays in step however rows are
// inserted, taken or cleared. It must be gone before the list control goes.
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
