/*
 * Puts the active language's texts into windows that already exist, driven by one table whose rows
 * pair a text key with a window, a control and the part of it to set. SetLanguage goes through the
 * rows in order, fetches each text through LanguageText, finds the window and then the control by
 * object name, and hands both to the setter for that kind of target. No widget pointer is kept
 * between calls, so windows may come and go. The active language file has to be chosen before the
 * call, as SettingsWindow::switchLanguage does, because the texts are read during the walk.
 */
#include "settings/windows/relabel.h"

#include "language/language.h"
#include "widgets/accessiblenames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {

// Selects the setter a row goes to. A new value also needs a case in the switch of SetLanguage,
// which has no default branch, so a row with an unhandled value would change nothing.
enum class Target {
    Text,   // the control's caption
    Hint,   // the control's tool tip
    Column, // a column heading of a list (index in column)
    Tab,    // a page's tab title, padded with two spaces on each side
    Title,  // the window's own title
    Item,   // an item of a list: the one whose data is column, else the one at that index
    Name,   // the name a screen reader gives the control
    About,  // what a screen reader says the control does, after its name
};

// One text and one place it goes to. A text needed in two places takes two rows:
// "Form1.Label1.Hint" stands once as Label1's tool tip and once as its accessible description.
struct Row
{
    // Need not match window and control: "Form1.btnSettings.Caption" supplies the title of
    // FrmSettings. Changing a key cuts the row off from the translations stored under the old one.
    const char *key;
    // Converted with fromLatin1, as are the key and the names, so a character written as several
    // UTF-8 bytes would arrive as several wrong characters. Rows that share a key repeat the same
    // English text.
    const char *english;
    const char *window;
    // Null only in Title rows, which are dealt with before any control is searched for.
    const char *control;
    Target target;
    // Read for Column and Item rows alone; the other rows leave it at 0.
    int column = 0;
};

// Every text SetLanguage sets, in the order it sets them. The key names the
// window and control the text was first written for; the columns after it
// say where the text goes today.
const Row Rows[] = {
    {"Form1.btnAddFiles.Caption", "Add", "Form1", "btnAddFiles", Target::Text},
    {"Form1.btnRemove.Caption", "Remove", "Form1", "btnRemove", Target::Text},
    {"Form1.btnClearAll.Caption", "Clear", "Form1", "btnClearAll", Target::Text},
    {"Form1.btnOpenFolder.Caption", "Open", "Form1", "btnOpenFolder", Target::Text},
    {"Form1.btnConvert.Caption", "Convert", "Form1", "btnConvert", Target::Text},
    {"Form1.btnStop.Caption", "Stop", "Form1", "btnStop", Target::Text},
    {"Form1.Label2.Caption", "Select output folder:", "Form1", "Label2", Target::Text},
    {"Form1.Lv.Columns[0].Caption", "File", "Form1", "Lv", Target::Column, 0},
    {"Form1.Lv.Columns[1].Caption", "Size", "Form1", "Lv", Target::Column, 1},
    {"Form1.Lv.Columns[2].Caption", "Status", "Form1", "Lv", Target::Column, 2},
    {"Form1.Image2.Hint", "Follow us on Facebook", "Form1", "Image2", Target::Hint},
    {"Form1.Label1.Hint", "Visit our website", "Form1", "Label1", Target::Hint},
    {"Form1.Label4.Caption", "Select audio codec:", "Form1", "Label4", Target::Text},
    {"Form1.Menu1.Caption", "Menu", "Form1", "Menu1", Target::Text},
    {"Form1.Settings1.Caption", "Settings", "Form1", "Settings1", Target::Text},
    {"Form1.Exit1.Caption", "Exit", "Form1", "Exit1", Target::Text},
    {"Form1.ConvertFailedAgain1.Caption", "Convert the failed ones again", "Form1", "ConvertFailedAgain1",
     Target::Text},
    {"Form1.Help1.Caption", "Help", "Form1", "Help1", Target::Text},
    {"Form1.FollowusonFacebook1.Caption", "Follow us on Facebook", "Form1", "FollowusonFacebook1", Target::Text},
    {"Form1.Visitourwebsite1.Caption", "Visit our website", "Form1", "Visitourwebsite1", Target::Text},
    {"Form1.Checkforupdates1.Caption", "Check for updates", "Form1", "Checkforupdates1", Target::Text},
    {"Form1.btnEncoderOptions.Caption", "Encoder options...", "Form1", "btnEncoderOptions", Target::Text},
    {"Form1.cbxBesideVideo.Caption", "Save beside each video", "Form1", "cbxBesideVideo", Target::Text},
    {"Form1.btnSettings.Caption", "Settings", "FrmSettings", nullptr, Target::Title},
    {"FrmSettings.CheckBox2.Caption", "Shutdown computer when done", "FrmSettings", "CheckBox2", Target::Text},
    {"FrmSettings.CheckBox1.Caption", "Play a sound when done", "FrmSettings", "CheckBox1", Target::Text},
    {"FrmSettings.btnOK.Caption", "OK", "FrmSettings", "btnOK", Target::Text},
    {"FrmSettings.TabSheet2.Caption", "General", "FrmSettings", "TabSheet2", Target::Tab},
    {"FrmSettings.TabSheet3.Caption", "Language", "FrmSettings", "TabSheet3", Target::Tab},
    {"FrmSettings.cbxNotifyOnNewVersion.Caption", "Notify me when a new version is available", "FrmSettings",
     "cbxNotifyOnNewVersion", Target::Text},
    {"FrmSettings.cbxSkipConverted.Caption", "Skip videos already converted", "FrmSettings", "cbxSkipConverted",
     Target::Text},
    {"FrmSettings.cbxKeepFolders.Caption", "Keep the folders of added folders", "FrmSettings", "cbxKeepFolders",
     Target::Text},
    {"FrmSettings.cbxKeepDates.Caption", "Keep the video's date on each audio file", "FrmSettings", "cbxKeepDates",
     Target::Text},
    {"FrmUpdate2.Label3.Caption", "Would you like to visit the website to download it (recommended) ?", "FrmUpdate2",
     "Label3", Target::Text},
    {"FrmUpdate2.Label4.Caption", "Make sure to close the application before install the new version.", "FrmUpdate2",
     "Label4", Target::Text},
    {"FrmUpdate2.btnYes.Caption", "Yes", "FrmUpdate2", "btnYes", Target::Text},
    {"FrmUpdate2.btnNo.Caption", "No", "FrmUpdate2", "btnNo", Target::Text},
    {"FrmEncoderOptions.Caption", "Encoder Options", "FrmEncoderOptions", nullptr, Target::Title},
    {"FrmEncoderOptions.Label1.Caption", "Select bitrate:", "FrmEncoderOptions", "Label1", Target::Text},
    {"FrmEncoderOptions.Label2.Caption", "Select sampling frequency:", "FrmEncoderOptions", "Label2", Target::Text},
    {"FrmEncoderOptions.Label3.Caption", "Increase audio volume:", "FrmEncoderOptions", "Label3", Target::Text},
    {"FrmEncoderOptions.Label13.Caption", "Select channels:", "FrmEncoderOptions", "Label13", Target::Text},
    {"FrmEncoderOptions.btnOK.Caption", "OK", "FrmEncoderOptions", "btnOK", Target::Text},
    {"FrmEncoderOptions.cbxLoudness.Caption", "Even out loudness (EBU R128)", "FrmEncoderOptions", "cbxLoudness",
     Target::Text},
    {"FrmEncoderOptions.lblLoudnessTarget.Caption", "Target (LUFS):", "FrmEncoderOptions", "lblLoudnessTarget",
     Target::Text},
    {"FrmEncoderOptions.lblOriginalNote.Caption", "Not used by the Original format: the sound is copied as it is.",
     "FrmEncoderOptions", "lblOriginalNote", Target::Text},
    {"FrmEncoderOptions.lblAudioTrack.Caption", "Audio track:", "FrmEncoderOptions", "lblAudioTrack", Target::Text},
    {"FrmEncoderOptions.cbAudioTrack.Items[0]", "Default", "FrmEncoderOptions", "cbAudioTrack", Target::Item, 0},
    {"FrmEncoderOptions.cbAudioTrack.Items[2]", "Language", "FrmEncoderOptions", "cbAudioTrack", Target::Item, 2},
    {"FrmEncoderOptions.cbAudioTrack.Items[1]", "All tracks", "FrmEncoderOptions", "cbAudioTrack", Target::Item, 1},
    {"FrmEncoderOptions.cbxKeepTags.Caption", "Keep tags and cover", "FrmEncoderOptions", "cbxKeepTags", Target::Text},
    {"FrmEncoderOptions.cbxChapters.Caption", "One file per chapter", "FrmEncoderOptions", "cbxChapters", Target::Text},
    {"FrmEncoderOptions.lblNameTemplate.Caption", "File names:", "FrmEncoderOptions", "lblNameTemplate", Target::Text},
    {"FrmEncoderOptions.lblOpusNote.Caption", "Opus takes only these sampling rates: 8, 12, 16, 24 and 48 kHz.",
     "FrmEncoderOptions", "lblOpusNote", Target::Text},
    {"FrmEncoderOptions.btnSavePreset.Caption", "Save as preset...", "FrmEncoderOptions", "btnSavePreset",
     Target::Text},
    {"FrmEncoderOptions.btnPresets.Caption", "Presets", "FrmEncoderOptions", "btnPresets", Target::Text},
    {"Form1.cbAudioCodec.Items[8]", "Original", "Form1", "cbAudioCodec", Target::Item, 8},
    // Controls that show no text of their own, or one that does not say what
    // they are for. Labels beside a control name it as its buddy.
    {"Form1.Lv.AccessibleName", "Job list", "Form1", "Lv", Target::Name},
    {"Form1.ProgressBar1.AccessibleName", "Conversion progress", "Form1", "ProgressBar1", Target::Name},
    {"sMex4", "Select a folder", "Form1", "btnBrowse", Target::Name},
    // Opus's rates stand where the common list stands, under the same label.
    {"FrmEncoderOptions.Label2.Caption", "Select sampling frequency:", "FrmEncoderOptions", "lblOpusFrequency",
     Target::Text},
    {"FrmEncoderOptions.cbAudioTrack.Items[2]", "Language", "FrmEncoderOptions", "edTrackLanguage", Target::Name},
    {"sOpenFolder", "Open folder", "Form1", "btnOpenFolder", Target::About},
    {"sStopAbout", "Its menu pauses and resumes the batch", "Form1", "btnStop", Target::About},
    {"Form1.Image2.Hint", "Follow us on Facebook", "Form1", "Image2", Target::Name},
    {"Form1.Label1.Hint", "Visit our website", "Form1", "Label1", Target::About},
    {"FrmSettings.TabSheet3.Caption", "Language", "FrmSettings", "lblLanguage", Target::Text},
    {"Form1.btnSettings.Caption", "Settings", "FrmSettings", "PageControl1", Target::Name},
};

// Compares the exact object name, including letter case, with every top-level widget. Hidden
// windows are in that list too, so a dialog is relabelled before it is ever shown. The result is
// null while no window of that name exists.
QWidget *findWindow(const QString &name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

// The control of that name inside window. The secondary windows are children
// of the main window and have controls of the same names ("Label1",
// "btnOK"), so the search does not go into other windows; it does go into
// menus, which are windows of their own but belong to this one.
QObject *findControl(QObject *parent, const QString &name)
{
    // All direct children are compared before any of them is entered, so a control lying directly
    // in the window wins over one of the same name deeper down. The first match ends the search,
    // which is why names have to be unique within a window.
    const auto children = parent->children();
    for (QObject *child : children) {
        if (child->objectName() == name)
            return child;
    }
    // Second pass, going down one branch at a time. A child dialog is passed over here with
    // everything in it; without that, looking for "btnOK" from the main window could end in a
    // dialog it owns.
    for (QObject *child : children) {
        if (auto widget = qobject_cast<QWidget *>(child);
            widget && widget->isWindow() && !qobject_cast<QMenu *>(widget))
            continue;
        if (QObject *found = findControl(child, name))
            return found;
    }
    return nullptr;
}

// Tries the control's kinds in turn, since Qt gives them no common caption setter: a menu has a
// title where the others have a text. Any other control is set through its "text" property, but
// only if its class declares one, because setProperty with an undeclared name would merely attach
// a dynamic property that shows nowhere. A control of no matching kind stays as it is.
void setCaption(QObject *control, const QString &text)
{
    if (auto button = qobject_cast<QAbstractButton *>(control))
        button->setText(text);
    else if (auto label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto menu = qobject_cast<QMenu *>(control))
        menu->setTitle(text);
    else if (auto action = qobject_cast<QAction *>(control))
        action->setText(text);
    else if (control->metaObject()->indexOfProperty("text") >= 0)
        control->setProperty("text", text);
}

// Actions are handled apart because they are not widgets yet have a tool tip of their own.
void setHint(QObject *control, const QString &text)
{
    if (auto widget = qobject_cast<QWidget *>(control))
        widget->setToolTip(text);
    else if (auto action = qobject_cast<QAction *>(control))
        action->setToolTip(text);
}

// The heading belongs to the view's model, so the model has to be in place by then. With three
// columns, 0 to 2 are set and 3 would be ignored.
void setColumnTitle(QObject *control, int column, const QString &text)
{
    if (auto view = qobject_cast<QAbstractItemView *>(control)) {
        if (QAbstractItemModel *model = view->model(); model && column < model->columnCount())
            model->setHeaderData(column, Qt::Horizontal, text);
    }
}

// The codec list's entries carry their codec index, which the key names;
// their places in the list may differ from it.
void setItemText(QObject *control, int index, const QString &text)
{
    if (auto list = qobject_cast<QComboBox *>(control)) {
        // findData gives -1 when no entry carries the number. For the key ending in Items[8], an
        // entry with data 8 at position 3 is renamed at position 3; in a list without data,
        // position 8 is taken.
        const int carrying = list->findData(index);
        const int position = carrying >= 0 ? carrying : index;
        // Concerns the fallback: position 8 in a list of eight entries, 0 to 7, is past the end,
        // and nothing is renamed.
        if (position < list->count())
            list->setItemText(position, text);
    }
}

// Reaches widgets only; an action named in such a row would be left unchanged.
void setAccessibleName(QObject *control, const QString &text)
{
    if (auto widget = qobject_cast<QWidget *>(control))
        widget->setAccessibleName(text);
}

void setAccessibleDescription(QObject *control, const QString &text)
{
    if (auto widget = qobject_cast<QWidget *>(control))
        widget->setAccessibleDescription(text);
}

// Takes the page, not the tab widget, because the table names pages. The tab is then found by
// asking the enclosing tab widget for the page's index, so reordering the tabs needs no change
// here.
void setTabTitle(QObject *control, const QString &text)
{
    auto page = qobject_cast<QWidget *>(control);
    if (!page)
        return;
    // A page of a QTabWidget sits in the tab widget's page stack.
    for (QWidget *parent = page->parentWidget(); parent; parent = parent->parentWidget()) {
        // The nearest tab widget decides. If the page is not one of its own tabs, indexOf gives -1
        // and the search still ends, so a tab of an outer tab widget is never retitled by mistake.
        if (auto tabs = qobject_cast<QTabWidget *>(parent)) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                tabs->setTabText(index, text);
            return;
        }
    }
}

} // namespace

// May be called again at each language switch: every setter replaces the whole text, so nothing
// builds up from earlier calls.
void SetLanguage()
{
    for (const Row &row : Rows) {
        const QString text = LanguageText(QString::fromLatin1(row.key), QString::fromLatin1(row.english));
        QWidget *window = findWindow(QString::fromLatin1(row.window));
        // A window not created yet is skipped without a message and keeps its own texts until the
        // next call made while it exists.
        if (!window)
            continue;
        // Has to come before the control search. The null control name would become an empty
        // string there, and that equals the object name of any unnamed child.
        if (row.target == Target::Title) {
            window->setWindowTitle(text);
            continue;
        }
        QObject *control = findControl(window, QString::fromLatin1(row.control));
        // A name in the table that matches no control is passed over silently, so after renaming a
        // control its rows must be changed as well.
        if (!control)
            continue;
        switch (row.target) {
        case Target::Text:
            setCaption(control, text);
            break;
        case Target::Hint:
            setHint(control, text);
            break;
        case Target::Column:
            setColumnTitle(control, row.column, text);
            break;
        // Here column carries the entry's number, so the order of such rows is free:
        // cbAudioTrack's stand as 0, 2, 1.
        case Target::Item:
            setItemText(control, row.column, text);
            break;
        case Target::Tab:
            // The padding is added to the fresh text, not to the title now shown, so it stays at
            // two spaces a side however often the language changes.
            setTabTitle(control, QStringLiteral("  ") + text + QStringLiteral("  "));
            break;
        case Target::Name:
            setAccessibleName(control, text);
            break;
        case Target::About:
            setAccessibleDescription(control, text);
            break;
        // Title rows have already left the loop above; the case only keeps the switch complete.
        case Target::Title:
            break;
        }
    }
    // Runs after the whole table, when the labels already hold their new captions. A window that
    // receives rows under a new name has to be added to this list too.
    for (const char *window : {"Form1", "FrmSettings", "FrmEncoderOptions", "FrmUpdate2"}) {
        if (QWidget *found = findWindow(QString::fromLatin1(window)))
            NameInnerEditors(found);
    }
}
