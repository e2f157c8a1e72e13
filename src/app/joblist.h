#pragma once

// What the Job list needs beyond the list control: which files count as
// videos, when two paths name one file, the index of the listed paths, the
// open-file dialog, and the icon of a file's type.

#include <QIcon>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

class QTreeWidget;
class QWidget;

// The extensions of the video files the Add dialog offers, lower case, without dot.
QStringList VideoFileExtensions();
// The Add dialog's only filter: "Video Files (*.mov *.avi ...)".
QString VideoFileFilter();
// The filter as the open-file dialog gets it: the filter's text, then its
// patterns again in a form that matches any letter case ("*.[mM][oO][vV]").
// GTK's dialog compares patterns letter by letter and shows the text before
// the first parenthesis; Qt's own dialog, told to hide the details, shows the
// text before the last one: both show what the filter showed before.
QString AnyCaseFilter(const QString &filter);
// Whether the file name ends in one of those extensions, in any letter case.
bool IsVideoFileName(const QString &fileName);
// Full paths of the video files directly inside folder, in name order.
QStringList VideoFilesInFolder(const QString &folder);

// The small icon of the file's type, chosen by its name alone: the file is
// never opened. Names with the same extension share one icon (of a two-part
// extension such as ".tar.gz" only the last part counts).
QIcon FileTypeIcon(const QString &path);

// The text under which the file system tells paths apart: two paths name the
// same file when their keys are equal. Letter case counts on Linux; Windows
// and macOS ignore it.
QString FileSystemPathKey(const QString &path);

// The paths, each once as the file system compares them (FileSystemPathKey of
// the path without "." and ".." parts and extra slashes), in their order.
QStringList UniquePaths(const QStringList &paths);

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

// Asks the user for existing files, several at a time; gives the chosen full
// paths in the dialog's order, or nothing when cancelled. The program shows
// the open-file dialog; tests put a stand-in here. An empty one restores the dialog.
using OpenFilesDialog = std::function<QStringList(QWidget *owner, const QString &filter)>;
void SetOpenFilesDialog(OpenFilesDialog dialog);
QStringList AskForFiles(QWidget *owner, const QString &filter);
