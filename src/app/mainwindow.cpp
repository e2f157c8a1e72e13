#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "app/encoderlogwindow.h"
#include "app/joblistmodel.h"
#include "app/namepreview.h"
#include "app/outputfolder.h"
#include "app/videofiles.h"
#include "buildconfig.h"
#include "cli/convertoptions.h"
#include "common/filenames.h"
#include "common/handlererror.h"
#include "common/localfiles.h"
#include "common/opendocument.h"
#include "common/sound.h"
#include "common/videosearch.h"
#include "conversion/batch/batch.h"
#include "conversion/batch/job.h"
#include "conversion/encoder/encodercommand.h"
#include "conversion/formats/audioformats.h"
#include "conversion/output/nametemplate.h"
#include "conversion/output/outputnaming.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "settings/windows/encoderoptionswindow.h"
#include "settings/windows/settingswindow.h"
#include "system/desktop.h"
#include "system/poweroff.h"
#include "update/updatewindow.h"
#include "widgets/windowhelpers.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

// The artwork lives in this static library; its resources must be registered
// by hand (outside any namespace, as Q_INIT_RESOURCE wants).
static void initArtwork()
{
    Q_INIT_RESOURCE(images);
}

namespace {

// The role of a preset's entry in the codec list that holds its place among
// the presets; the entry holds no codec index.
constexpr int kPresetPlaceRole = Qt::UserRole + 1;

// Draws the Job list's grid: a light line right of every cell and under every row.
class GridLinesDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(226, 226, 226));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// The web-site address as the banner shows it: without the scheme and the final '/'.
QString displayedAddress(const QString &url)
{
    QString text = url;
    const int scheme = text.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        text = text.mid(scheme + 3);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The picture named for the screen's density: above 100 % the one drawn at
// twice the size, brought to the exact density, so that it stays sharp.
QPixmap artwork(const QString &name, qreal ratio)
{
    const QPixmap plain(QStringLiteral(":/images/%1.png").arg(name));
    if (ratio <= 1.0)
        return plain;
    QPixmap dense(QStringLiteral(":/images/%1@2x.png").arg(name));
    if (dense.isNull())
        return plain;
    if (!qFuzzyCompare(ratio, 2.0))
        dense = dense.scaled((QSizeF(plain.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    dense.setDevicePixelRatio(ratio);
    return dense;
}

} // namespace

QString ApplicationTitle()
{
    return QStringLiteral("Audiolyth");
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , m_jobs(std::make_unique<Jobs>())
{
    initArtwork();
    ui->setupUi(this);
    m_jobList = new JobListModel(*m_jobs, this);
    ui->Lv->setModel(m_jobList);
    m_batch = new Batch(*m_jobs);
    connect(m_batch, &Batch::started, this, &MainWindow::batchStarted);
    connect(m_batch, &Batch::warning, this, &MainWindow::showWarning);
    connect(m_batch, &Batch::progressChanged, this, &MainWindow::showProgress);
    connect(m_batch, &Batch::pausedChanged, this, &MainWindow::showPaused);
    connect(m_batch, &Batch::finished, this, &MainWindow::batchFinished);
    // Rows that come, go or change may give a batch its first row to convert
    // again, or take its last.
    connect(m_jobs.get(), &Jobs::changed, this, &MainWindow::updateConvertAgain);
    connect(m_jobs.get(), &Jobs::appended, this, &MainWindow::updateConvertAgain);
    connect(m_jobs.get(), &Jobs::removed, this, &MainWindow::updateConvertAgain);
    connect(m_jobs.get(), &Jobs::reset, this, &MainWindow::updateConvertAgain);
    // Each change of these reaches a running batch, which takes it from its next file on.
    connect(ui->cbAudioCodec, &QComboBox::currentIndexChanged, this, &MainWindow::codecListMoved);
    connect(ui->edOutputDir, &QLineEdit::textChanged, this, &MainWindow::choicesChanged);
    styleControls();
    bindHandlers();
    bindKeys();
    // The Job list is what the window is about; a keyboard user starts there.
    ui->Lv->setFocus();
}

MainWindow::~MainWindow()
{
    delete m_batch; // before the jobs it runs
    // The list goes before the jobs it shows.
    ui->Lv->setModel(nullptr);
    delete m_jobList;
    m_jobs.reset(); // deletes the rows' kept logs
}

void MainWindow::styleControls()
{
    // A fixed frame: system menu, minimise and close, but neither maximise nor resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The client area's fixed size is in the .ui file; the frame follows it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui->Label1->setText(displayedAddress(QStringLiteral(AUDIOLYTH_WEBSITE_URL)));
    // A longer address than the banner's space still shows whole.
    ui->Label1->resize(qMax(ui->Label1->width(), ui->Label1->sizeHint().width()),
                       qMax(ui->Label1->height(), ui->Label1->sizeHint().height()));
    showArtwork();
    ui->Label1->installEventFilter(this);
    ui->Image2->installEventFilter(this);

    // Each entry carries its codec index: the list's order is not the index's.
    for (const AudioFormat &format : AudioFormats())
        ui->cbAudioCodec->addItem(format.name, format.codecIndex);
    ui->cbAudioCodec->setCurrentIndex(0);

    QTreeView *list = ui->Lv;
    list->setItemDelegate(new GridLinesDelegate(list));
    list->setColumnWidth(0, 348);
    list->setColumnWidth(1, 110);
    list->setColumnWidth(2, 163);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->header()->setSortIndicatorShown(false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);

    // The separator of the Help menu has a name of its own.
    auto separator = new QAction(this);
    separator->setObjectName(QStringLiteral("N1"));
    separator->setSeparator(true);
    ui->Help1->insertAction(ui->Checkforupdates1, separator);

    // Pause and Resume are the Stop button's menu: a click on the button
    // stops, its arrow offers the pause. The action belongs to the window
    // too, so that its keys work wherever the focus is.
    m_pauseAction = new QAction(this);
    m_pauseAction->setObjectName(QStringLiteral("actPause"));
    m_pauseAction->setEnabled(false);
    addAction(m_pauseAction);
    auto stopMenu = new QMenu(ui->btnStop);
    stopMenu->setObjectName(QStringLiteral("mnuStop"));
    stopMenu->addAction(m_pauseAction);
    // Its text in the language of the moment it shows.
    connect(stopMenu, &QMenu::aboutToShow, this, [this] { showPaused(m_batch->isPaused()); });
    ui->btnStop->setMenu(stopMenu);
    ui->btnStop->setPopupMode(QToolButton::MenuButtonPopup);
    showPaused(false);
}

void MainWindow::showArtwork()
{
    const qreal ratio = devicePixelRatioF();
    ui->Image1->setPixmap(artwork(QStringLiteral("banner"), ratio));
    ui->Image2->setPixmap(artwork(QStringLiteral("badge"), ratio));
}

void MainWindow::bindKeys()
{
    // Each key presses its button, so it does what a click does and nothing
    // while the button is off.
    const auto press = [this](const QKeySequence &keys, QAbstractButton *button, QWidget *scope = nullptr) {
        auto shortcut = new QShortcut(keys, scope ? scope : this);
        if (scope)
            shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    };
    // Delete belongs to the list: in the output folder's field it deletes text.
    press(QKeySequence::Delete, ui->btnRemove, ui->Lv);
    press(QKeySequence::Open, ui->btnAddFiles);
    press(QKeySequence(Qt::CTRL | Qt::Key_Return), ui->btnConvert);
    press(QKeySequence(Qt::CTRL | Qt::Key_Enter), ui->btnConvert);
    press(QKeySequence(Qt::Key_Escape), ui->btnStop);
    // Ctrl+P, as file-transfer programs pause, and the keyboard's Pause key.
    m_pauseAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_Pause)});
    // F10 opens the menu bar's first menu, as on the desktop's own programs;
    // the arrows go on from there.
    auto menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        ui->MainMenu1->setActiveAction(ui->Menu1->menuAction());
        // Its first item is chosen, so that Return opens it at once.
        ui->Menu1->setActiveAction(ui->Menu1->actions().value(0));
    });
}

void MainWindow::bindHandlers()
{
    connect(ui->btnAddFiles, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::addFiles));
    connect(ui->btnRemove, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::removeSelectedJobs));
    connect(ui->btnClearAll, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::clearJobs));
    connect(ui->btnConvert, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::convert));
    connect(ui->btnStop, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::stop));
    connect(m_pauseAction, &QAction::triggered, this, GuardedHandler(this, &MainWindow::pauseOrResume));
    connect(ui->btnBrowse, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::chooseOutputFolder));
    connect(ui->btnOpenFolder, &QAbstractButton::clicked, this, GuardedHandler(this, &MainWindow::openOutputFolder));
    connect(ui->btnEncoderOptions, &QAbstractButton::clicked, this,
            GuardedHandler(this, &MainWindow::showEncoderOptions));
    connect(ui->cbxBesideVideo, &QCheckBox::toggled, this, GuardedHandler(this, &MainWindow::applyBesideVideo));
    connect(ui->Lv, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = index.row();
        GuardedCall([this, row] { ShowEncoderLog(row); });
    });
    connect(ui->Lv, &QWidget::customContextMenuRequested, this, &MainWindow::showRowMenu);
    connect(ui->Settings1, &QAction::triggered, this, GuardedHandler(this, &MainWindow::showSettings));
    connect(ui->ConvertFailedAgain1, &QAction::triggered, this, GuardedHandler(this, &MainWindow::convertFailedAgain));
    connect(ui->Exit1, &QAction::triggered, this, GuardedHandler(this, &MainWindow::exitProgram));
    connect(ui->FollowusonFacebook1, &QAction::triggered, this, GuardedHandler(this, &MainWindow::openFacebookPage));
    connect(ui->Visitourwebsite1, &QAction::triggered, this, GuardedHandler(this, &MainWindow::openWebsite));
    connect(ui->Checkforupdates1, &QAction::triggered, this, GuardedHandler(this, &MainWindow::checkForUpdates));
}

void MainWindow::setWindows(UpdateWindow *update, EncoderOptionsWindow *encoderOptions, SettingsWindow *settings)
{
    m_update = update;
    m_encoderOptions = encoderOptions;
    m_settings = settings;
    if (encoderOptions) {
        connect(encoderOptions, &EncoderOptionsWindow::choicesChanged, this, &MainWindow::choicesChanged);
        connect(encoderOptions, &EncoderOptionsWindow::presetsChanged, this,
                GuardedHandler(this, &MainWindow::listPresets));
        if (!m_namePreview)
            m_namePreview = new NamePreview(this);
        encoderOptions->setNamePreview([this](const QString &nameTemplate) { return namePreviewOf(nameTemplate); });
        connect(m_namePreview, &NamePreview::changed, encoderOptions, &EncoderOptionsWindow::showNamePreview);
    }
    // The built-in presets' names are the program's, in its language.
    if (settings)
        connect(settings, &SettingsWindow::languageSwitched, this, GuardedHandler(this, &MainWindow::listPresets));
    GuardedCall([this] { listPresets(); });
}

void MainWindow::listPresets()
{
    QComboBox *list = ui->cbAudioCodec;
    const int formats = int(AudioFormats().size());
    while (list->count() > formats)
        list->removeItem(formats);
    ui->cbAudioCodec->setFirstPreset(-1);
    m_presets = Preferences().presets();
    if (m_presets.isEmpty())
        return;
    list->insertSeparator(formats);
    ui->cbAudioCodec->setFirstPreset(formats + 1);
    for (int place = 0; place < m_presets.size(); ++place) {
        list->addItem(ShownText(PresetShownName(m_presets.at(place))));
        list->setItemData(list->count() - 1, place, kPresetPlaceRole);
    }
}

void MainWindow::codecListMoved(int position)
{
    const QVariant place = ui->cbAudioCodec->itemData(position, kPresetPlaceRole);
    if (!place.isValid()) {
        choicesChanged();
        return;
    }
    const int chosen = place.toInt();
    GuardedCall([this, chosen] { choosePreset(chosen); });
}

void MainWindow::choosePreset(int place)
{
    if (place < 0 || place >= m_presets.size())
        return;
    const Preset preset = m_presets.at(place);
    // The format first: from here on the list holds a codec index again,
    // also for the batch that the options' changes reach.
    ui->cbAudioCodec->setCurrentIndex(qMax(0, ui->cbAudioCodec->findData(preset.codecIndex)));
    if (m_encoderOptions)
        m_encoderOptions->applyPreset(preset);
}

UpdateWindow *MainWindow::updateWindow() const
{
    return m_update;
}

EncoderOptionsWindow *MainWindow::encoderOptionsWindow() const
{
    return m_encoderOptions;
}

SettingsWindow *MainWindow::settingsWindow() const
{
    return m_settings;
}

QTreeView *MainWindow::jobList() const
{
    return ui->Lv;
}

QLineEdit *MainWindow::edOutputDir() const
{
    return ui->edOutputDir;
}

QComboBox *MainWindow::cbAudioCodec() const
{
    return ui->cbAudioCodec;
}

QCheckBox *MainWindow::cbxBesideVideo() const
{
    return ui->cbxBesideVideo;
}

QProgressBar *MainWindow::progressBar() const
{
    return ui->ProgressBar1;
}

QLabel *MainWindow::lblBatch() const
{
    return ui->lblBatch;
}

// ---------------------------------------------------------------- output folder

void MainWindow::loadOutputFolder()
{
    const Preferences preferences;
    ui->cbxBesideVideo->setChecked(preferences.saveBesideVideo());
    const QString folder = preferences.startingOutputFolder();
    ui->edOutputDir->setText(folder);
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}

void MainWindow::chooseOutputFolder()
{
    const QString title = LanguageText(QStringLiteral("sMex4"), QStringLiteral("Select a folder"));
    QString folder;
    if (!BrowseForFolder(title, this, &folder))
        return;
    ui->edOutputDir->setText(WithTrailingSlash(folder));
    Preferences().setOutputFolder(ui->edOutputDir->text());
}

void MainWindow::openOutputFolder()
{
    OpenFolder(ui->edOutputDir->text());
}

void MainWindow::applyBesideVideo()
{
    const bool beside = ui->cbxBesideVideo->isChecked();
    ui->edOutputDir->setEnabled(!beside);
    ui->btnBrowse->setEnabled(!beside);
    ui->btnOpenFolder->setEnabled(!beside);
    Preferences().setSaveBesideVideo(beside);
}

// ---------------------------------------------------------------- Job list

void MainWindow::addFiles(const QStringList &paths)
{
    QList<JobFile> files;
    files.reserve(paths.size());
    for (const QString &path : paths)
        files.append({path, FileSize(path), QString()});
    m_jobs->append(files);
}

void MainWindow::addPaths(const QStringList &paths)
{
    // A folder's subfolders count only where they are kept: otherwise their
    // videos would all come into one heap.
    const FolderSearch search =
        m_settings && m_settings->keepFolders() ? FolderSearch::WholeTree : FolderSearch::TopOnly;
    // Each file is looked at once: the look that tells files from folders
    // also gives the size.
    QList<JobFile> files;
    for (const DroppedFile &dropped : VideosOfDrop(paths, MissingPaths::Left, search))
        files.append({dropped.path, dropped.size, KeptSubfolder(dropped.addedFolder, dropped.path)});
    m_jobs->append(files);
}

void MainWindow::addFiles()
{
    const QStringList files = AskForFiles(this, VideoFileFilter());
    addFiles(files);
}

QList<int> MainWindow::selectedRows() const
{
    QList<int> rows;
    const QItemSelection selection = ui->Lv->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    return rows;
}

void MainWindow::removeSelectedJobs()
{
    m_jobs->remove(selectedRows());
}

void MainWindow::clearJobs()
{
    m_jobs->clear();
}

QString MainWindow::FailedLogOf(int row) const
{
    return row >= 0 && row < m_jobs->count() ? m_jobs->at(row).outcome.keptLog : QString();
}

void MainWindow::ShowEncoderLog(int row)
{
    const QString log = FailedLogOf(row);
    if (log.isEmpty())
        return;
    auto window = new EncoderLogWindow(log, jobPath(row), this);
    window->show();
}

void MainWindow::showRowMenu(const QPoint &position)
{
    const QModelIndex index = ui->Lv->indexAt(position);
    if (!index.isValid())
        return;
    const int row = index.row();
    QMenu menu(this);
    QAction *showLog =
        menu.addAction(LanguageText(QStringLiteral("sMenuShowEncoderLog"), QStringLiteral("Show encoder log")));
    showLog->setEnabled(!FailedLogOf(row).isEmpty());
    connect(showLog, &QAction::triggered, this, [this, row] { GuardedCall([this, row] { ShowEncoderLog(row); }); });
    QAction *again = menu.addAction(LanguageText(QStringLiteral("sMenuConvertAgain"), QStringLiteral("Convert again")));
    again->setEnabled(!isConverting() && !retryableRows(selectedRows()).isEmpty());
    connect(again, &QAction::triggered, this, GuardedHandler(this, &MainWindow::convertSelectedAgain));
    menu.exec(ui->Lv->viewport()->mapToGlobal(position));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ui->btnAddFiles->isEnabled() || !event->mimeData()->hasUrls())
        return;
    const auto urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void MainWindow::dropEvent(QDropEvent *event)
{
    // Dropping adds as the Add button does, so not while a run holds Add back.
    if (!ui->btnAddFiles->isEnabled())
        return;
    QStringList paths;
    const auto urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << LocalPathOfUrl(url);
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    GuardedCall([this, paths] { addPaths(paths); });
}

// ---------------------------------------------------------------- conversion run

void MainWindow::convert()
{
    // The batch goes on by itself; batchEnded() tells when it is over.
    const BatchOptions options = batchOptions();
    m_oneAtATime = options.simultaneous <= 1;
    m_batch->start(options);
}

void MainWindow::convertFailedAgain()
{
    QList<int> rows;
    for (int row = 0; row < m_jobs->count(); ++row)
        rows << row;
    convertAgain(retryableRows(rows));
}

void MainWindow::convertSelectedAgain()
{
    convertAgain(retryableRows(selectedRows()));
}

void MainWindow::convertAgain(const QList<int> &rows)
{
    if (rows.isEmpty() || isConverting())
        return;
    const BatchOptions options = batchOptions();
    m_oneAtATime = options.simultaneous <= 1;
    m_batch->start(options, rows);
}

QList<int> MainWindow::retryableRows(const QList<int> &rows) const
{
    QList<int> retryable;
    for (const int row : rows) {
        if (row >= 0 && row < m_jobs->count() && m_jobs->at(row).isRetryable())
            retryable << row;
    }
    std::sort(retryable.begin(), retryable.end());
    return retryable;
}

void MainWindow::updateConvertAgain()
{
    // A running batch changes its rows all the time; whatever it leaves is
    // looked at once it is over.
    if (isConverting()) {
        ui->ConvertFailedAgain1->setEnabled(false);
        return;
    }
    bool any = false;
    for (int row = 0; row < m_jobs->count() && !any; ++row)
        any = m_jobs->at(row).isRetryable();
    ui->ConvertFailedAgain1->setEnabled(any);
}

void MainWindow::batchStarted()
{
    setToolButtons(ToolButtonMoment::RunStarts);
    setProgressPosition(0);
    setProgressMaximum(0);
}

BatchOptions MainWindow::batchOptions() const
{
    BatchChoices chosen;
    const EncoderSettings settings = encoderSettings();
    chosen.codecIndex = settings.codecIndex;
    chosen.bitrateIndex = settings.bitrateIndex;
    chosen.samplingRateIndex = settings.samplingRateIndex;
    chosen.opusSamplingRateIndex = settings.opusSamplingRateIndex;
    chosen.channelIndex = settings.channelIndex;
    chosen.volumeBoost = settings.volumeBoost;
    chosen.evenLoudness = settings.evenLoudness;
    chosen.loudnessTarget = settings.loudnessTarget;
    chosen.keepTags = settings.keepTags;
    chosen.trackChoice = settings.trackChoice;
    chosen.trackLanguage = settings.trackLanguage;
    chosen.nameTemplate = settings.nameTemplate;
    chosen.splitChapters = settings.splitChapters;
    chosen.outputFolder = outputFolderText();
    chosen.besideSource = saveBesideSource();
    chosen.skipConverted = m_settings && m_settings->skipConverted();
    chosen.keepFolders = m_settings && m_settings->keepFolders();
    chosen.keepDates = m_settings && m_settings->keepDates();
    chosen.simultaneous = m_settings ? m_settings->simultaneousConversions() : 1;
    chosen.keepMachineAwake = true;
    chosen.writesProgramsLog = true;
    return MakeBatchOptions(Preferences(), chosen, MostSimultaneousConversions());
}

void MainWindow::choicesChanged()
{
    if (m_batch->isRunning())
        m_batch->setOptions(batchOptions());
}

void MainWindow::batchFinished(const BatchSummary &summary)
{
    Q_UNUSED(summary)
    // One at a time, the end of the last file has emptied the bar already.
    if (!m_oneAtATime)
        setProgressPosition(0);
    if (shutdownWhenDone())
        ShutdownComputer();
    if (playSoundWhenDone()) {
        const QString sound = ProgramFolder() + QStringLiteral("sound/success.wav");
        if (QFileInfo::exists(sound))
            PlaySoundSync(sound);
    }
    setToolButtons(ToolButtonMoment::RunEnds);
    runEnded();
}

// One at a time the bar follows the file, empty until its duration is known;
// several at once it shows the batch. A batch whose every file has dropped
// out leaves it as it was.
void MainWindow::showProgress(const BatchProgress &progress)
{
    if (m_oneAtATime) {
        setProgressMaximum(progress.fileSeconds);
        setProgressPosition(progress.fileDone);
    } else if (progress.totalSeconds > 0) {
        setProgressMaximum(qRound(progress.totalSeconds));
        setProgressPosition(qRound(progress.doneSeconds));
    }
    if (progress.fraction >= 0 && m_batch->isRunning())
        Desktop::ShowTaskbarProgress(qBound(0.0, progress.fraction, 1.0), true);
    ui->lblBatch->setText(progress.line);
}

void MainWindow::runEnded()
{
    // A close that came during the batch ended it and was held back until
    // now, so that the window stayed on screen until the rows were settled.
    if (m_closeWhenRunEnds) {
        m_closeWhenRunEnds = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    emit batchEnded();
}

bool MainWindow::isConverting() const
{
    return m_batch->isRunning();
}

const RunState &MainWindow::runState() const
{
    return m_batch->state();
}

void MainWindow::stop()
{
    setToolButtons(ToolButtonMoment::StopPressed);
    m_batch->stop();
}

void MainWindow::pauseOrResume()
{
    if (m_batch->isPaused())
        m_batch->resume();
    else
        m_batch->pause();
}

// The menu's entry offers the other of the two; the rows and the batch line
// say that the batch is paused, and the taskbar's bar stands still.
void MainWindow::showPaused(bool paused)
{
    m_pauseAction->setText(paused ? LanguageText(QStringLiteral("sMenuResume"), QStringLiteral("Resume"))
                                  : LanguageText(QStringLiteral("sMenuPause"), QStringLiteral("Pause")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every way of closing (close box, Alt+F4, the window menu, Exit, the
    // end of the program) passes here. Whatever window is open goes, and a
    // batch ends at once; the window closes once it has.
    CloseOtherWindows(this);
    const bool duringBatch = m_batch->isRunning();
    if (duringBatch)
        m_closeWhenRunEnds = true;
    m_batch->close();
    if (duringBatch) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_quitWhenClosed)
        QCoreApplication::exit(0);
}

void MainWindow::EndProgram()
{
    m_quitWhenClosed = true;
    close();
}

int MainWindow::jobCount() const
{
    return m_jobs->count();
}

QString MainWindow::jobPath(int row) const
{
    return row >= 0 && row < m_jobs->count() ? m_jobs->at(row).path : QString();
}

void MainWindow::setJobStatus(int row, const QString &status)
{
    m_jobList->setStatusText(row, status);
}

QString MainWindow::outputFolderText() const
{
    return ui->edOutputDir->text();
}

EncoderSettings MainWindow::encoderSettings() const
{
    EncoderSettings settings;
    settings.codecIndex = ui->cbAudioCodec->currentIndex() < 0 ? -1 : ui->cbAudioCodec->currentData().toInt();
    if (m_encoderOptions) {
        settings.bitrateIndex = m_encoderOptions->bitrateIndex();
        settings.samplingRateIndex = m_encoderOptions->samplingRateIndex();
        settings.opusSamplingRateIndex = m_encoderOptions->opusSamplingRateIndex();
        settings.channelIndex = m_encoderOptions->channelIndex();
        settings.volumeBoost = m_encoderOptions->volumeBoost();
        settings.evenLoudness = m_encoderOptions->evenLoudness();
        settings.loudnessTarget = m_encoderOptions->loudnessTarget();
        settings.keepTags = m_encoderOptions->keepTags();
        settings.trackChoice = m_encoderOptions->audioTrack();
        settings.trackLanguage = m_encoderOptions->trackLanguage();
        settings.nameTemplate = m_encoderOptions->nameTemplate();
        settings.splitChapters = m_encoderOptions->splitChapters();
    }
    return settings;
}

NamePreviewText MainWindow::namePreviewOf(const QString &nameTemplate)
{
    const QString problem = NameTemplateProblem(nameTemplate);
    if (!problem.isEmpty())
        return {problem, false};
    const QModelIndexList selected = ui->Lv->selectionModel()->selectedRows();
    int row = jobCount() > 0 ? 0 : -1;
    if (!selected.isEmpty()) {
        row = std::min_element(selected.cbegin(), selected.cend(), [](const QModelIndex &a, const QModelIndex &b) {
                  return a.row() < b.row();
              })->row();
    }
    if (row < 0)
        return {LanguageText(QStringLiteral("sNamePreviewNone"),
                             QStringLiteral("Preview: add a video to the Job list to see its name here.")),
                true};
    EncoderSettings settings = encoderSettings();
    settings.nameTemplate = nameTemplate;
    const QString name = m_namePreview->nameFor(AbsolutePath(jobPath(row)), row, jobCount(), settings);
    return {LanguageText(QStringLiteral("sNamePreview"), QStringLiteral("Preview: %1")).arg(ShownText(name)), true};
}

bool MainWindow::saveBesideSource() const
{
    return ui->cbxBesideVideo->isChecked();
}

bool MainWindow::shutdownWhenDone() const
{
    return m_settings && m_settings->shutdownWhenDone();
}

bool MainWindow::playSoundWhenDone() const
{
    return m_settings ? m_settings->playSoundWhenDone() : true;
}

void MainWindow::showWarning(const QString &text)
{
    // Nothing waits for the answer: the window stays usable.
    OpenMessage(QMessageBox::Warning, ApplicationTitle(), text);
}

void MainWindow::setToolButtons(ToolButtonMoment moment)
{
    switch (moment) {
    case ToolButtonMoment::RunStarts:
        ui->btnAddFiles->setEnabled(false);
        ui->btnConvert->setEnabled(false);
        ui->btnClearAll->setEnabled(false);
        ui->btnRemove->setEnabled(false);
        ui->btnStop->setEnabled(true);
        m_pauseAction->setEnabled(true);
        break;
    case ToolButtonMoment::StopPressed:
        ui->btnAddFiles->setEnabled(true);
        ui->btnConvert->setEnabled(true);
        ui->btnStop->setEnabled(false);
        m_pauseAction->setEnabled(false);
        break;
    case ToolButtonMoment::RunEnds:
        ui->btnAddFiles->setEnabled(true);
        ui->btnConvert->setEnabled(true);
        ui->btnClearAll->setEnabled(true);
        ui->btnRemove->setEnabled(true);
        ui->btnStop->setEnabled(false);
        m_pauseAction->setEnabled(false);
        showPaused(false);
        notifyBatchEnd();
        break;
    }
    updateConvertAgain();
}

// A maximum of 0 would turn Qt's bar into a busy indicator; it is shown as an
// empty bar instead. Positions beyond the maximum fill the bar.
void MainWindow::setProgressMaximum(int seconds)
{
    m_progressMaximum = qMax(seconds, 0);
    ui->ProgressBar1->setRange(0, qMax(m_progressMaximum, 1));
    ui->ProgressBar1->setValue(qMin(ui->ProgressBar1->value(), m_progressMaximum));
}

void MainWindow::setProgressPosition(int seconds)
{
    ui->ProgressBar1->setValue(qBound(0, seconds, m_progressMaximum));
}

void MainWindow::notifyBatchEnd()
{
    Desktop::ShowTaskbarProgress(0, false);
    // A user who looks at the window sees the statuses; one who switched the
    // power-off on will not be there to read a notification.
    if (isActiveWindow() || shutdownWhenDone() || m_batch->state().AppClosing)
        return;
    Desktop::Notification notification;
    notification.summary = ApplicationTitle();
    notification.body =
        LanguageText(QStringLiteral("sNotify1"), QStringLiteral("Conversion finished: %1 converted, %2 failed"))
            .arg(m_batch->summary().converted)
            .arg(m_batch->summary().failed);
    // A click on the notification, or its button, opens the folder that holds
    // the outputs.
    const QString folder = finishedFolder();
    if (!folder.isEmpty()) {
        const QString openFolder = LanguageText(QStringLiteral("sOpenFolder"), QStringLiteral("Open folder"));
        notification.actions = {{QStringLiteral("default"), openFolder}, {QStringLiteral("open-folder"), openFolder}};
        notification.invoked = [folder](const QString &) { GuardedCall([folder] { OpenFolder(folder); }); };
    }
    Desktop::Notify(notification);
}

QString MainWindow::finishedFolder() const
{
    if (!saveBesideSource())
        return outputFolderText();
    const QString first = m_batch->summary().firstOutput;
    return first.isEmpty() ? QString() : QFileInfo(first).absolutePath();
}

// ---------------------------------------------------------------- other windows and links

void MainWindow::showEncoderOptions()
{
    // The window is modal: the codec cannot change while it is shown; a
    // batch goes on behind it.
    if (!m_encoderOptions)
        return;
    const EncoderSettings settings = encoderSettings();
    m_encoderOptions->setOriginalSoundChosen(KeepsOriginalSound(settings));
    // A format that offers rates of its own shows them in the shared list's place.
    const AudioFormat *format = FormatOf(settings.codecIndex);
    m_encoderOptions->setOpusChosen(format && format->rates == RateList::Opus);
    // A preset saved there takes this codec.
    m_encoderOptions->setCodecIndex(settings.codecIndex);
    // For the row selected now.
    m_encoderOptions->showNamePreview();
    m_encoderOptions->showCentered();
}

void MainWindow::showSettings()
{
    if (m_settings)
        m_settings->showOnGeneralPage();
}

void MainWindow::exitProgram()
{
    // Closing sets the run's closing flag, as the close box does.
    close();
}

void MainWindow::checkForUpdates()
{
    if (m_update)
        m_update->ManualCheck();
}

void MainWindow::openFacebookPage()
{
    OpenDocument(QStringLiteral(AUDIOLYTH_FACEBOOK_URL));
}

void MainWindow::openWebsite()
{
    OpenDocument(QStringLiteral(AUDIOLYTH_WEBSITE_URL));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == ui->Label1 || watched == ui->Image2)) {
        auto mouse = static_cast<QMouseEvent *>(event);
        auto label = static_cast<QWidget *>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (watched == ui->Label1)
                GuardedCall([this] { openWebsite(); });
            else
                GuardedCall([this] { openFacebookPage(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Centred on the screen's work area the first time it shows.
    if (!m_placed) {
        m_placed = true;
        showArtwork(); // now on the screen it shows on
        if (QScreen *target = screen()) {
            const QRect area = target->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QMainWindow::showEvent(event);
}
