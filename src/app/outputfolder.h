#pragma once

// The folder picker behind the output folder's "..." button.

#include <QString>

#include <functional>

class QWidget;

// Lets the user pick an existing folder, with title shown in the picker.
// Returns whether one was chosen, and its path in *path.
bool BrowseForFolder(const QString &title, QWidget *owner, QString *path);

// Tests put a stand-in for the picker here; an empty one restores the picker.
using FolderPicker = std::function<bool(const QString &title, QWidget *owner, QString *path)>;
void SetFolderPicker(FolderPicker picker);
