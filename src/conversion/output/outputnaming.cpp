/*
 * Output paths are built here by joining folder, name, track suffix, copy number and extension.
 * The free functions yield the parts; OutputNames::choose joins them and counts up until the path
 * clashes with no earlier output and no other row's source. It reserves nothing itself: unless the
 * caller hands the result to take(), a later row can be given the same path. startBatch comes
 * first, since it empties both sets, and a source is avoided only once it has been added.
 */
#include "conversion/output/outputnaming.h"

#include "common/filenames.h"

#include <QDir>
#include <QFileInfo>

QString OutputFolderFor(const QString &sourcePath, bool besideSource, const QString &outputFolderText,
                        const QString &keptSubfolder)
{
    if (besideSource)
        return WithTrailingSlash(QFileInfo(sourcePath).absolutePath());
    // keptSubfolder must be empty or end in '/', as KeptSubfolder returns it: choose() puts the
    // name straight after the folder.
    return WithTrailingSlash(outputFolderText) + keptSubfolder;
}

QString KeptSubfolder(const QString &addedFolder, const QString &sourcePath)
{
    if (addedFolder.isEmpty() || sourcePath.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(addedFolder);
    const QString videoFolder = QFileInfo(QDir::cleanPath(sourcePath)).path();
    // A prefix of letters is not enough: /videos-old is not inside /videos.
    if (videoFolder != folder && !videoFolder.startsWith(WithTrailingSlash(folder)))
        return {};
    // The root folder has no name of its own: its videos go into the output folder itself.
    const QString relative = QDir(QFileInfo(folder).path()).relativeFilePath(videoFolder);
    if (relative.isEmpty() || relative == QLatin1String("."))
        return {};
    return WithTrailingSlash(relative);
}

QString OutputExtensionFor(const EncoderSettings &settings, const QString &probedCodec)
{
    if (KeepsOriginalSound(settings))
        return OriginalSoundExtension(probedCodec);
    return GetOutputExtension(settings);
}

QString TrackNameSuffix(int position, const QString &language)
{
    if (position <= 0)
        return {};
    const QString number = QString::number(position + 1);
    // The tag is the file's word: only what a language code is made of goes
    // into a file name, never a slash.
    QString code;
    for (const QChar c : language) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-')
            code.append(c);
    }
    return code.isEmpty() ? QStringLiteral(" (%1)").arg(number) : QStringLiteral(" (%1, %2)").arg(number, code);
}

QString ResolvedPath(const QString &baseFolder, const QString &path)
{
    // PathSet compares plain strings, so without cleaning "/a/../b/x.mp3" and "/b/x.mp3" would
    // count as two files.
    return QDir::cleanPath(QDir(baseFolder).absoluteFilePath(path));
}

void OutputNames::startBatch(const QString &baseFolder)
{
    m_baseFolder = baseFolder;
    m_taken.clear();
    m_sources.clear();
}

void OutputNames::addSource(const QString &sourcePath)
{
    m_sources.insert(sourcePath);
}

void OutputNames::take(const QString &outputPath)
{
    m_taken.insert(outputPath);
}

QString OutputNames::choose(const QString &sourcePath, const QString &folder, const QString &extension, bool caseApart,
                            const QString &nameSuffix, int nameLimit, bool *shortened, QString *numbered,
                            const std::optional<QString> &stem) const
{
    const QString videoName = stem.value_or(FileNameWithoutExt(sourcePath));
    const QString dotExtension = QLatin1Char('.') + extension;
    const auto same = [caseApart](const QString &path, const QString &other) {
        return path.compare(other, caseApart ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    };
    // The row's own video is exempt only among the sources; an earlier output at that path still
    // counts as taken.
    const auto taken = [&](const QString &path) {
        return m_taken.contains(path, caseApart) || (!same(path, sourcePath) && m_sources.contains(path, caseApart));
    };
    // The video's name gives way to what follows it: the track, the number
    // of a copy, the extension.
    bool cut = false;
    const auto pathWith = [&](const QString &copy) {
        const QString tail = nameSuffix + copy + dotExtension;
        // With a limit of 255, ".mp3" leaves the name 251 bytes and " (2).mp3" leaves 247.
        const QString name = NameCutToBytes(videoName, nameLimit - FileNameBytes(tail));
        // Set anew on each call, so it ends up describing the returned path: a name may fit until
        // a number is added.
        cut = name != videoName;
        return ResolvedPath(m_baseFolder, folder + name + tail);
    };
    QString number;
    QString path = pathWith(number);
    for (int copy = 2; taken(path); ++copy) {
        number = QStringLiteral(" (%1)").arg(copy);
        path = pathWith(number);
    }
    if (shortened)
        *shortened = cut;
    if (numbered)
        *numbered = number;
    return path;
}
