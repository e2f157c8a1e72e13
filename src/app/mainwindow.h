#pragma once

// The main window: the Job list, the output folder, the codec, the toolbar
// that drives a batch, the menu and the links. It hands the batch its jobs
// and its choices, each change of them as it comes, and shows what the
// batch tells: the statuses, the progress, its warnings and its end, after
// which it does what the user chose for it (the sound, the power-off).

#include "conversion/batch/batchoptions.h"
#include "conversion/batch/runstate.h"
#include "settings/store/preset.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class Batch;
struct BatchProgress;
struct BatchSummary;
class QAction;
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
    // Menu > Convert the failed ones again: a batch of the rows that failed,
    // were stopped, or that a stopped batch never reached (Job::isRetryable),
    // and of no others; completed and skipped rows stay as they are.
    void convertFailedAgain();
    // The row menu's "Convert again": the same for the selected rows.
    void convertSelectedAgain();
    void stop();
    // Pauses a running batch, or resumes a paused one: the Stop button's
    // menu, Ctrl+P and the Pause key.
    void pauseOrResume();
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
    // A preset chosen in the codec list: the list shows its format, and the
    // encoder options take and store its choices; place counts the presets
    // from the list's first one.
    void choosePreset(int place);
    // Lists the stored presets after the formats in the codec list, under
    // the names of the moment; the codec stays as it is.
    void listPresets();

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
    // The formats, then the presets. An entry of a format carries its codec
    // index; a preset's carries none and is never the list's current entry
    // once its choice is done: whatever reads the list finds a codec index.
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
    // Ctrl+P and Pause pause and resume; F10 opens the menu.
    void bindKeys();
    void styleControls();
    // The banner and the badge as sharp as the screen's density allows.
    void showArtwork();
    void showRowMenu(const QPoint &position);
    // Of these rows, those to be converted again, in their order.
    QList<int> retryableRows(const QList<int> &rows) const;
    QList<int> selectedRows() const;
    void convertAgain(const QList<int> &rows);
    // "Convert the failed ones again" is there to choose only while no batch
    // runs and a row is to be converted again.
    void updateConvertAgain();
    // The taskbar progress goes; a notification tells a user who is elsewhere.
    void notifyBatchEnd();
    // Where the last batch's outputs are: the output folder, or beside the
    // videos the folder of the topmost file converted (empty when none was).
    QString finishedFolder() const;
    void runEnded();
    // The codec list moved to an entry: a format is a change of the choices,
    // a preset is applied at once.
    void codecListMoved(int position);

    // Moments at which the window switches its five tool buttons.
    enum class ToolButtonMoment {
        RunStarts,   // Add, Convert, Clear, Remove off, then Stop and its Pause on
        StopPressed, // Add and Convert on, Stop and Pause off
        RunEnds,     // Add, Convert, Clear, Remove on, then Stop and Pause off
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
    void showPaused(bool paused);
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
    QAction *m_pauseAction = nullptr;  // Pause or Resume, in the Stop button's menu
    NamePreview *m_namePreview = nullptr;
    QPointer<UpdateWindow> m_update;
    QPointer<EncoderOptionsWindow> m_encoderOptions;
    QPointer<SettingsWindow> m_settings;
    QList<Preset> m_presets; // as the codec list shows them
    int m_progressMaximum = 100;
    bool m_oneAtATime = true; // the batch converts one file at a time; set at Convert
    bool m_closeWhenRunEnds = false;
    bool m_quitWhenClosed = false;
    bool m_placed = false;
};
