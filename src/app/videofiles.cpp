#include "app/videofiles.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {
OpenFilesDialog &openFilesDialog()
{
    static OpenFilesDialog dialog;
    return dialog;
}
} // namespace

QString VideoFileFilter()
{
    QStringList patterns;
    for (const QString &extension : VideoFileExtensions())
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("Video Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString AnyCaseFilter(const QString &filter)
{
    static const QRegularExpression withPatterns(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    QStringList filters = filter.split(QStringLiteral(";;"));
    for (QString &one : filters) {
        const QRegularExpressionMatch match = withPatterns.match(one);
        if (!match.hasMatch())
            continue;
        QStringList anyCase;
        for (const QString &pattern : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString letters;
            for (const QChar c : pattern) {
                const QChar lower = c.toLower();
                const QChar upper = c.toUpper();
                if (lower == upper)
                    letters += c;
                else
                    letters += QLatin1Char('[') + lower + upper + QLatin1Char(']');
            }
            anyCase << letters;
        }
        one += QStringLiteral(" (%1)").arg(anyCase.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

void SetOpenFilesDialog(OpenFilesDialog dialog)
{
    openFilesDialog() = std::move(dialog);
}

QStringList AskForFiles(QWidget *owner, const QString &filter)
{
    if (openFilesDialog())
        return openFilesDialog()(owner, filter);
    QFileDialog dialog(owner, QString(), QString(), AnyCaseFilter(filter));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
