#pragma once

// The window that announces a newer version, and the update checks: the
// automatic one on the first tick of Timer1, six seconds after creation, and
// the manual one from the main window's Help menu.

#include <QDialog>

class QTimer;

class TFrmUpdate2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUpdate2(QWidget *parent = nullptr);
    ~TFrmUpdate2() override;

    // Starts Timer1; run once after creation.
    void FormCreate();

    // One query of the version file; waits at most 8 seconds while the windows
    // stay responsive. Gives the newer version, "", "error1" or "error2".
    QString CheckForUpdates();

    // The automatic check (first tick of Timer1).
    void Timer1Timer();

    // The manual check behind Help > "Check for updates".
    void ManualCheck();

    QTimer *Timer1() const;

private:
    struct Private;
    Private *d;
};

extern TFrmUpdate2 *FrmUpdate2;
