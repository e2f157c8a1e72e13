/*
 * Asks for the newest version and tells the user about it. Both checks use the same query and sort
 * its answer by text alone: a dot means a newer version, "error" a failure, anything else nothing
 * newer. The automatic check is paced by a time kept in the preferences and shows nothing but a
 * newer version. The manual check neither reads nor changes that time, and reports failures and
 * "nothing newer" in message boxes. The notify choice has to be set before the timer fires.
 */
#include "update/updatewindow.h"

#include "common/opendocument.h"
#include "language/language.h"
#include "settings/store/preferences.h"
#include "update/lastupdatecheck.h"
#include "update/versionquery.h"
#include "widgets/windowhelpers.h"

#include "ui_updatewindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

struct UpdateWindow::Private
{
    Ui::UpdateWindow ui;
    QTimer *timer = nullptr;
    std::function<bool()> notifyChoice;
};

UpdateWindow::UpdateWindow(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    // Title bar with the system menu and the close box only; not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    connect(d->ui.btnYes, &QAbstractButton::clicked, this, &UpdateWindow::openProductPage);
    connect(d->ui.btnNo, &QAbstractButton::clicked, this, &QWidget::close);

    d->timer = new QTimer(this);
    d->timer->setObjectName(QStringLiteral("Timer1"));
    d->timer->setInterval(6000);
    d->timer->setSingleShot(true);
    // The settings store may throw while the check reads or writes its value.
    connect(d->timer, &QTimer::timeout, this, GuardedHandler(this, &UpdateWindow::automaticCheck));
}

// Defined here because unique_ptr needs the complete Private to delete it.
UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::scheduleAutomaticCheck()
{
    // Calling this again before the tick starts the six seconds anew.
    d->timer->start();
}

void UpdateWindow::setNotifyChoice(std::function<bool()> choice)
{
    d->notifyChoice = std::move(choice);
}

QString UpdateWindow::CheckForUpdates()
{
    // Events are handled during the wait, so other handlers of this window, even another check,
    // can run before this returns.
    return QueryVersionFile(VersionQueryWaitMs);
}

void UpdateWindow::automaticCheck()
{
    // Matters when this is called directly: a tick still pending would run the check a second
    // time.
    d->timer->stop();
    // The choice is asked now, not when the timer starts, so a change made during the six seconds
    // counts. The first test is needed because calling an empty std::function throws.
    if (!d->notifyChoice || !d->notifyChoice())
        return;

    Preferences preferences;
    const QString stored = preferences.lastUpdateCheck();
    // With no time stored there is nothing to compare, and the query runs at once.
    if (!stored.isEmpty()) {
        const std::optional<QDateTime> last = ParseCheckTime(stored);
        if (!last) {
            // Replaced so that the next start can compare again; no query now.
            preferences.setLastUpdateCheck(FormatCheckTime(CheckTimeNow()));
            return;
        }
        // A stored time more than a day ahead of the clock also lets the query run, so a clock
        // that was set back does not block the check.
        if (!MoreThanOneDayApart(*last, CheckTimeNow()))
            return;
    }

    const QString result = CheckForUpdates();
    if (result.contains(QLatin1Char('.'))) {
        // Stored before the window opens, because ShowCentred returns only once the window is
        // closed.
        preferences.setLastUpdateCheck(FormatCheckTime(CheckTimeNow()));
        SetNewVersionText(result);
        // A window already on screen gets the new sentence but is not run modally a second time.
        if (!isVisible())
            ShowCentred();
    } else if (result.isEmpty()) {
        preferences.setLastUpdateCheck(FormatCheckTime(CheckTimeNow()));
    }
    // A failure records nothing, so the next start asks again.
}

void UpdateWindow::ManualCheck()
{
    const QString result = CheckForUpdates();
    if (result.contains(QLatin1Char('.'))) {
        // A check run during the wait may already be showing the window.
        if (isVisible())
            return;
        SetNewVersionText(result);
        ShowCentred();
    } else if (result.contains(QLatin1String("error"))) {
        ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"),
                    LanguageText(QStringLiteral("sUpdate1"),
                                 QStringLiteral("Connection error: check your Internet connection or firewall.")));
    } else {
        ShowMessage(QMessageBox::Information, QStringLiteral("Information"),
                    LanguageText(QStringLiteral("sUpdate2"), QStringLiteral("You already have the latest version.")));
    }
}

void UpdateWindow::openProductPage()
{
    // Closing the window also ends the exec() in ShowCentred.
    OpenDocument(ProductPageUrl());
    close();
}

QTimer *UpdateWindow::automaticCheckTimer() const
{
    // The window owns the timer as its parent, so the pointer is valid only as long as the window.
    return d->timer;
}

QLabel *UpdateWindow::newVersionLabel() const
{
    return d->ui.Label2;
}

QAbstractButton *UpdateWindow::btnYes() const
{
    return d->ui.btnYes;
}

QAbstractButton *UpdateWindow::btnNo() const
{
    return d->ui.btnNo;
}

void UpdateWindow::SetNewVersionText(const QString &version)
{
    QString sentence =
        LanguageText(QStringLiteral("sUpdate3"), QStringLiteral("The new version %S is available for download."));
    // Ignoring case lets a translation write "%s" as well. Version 1.3 appears as "v1.3".
    sentence.replace(QStringLiteral("%S"), QStringLiteral("v") + version, Qt::CaseInsensitive);
    d->ui.Label2->setText(sentence);
}

void UpdateWindow::ShowCentred()
{
    // Has to come first, as exec() blocks until the window closes.
    CenterOverOwner(this);
    exec();
}
