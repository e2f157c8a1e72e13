#pragma once

// The main window: the Job list, the output folder, the codec, the toolbar
// that drives a conversion run, the menu and the links. It hosts the run: the
// run reads the Job list and the settings from its controls and writes the
// statuses, the progress and the button states back into them.

#include "conversion/batch/runhost.h"
#include "conversion/batch/runstate.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class ConversionRun;
class QLabel;
class JobListModel;
class Jobs;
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

class MainWindow : public QMainWindow, public RunHost
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Sets cbxBesideVideo as stored, then puts the output folder into
    // edOutputDir: the stored one when it still exists, otherwise
    // Documents/Audiolyth/, which is created when missing. A stored value
    // that cannot be read throws HandlerError; the field then stays empty.
    void FormCreate();

    // The windows this one opens and whose choices the run follows; its
    // children, handed over by CreateWindows().
    void setWindows(UpdateWindow *update, EncoderOptionsWindow *encoderOptions, SettingsWindow *settings);
    UpdateWindow *updateWindow() const;
    EncoderOptionsWindow *encoderOptionsWindow() const;
    SettingsWindow *settingsWindow() const;

    // Handlers, bound to the controls of the same name. A HandlerError leaves
    // them; the binding reports it.
    void btnAddFilesClick();
    void btnRemoveClick();
    void btnClearAllClick();
    void btnConvertClick();
    void btnStopClick();
    void btnBrowseClick();
    void btnOpenFolderClick();
    void btnEncoderOptionsClick();
    // Stores the box's state; while it is on, the output folder's field and
    // buttons are off, since each output goes beside its video.
    void cbxBesideVideoClick();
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
    void AddFiles(const QStringList &paths);
    // Files and folders handed over by the desktop (dropped, or named on the
    // command line of the first start or of a later one). Relative paths
    // count from the working folder; a folder stands for the video files
    // directly inside it, in name order, and while the folders of added
    // folders are kept for those of its whole tree (VideosOfDrop), each row
    // remembering where its video lay; paths that name nothing are left out.
    void AddPaths(const QStringList &paths);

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

    QTreeView *Lv() const;
    QLineEdit *edOutputDir() const;
    QComboBox *cbAudioCodec() const;
    QCheckBox *cbxBesideVideo() const;
    QProgressBar *ProgressBar1() const;
    // The batch as a whole, under the progress bar.
    QLabel *lblBatch() const;

    // RunHost
    int jobCount() const override;
    QString jobPath(int row) const override;
    void setJobStatus(int row, const QString &status) override;
    QString outputFolderText() const override;
    QString jobSubfolder(int row) const override;
    EncoderSettings encoderSettings() const override;
    bool saveBesideSource() const override;
    bool skipConverted() const override;
    void setFailedLog(int row, const QString &logPath) override;
    bool shutdownWhenDone() const override;
    bool playSoundWhenDone() const override;
    void showWarning(const QString &text) override;
    void setToolButtons(ToolButtonMoment moment) override;
    void setProgressMaximum(int seconds) override;
    void setProgressPosition(int seconds) override;
    void setBatchLine(const QString &text) override;
    void setBatchProgress(double fraction) override;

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

    std::unique_ptr<Ui::MainWindow> ui;
    ConversionRun *m_run;
    std::unique_ptr<Jobs> m_jobs;
    JobListModel *m_jobList = nullptr; // shows m_jobs in ui->Lv
    QPointer<UpdateWindow> m_update;
    QPointer<EncoderOptionsWindow> m_encoderOptions;
    QPointer<SettingsWindow> m_settings;
    int m_progressMaximum = 100;
    bool m_closeWhenRunEnds = false;
    bool m_quitWhenClosed = false;
    bool m_placed = false;
    bool m_keepFolders = false; // the batch keeps the folders of added folders; read at Convert
};
