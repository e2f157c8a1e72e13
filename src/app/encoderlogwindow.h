#pragma once

// The window that shows the encoder's log kept for a failed row: read-only,
// scrolled to the end, where the encoder says why it failed.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class EncoderLogWindow : public QDialog
{
    Q_OBJECT
public:
    // Shows the log at logPath, decoded as the run decodes its logs. Of a
    // log too big to show whole only the end is shown. The window deletes
    // itself when closed.
    EncoderLogWindow(const QString &logPath, const QString &sourcePath, QWidget *owner);

    QPlainTextEdit *text() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scrollToEnd();

    QPlainTextEdit *m_text;
};
