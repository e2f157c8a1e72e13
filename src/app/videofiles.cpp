/*
 * Decides by extension alone which files are videos, and asks the user for some. One extension
 * table feeds both the dialog's filter and the name test that the folder listing uses, so the two
 * agree. AskForFiles runs either a replacement set beforehand or the real dialog, which gets its
 * filter through AnyCaseFilter.
 */
#include "app/videofiles.h"

#include "app/videoextensions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Built on first use, so it exists whenever a caller sets or reads it; it starts empty, which
// means the real dialog.
OpenFilesDialog &openFilesDialog()
{
    static OpenFilesDialog dialog;
    return dialog;
}
} // namespace

QStringList VideoFileExtensions()
{
    QStringList extensions;
    for (const char *extension : kVideoFileExtensions)
        extensions << QLatin1String(extension);
    return extensions;
}

QString VideoFileFilter()
{
    QStringList patterns;
    for (const QString &extension : VideoFileExtensions())
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("Video Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString AnyCaseFilter(const QString &filter)
{
    // Takes only the last pair of parentheses, at the very end of the filter; a filter without one
    // passes through unchanged.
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
                // Dots, stars and digits have no case and stay bare: "*.mp4" becomes
                // "*.[mM][pP]4".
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

bool IsVideoFileName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The name is lowered before the lookup, so a table entry with a capital would never match.
    // "Clip.old.MP4" is looked up as "mp4"; a name without a dot is refused.
    return dot >= 0 && VideoFileExtensions().contains(name.mid(dot + 1).toLower());
}

QStringList VideoFilesInFolder(const QString &folder)
{
    QStringList files;
    // Looks at the folder's own files only, hidden ones included, and does not descend into
    // subfolders.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &entry : entries) {
        if (IsVideoFileName(entry.fileName()))
            files << entry.absoluteFilePath();
    }
    return files;
}

void SetOpenFilesDialog(OpenFilesDialog dialog)
{
    openFilesDialog() = std::move(dialog);
}

QStringList AskForFiles(QWidget *owner, const QString &filter)
{
    // A replacement gets the filter as the caller wrote it, without the any-case patterns.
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
