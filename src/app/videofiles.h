#pragma once

// The Add dialog, which asks for video files.

#include "common/videosearch.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The Add dialog's only filter, of the video file extensions: "Video Files (*.mov *.avi ...)".
QString VideoFileFilter();
// The filter as the open-file dialog gets it: the filter's text, then its
// patterns again in a form that matches any letter case ("*.[mM][oO][vV]").
// GTK's dialog compares patterns letter by letter and shows the text before
// the first parenthesis; Qt's own dialog, told to hide the details, shows the
// text before the last one: both show what the filter showed before.
QString AnyCaseFilter(const QString &filter);

// Asks the user for existing files, several at a time; gives the chosen full
// paths in the dialog's order, or nothing when cancelled. The program shows
// the open-file dialog; tests put a stand-in here. An empty one restores the dialog.
using OpenFilesDialog = std::function<QStringList(QWidget *owner, const QString &filter)>;
void SetOpenFilesDialog(OpenFilesDialog dialog);
QStringList AskForFiles(QWidget *owner, const QString &filter);
