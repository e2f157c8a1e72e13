#pragma once

// The settings window: end-of-batch switches, skipping videos already
// converted, keeping the folders of added folders and the videos' dates,
// update notification and the interface language. Its controls are
// the live settings; every change is stored at once.

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;

class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;

    // Loads the stored choices and applies the stored language to all four
    // windows; run once after creation, when the other three windows exist.
    // A stored value of the wrong type throws HandlerError; the steps after
    // it are skipped, so no language is applied.
    void loadStoredChoices();

    // Shows the window modally on its General page, centred over the main
    // window; returns when it is closed (OK or the close box).
    void showOnGeneralPage();

    bool shutdownWhenDone() const;   // CheckBox2
    bool playSoundWhenDone() const;  // CheckBox1
    bool notifyOnNewVersion() const; // cbxNotifyOnNewVersion
    bool skipConverted() const;      // cbxSkipConverted
    // A video that came in with an added folder goes into the output folder
    // in the folders it lay in (cbxKeepFolders).
    bool keepFolders() const;
    // Each audio file takes its video's date (cbxKeepDates).
    bool keepDates() const;
    // Files converted at once, 1 up to the number of cores (seSimultaneous).
    int simultaneousConversions() const;

    QCheckBox *playSoundBox() const;
    QCheckBox *shutdownBox() const;
    QCheckBox *cbxNotifyOnNewVersion() const;
    QCheckBox *cbxSkipConverted() const;
    QCheckBox *cbxKeepFolders() const;
    QCheckBox *cbxKeepDates() const;
    QComboBox *cbLang() const;
    QSpinBox *seSimultaneous() const;
    QTabWidget *pages() const;

    // Handlers. The six boxes and the number store their new state. switchLanguage stores
    // the language name, makes its file the active language file and
    // relabels all four windows.
    void storePlaySound();
    void storeShutdown();
    void storeNotifyOnNewVersion();
    void storeSkipConverted();
    void storeKeepFolders();
    void storeKeepDates();
    void storeSimultaneous();
    void switchLanguage();

signals:
    // The interface language was switched and every window relabelled.
    void languageSwitched();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
