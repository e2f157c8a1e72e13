#pragma once

// What the Job list needs beyond the list control: which files count as
// videos, the open-file dialog, and the icon of a file's type.

#include <QIcon>
#include <QStringList>

#include <functional>

class QWidget;

// The extensions of the video files the Add dialog offers, lower case, without dot.
QStringList VideoFileExtensions();
// The Add dialog's only filter: "Video Files (*.mov *.avi ...)".
QString VideoFileFilter();
// Whether the file name ends in one of those extensions, in any letter case.
bool IsVideoFileName(const QString &fileName);
// Full paths of the video files directly inside folder, in name order.
QStringList VideoFilesInFolder(const QString &folder);

// The small icon of the file's type, chosen by its name alone: the file is
// never opened. Rows of one type share one icon.
QIcon FileTypeIcon(const QString &path);

// Asks the user for existing files, several at a time; gives the chosen full
// paths in the dialog's order, or nothing when cancelled. The program shows
// the open-file dialog; tests put a stand-in here. An empty one restores the dialog.
using OpenFilesDialog = std::function<QStringList(QWidget *owner, const QString &filter)>;
void SetOpenFilesDialog(OpenFilesDialog dialog);
QStringList AskForFiles(QWidget *owner, const QString &filter);
