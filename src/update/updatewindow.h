#pragma once

// The window that announces a newer version, and the update checks: the
// automatic one on the first tick of Timer1, six seconds after creation, and
// the manual one from the main window's Help menu.

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QTimer;

class UpdateWindow : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateWindow(QWidget *parent = nullptr);
    ~UpdateWindow() override;

    // Starts the wait of six seconds before the automatic check; run once
    // after creation.
    void scheduleAutomaticCheck();

    // Whether the user wants to hear of a new version, asked by the automatic
    // check when it runs. Without one the automatic check does nothing.
    void setNotifyChoice(std::function<bool()> choice);

    // One query of the version file; waits at most 8 seconds while the windows
    // stay responsive. Gives the newer version, "", "error1" or "error2".
    QString CheckForUpdates();

    // The automatic check (first tick of Timer1). Runs at most once per run of
    // the program, only while the notify choice says yes and the last usable
    // answer is more than a day old.
    void automaticCheck();

    // The manual check behind Help > "Check for updates".
    void ManualCheck();

    // Yes: opens the product page and closes the window (No just closes it).
    void openProductPage();

    QTimer *automaticCheckTimer() const;
    QLabel *newVersionLabel() const;
    QAbstractButton *btnYes() const;
    QAbstractButton *btnNo() const;

private:
    // Sets the new-version sentence for version in Label2.
    void SetNewVersionText(const QString &version);
    // Shows the window modally, centred over the main window.
    void ShowCentred();

    struct Private;
    std::unique_ptr<Private> d;
};
