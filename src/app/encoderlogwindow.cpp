#include "app/encoderlogwindow.h"

#include "common/filenames.h"
#include "conversion/encoder/encodercommand.h"
#include "language/language.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A log that an encoder filled with noise may be hundreds of megabytes; the
// reason for a failure is at its end.
const qint64 kShownLogBytes = 4 * 1024 * 1024;

QString LogTail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = file.size();
    QByteArray bytes;
    if (size > kShownLogBytes) {
        file.seek(size - kShownLogBytes);
        bytes = file.readAll();
        // The first line is cut off: it starts after the first line end.
        const qsizetype lineEnd = bytes.indexOf('\n');
        bytes.remove(0, lineEnd + 1);
    } else {
        bytes = file.readAll();
    }
    // Lines end at CR, LF or CR LF, as the run reads them; the text view
    // breaks lines at LF only.
    QString text = DecodeLogText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

EncoderLogWindow::EncoderLogWindow(const QString &logPath, const QString &sourcePath, QWidget *owner)
    : QDialog(owner)
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("FrmEncoderLog"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString caption = LanguageText(QStringLiteral("sCaptionEncoderLog"), QStringLiteral("Encoder log"));
    setWindowTitle(caption + QStringLiteral(" - ") + ShownText(QFileInfo(sourcePath).fileName()));
    m_text->setAccessibleName(caption);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setPlainText(LogTail(logPath));
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    resize(760, 440);
    scrollToEnd();
}

void EncoderLogWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The scroll range is known once the view has its size.
    scrollToEnd();
}

void EncoderLogWindow::scrollToEnd()
{
    m_text->moveCursor(QTextCursor::End);
    m_text->ensureCursorVisible();
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}
