/*
 * Asks for a folder through the replacement picker when one is set, otherwise through Qt's dialog.
 */
#include "app/outputfolder.h"

#include <QFileDialog>

namespace {
FolderPicker &folderPicker()
{
    // Starts empty, which selects the dialog.
    static FolderPicker picker;
    return picker;
}
} // namespace

void SetFolderPicker(FolderPicker picker)
{
    folderPicker() = std::move(picker);
}

bool BrowseForFolder(const QString &title, QWidget *owner, QString *path)
{
    if (folderPicker())
        return folderPicker()(title, owner, path);
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    // Cancelling gives an empty string; *path then keeps its old value.
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}
