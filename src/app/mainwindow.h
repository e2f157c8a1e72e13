#pragma once

// The main window: the Job list, the output folder, the codec, the toolbar
// that drives a batch, the menu and the links. It hands the batch its jobs
// and its choices, each change of them as it comes, and shows what the
// batch tells: the statuses, the progress, its warnings and its end, after
// which it does what the user chose for it (the sound, the power-off).

#include "conversion/batch/batchoptions.h"
#include "conversion/batch/runstate.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class Batch;
struct BatchProgress;
struct BatchSummary;
class QLabel;
class JobListModel;
class Jobs;
class NamePreview;
struct NamePreviewText;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTreeView;
class EncoderOptionsWindow;
class SettingsWindow;
class UpdateWindow;

namespace Ui {
class MainWindow;
}

// The caption of the program's message boxes.
QString ApplicationTitle();

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Sets cbxBesideVideo as stored, then puts the output folder into
    // edOutputDir: the stored one when it still exists, otherwise
    // Documents/Audiolyth/, which is created when missing. A stored value
    // that cannot be read throws HandlerError; the field then stays empty.
    void loadOutputFolder();

    // The windows this one opens and whose choices the run follows; its
    // children, handed over by CreateWindows().
    void setWindows(UpdateWindow *update, EncoderOptionsWindow *encoderOptions, SettingsWindow *settings);
    UpdateWindow *updateWindow() const;
    EncoderOptionsWindow *encoderOptionsWindow() const;
    SettingsWindow *settingsWindow() const;

    // Handlers, bound to the controls of the same name. A HandlerError leaves
    // them; the binding reports it.
    void addFiles();
    void removeSelectedJobs();
    void clearJobs();
    void convert();
    void stop();
    void chooseOutputFolder();
    void openOutputFolder();
    void showEncoderOptions();
    // Stores the box's state; while it is on, the output folder's field and
    // buttons are off, since each output goes beside its video.
    void applyBesideVideo();
    // Menu > Settings: the settings window on its General page.
    void showSettings();
    // Menu > Exit: closes the window as its close box does.
    void exitProgram();
    // Help > Follow us on Facebook, and a click on the Facebook badge.
    void openFacebookPage();
    // Help > Visit our website, and a click on the address in the banner.
    void openWebsite();
    // Help > Check for updates: the manual check.
    void checkForUpdates();

    // The one way rows enter the Job list: full paths of files, in order, all
    // in one insertion. A path already listed, or given twice, is skipped,
    // paths compared as the file system compares them (letter case counts on
    // Linux, not on Windows or macOS); the others get their type's icon, their
    // size and "Ready...".
    void addFiles(const QStringList &paths);
    // Files and folders handed over by the desktop (dropped, or named on the
    // command line of the first start or of a later one). Relative paths
    // count from the working folder; a folder stands for the video files
    // directly inside it, in name order, and while the folders of added
    // folders are kept for those of its whole tree (VideosOfDrop), each row
    // remembering where its video lay; paths that name nothing are left out.
    void addPaths(const QStringList &paths);

    // Opens the window with the encoder's log kept for the row (its
    // conversion ended in an error); nothing when the row has none. Bound to
    // a double click on the row and to its context menu.
    void ShowEncoderLog(int row);
    // The path of the encoder's log kept for the row; empty when there is none.
    QString FailedLogOf(int row) const;

    // Closes the window as the close box does, then quits the application
    // once the window has closed, whatever other window is open.
    void EndProgram();

    // True while a batch is under way: from Convert until batchEnded().
    bool isConverting() const;
    // The state of the window's conversion run.
    const RunState &runState() const;

    QTreeView *jobList() const;
    QLineEdit *edOutputDir() const;
    QComboBox *cbAudioCodec() const;
    QCheckBox *cbxBesideVideo() const;
    QProgressBar *progressBar() const;
    // The batch as a whole, under the progress bar.
    QLabel *lblBatch() const;

    // The Job list's rows, addressed from 0.
    int jobCount() const;
    QString jobPath(int row) const;
    // Shows a text in the row's Status until its job changes.
    void setJobStatus(int row, const QString &status);
    // The encoder settings as the window and the encoder options show them now.
    EncoderSettings encoderSettings() const;

signals:
    // The batch that Convert started is over, its end-of-batch steps done.
    void batchEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindHandlers();
    // Delete, Ctrl+O, Ctrl+Return and Esc press Remove, Add, Convert and Stop;
    // F10 opens the menu.
    void bindKeys();
    void styleControls();
    // The banner and the badge as sharp as the screen's density allows.
    void showArtwork();
    void showRowMenu(const QPoint &position);
    // The taskbar progress goes; a notification tells a user who is elsewhere.
    void notifyBatchEnd();
    // Where the last batch's outputs are: the output folder, or beside the
    // videos the folder of the topmost file converted (empty when none was).
    QString finishedFolder() const;
    void runEnded();

    // Moments at which the window switches its five tool buttons.
    enum class ToolButtonMoment {
        RunStarts,   // Add, Convert, Clear, Remove off, then Stop on
        StopPressed, // Add and Convert on, Stop off
        RunEnds,     // Add, Convert, Clear, Remove on, then Stop off
    };
    void setToolButtons(ToolButtonMoment moment);
    // The options of a batch started now: the window's choices over the stored ones.
    BatchOptions batchOptions() const;
    // A choice of the codec, the encoder options or the output folder changed:
    // a running batch takes it from its next file on.
    void choicesChanged();
    // What the encoder options window shows under the file-name template: the
    // name the first selected row (else the first row) would get under it,
    // or why it cannot be used.
    NamePreviewText namePreviewOf(const QString &nameTemplate);
    void batchStarted();
    void showProgress(const BatchProgress &progress);
    void batchFinished(const BatchSummary &summary);
    void showWarning(const QString &text);
    QString outputFolderText() const;
    bool saveBesideSource() const;
    bool shutdownWhenDone() const;
    bool playSoundWhenDone() const;
    void setProgressMaximum(int seconds);
    void setProgressPosition(int seconds);

    std::unique_ptr<Ui::MainWindow> ui;
    Batch *m_batch = nullptr;
    std::unique_ptr<Jobs> m_jobs;
    JobListModel *m_jobList = nullptr; // shows m_jobs in ui->Lv
    NamePreview *m_namePreview = nullptr;
    QPointer<UpdateWindow> m_update;
    QPointer<EncoderOptionsWindow> m_encoderOptions;
    QPointer<SettingsWindow> m_settings;
    int m_progressMaximum = 100;
    bool m_oneAtATime = true; // the batch converts one file at a time; set at Convert
    bool m_closeWhenRunEnds = false;
    bool m_quitWhenClosed = false;
    bool m_placed = false;
};
