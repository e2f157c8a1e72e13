/*
 * Asks the user what the preset commands need to know: a name, a yes or no, a file to write or
 * read, and tells of a problem. Each question first looks in one shared set of replacement
 * callbacks and, where its entry is empty, runs a modal Qt dialog over the owner window. Answers
 * go back to the caller as plain values; no preset is read or stored here.
 */
#include "settings/windows/presetdialogs.h"

#include "common/localfiles.h"
#include "language/language.h"
#include "settings/store/preset.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Built on first use and shared by every function below, so a replacement set once stays in force
// until the next SetPresetDialogs.
PresetDialogs &standIns()
{
    static PresetDialogs dialogs;
    return dialogs;
}

QString text(const char *key, const char *english)
{
    return LanguageText(QLatin1String(key), QLatin1String(english));
}

QString fileFilter()
{
    // The pattern is joined on outside the translated text, so a translation cannot change which
    // files are listed.
    return text("sPresetFiles", "Preset files") + QStringLiteral(" (*.ini)");
}

// The boxes stand over the window that asks: it is modal, and would keep a
// box of no window from the user.
QString captionOf(QWidget *owner)
{
    return owner ? owner->windowTitle() : QString();
}

} // namespace

// Replaces the whole set: an entry left empty brings back the real dialog for that question.
void SetPresetDialogs(PresetDialogs dialogs)
{
    standIns() = std::move(dialogs);
}

// No value means cancelled; an empty string means OK was pressed on an empty field. The name is
// returned untrimmed.
std::optional<QString> AskPresetName(QWidget *owner)
{
    if (standIns().askName)
        return standIns().askName(owner);
    QInputDialog dialog(owner);
    dialog.setWindowTitle(text("sPresetNameTitle", "Save as preset"));
    dialog.setLabelText(text("sPresetNamePrompt", "Name of the preset:"));
    dialog.setInputMode(QInputDialog::TextInput);
    // QInputDialog has no length setting of its own, so its field is limited directly.
    if (auto field = dialog.findChild<QLineEdit *>())
        field->setMaxLength(kLongestPresetName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool ConfirmPresetChange(QWidget *owner, const QString &question)
{
    if (standIns().confirm)
        return standIns().confirm(owner, question);
    QMessageBox box(QMessageBox::Question, captionOf(owner), question, QMessageBox::Yes | QMessageBox::No, owner);
    // Enter pressed at once changes nothing; Escape counts as No too.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString AskPresetFileToWrite(QWidget *owner, const QString &suggestedName)
{
    if (standIns().fileToWrite)
        return standIns().fileToWrite(owner, suggestedName);
    // Folder and name are joined without a separator, so the folder must end with one.
    QFileDialog dialog(owner, text("sPresetExportTitle", "Export presets"), DocumentsFolder() + suggestedName,
                       fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "mine" becomes "mine.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// An empty string means cancelled, as in AskPresetFileToWrite.
QString AskPresetFileToRead(QWidget *owner)
{
    if (standIns().fileToRead)
        return standIns().fileToRead(owner);
    QFileDialog dialog(owner, text("sPresetImportTitle", "Import presets"), DocumentsFolder(), fileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// The parameter hides the text() helper, so the message must arrive already translated.
void TellPresetProblem(QWidget *owner, const QString &text)
{
    if (standIns().tell) {
        standIns().tell(owner, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, captionOf(owner), text, QMessageBox::Ok, owner);
    box.exec();
}
