/*
 * Builds the file lists that a batch runs on, either from the paths named or from the report of an
 * earlier run. For named paths, the whole list is found, numbered and given its name suffixes
 * first, and only then cut down to one share, so that separate runs over the same list agree on
 * the names. For a report, each line's status decides whether its file is converted again, kept as
 * done or passed over. Both ways fill lists that run in parallel: index i of the paths, subfolders
 * and suffixes means the same file.
 */
#include "cli/batchfiles.h"

#include "cli/shard.h"
#include "common/filenames.h"
#include "common/videosearch.h"
#include "conversion/output/nametemplate.h"
#include "conversion/output/outputfile.h"
#include "conversion/output/outputnaming.h"
#include "system/filenames.h"

#include <QDir>
#include <QSet>

namespace {

// One file of the whole list, before the share is taken.
struct ListedFile
{
    QString path;
    QString subfolder;
    // Can be true only where a base folder is set; subfolder is then empty.
    bool outsideBase = false;
    QByteArray key; // its share key, where shares are taken
};

// Without a base folder the subfolder counts from the folder that was named, and no file can be
// outside.
QString subfolderOf(const BatchListing &listing, const DroppedFile &dropped, bool *outside)
{
    *outside = false;
    if (!listing.baseFolder)
        return KeptSubfolder(dropped.addedFolder, dropped.path);
    const std::optional<QString> under =
        SubfolderUnder(QDir::cleanPath(AbsolutePath(*listing.baseFolder)), dropped.path);
    *outside = !under.has_value();
    return under.value_or(QString());
}

QList<ListedFile> listedFiles(const BatchListing &listing)
{
    QList<ListedFile> files;
    QSet<QString> seen;
    // A list of a million files grows no table a million times.
    files.reserve(listing.paths.size());
    seen.reserve(listing.paths.size());
    const FolderSearch search = listing.keepFolders ? FolderSearch::WholeTree : FolderSearch::TopOnly;
    // Each name by itself: the share key is the name as it was given.
    for (const QString &named : UniquePaths(listing.paths)) {
        for (const DroppedFile &dropped : VideosOfDrop({named}, MissingPaths::Kept, search)) {
            const QString key = FileSystemPathKey(dropped.path);
            // Names that differ can still lead to one file, such as a folder and a video in it.
            // The first find wins, and with it that find's subfolder and share key.
            if (seen.contains(key))
                continue;
            seen.insert(key);
            ListedFile file;
            file.path = dropped.path;
            file.subfolder = subfolderOf(listing, dropped, &file.outsideBase);
            if (listing.sharded)
                file.key = ShareKeyOf(named, dropped.addedFolder, dropped.path);
            files.append(file);
        }
    }
    return files;
}

// The output's folder and the output's name without its extension (as its
// template names it, with its number), in one letter case: names that
// differ only by it are numbered apart, as a folder that ignores letter case
// needs.
QString stemOf(const BatchListing &listing, const ListedFile &file, const QString &number)
{
    // Two files of one name in different kept folders get different stems here, so neither counts
    // as a clash of the other.
    const QString folder = OutputFolderFor(file.path, listing.besideVideo, listing.outputFolder,
                                           listing.keepFolders ? file.subfolder : QString());
    QString name = FileNameWithoutExt(file.path);
    if (!IsPlainNameTemplate(listing.nameTemplate)) {
        NameFields fields = NameFieldsOf(file.path);
        fields.number = number;
        const ExpandedName expanded = ExpandNameTemplate(listing.nameTemplate, fields, kLongestName);
        // Folders [old] and name "07 clip" give "old/07 clip": the folders of the template are
        // part of what is compared.
        name = (expanded.folders + QStringList{expanded.name}).join(QLatin1Char('/'));
    }
    const QString stem = ResolvedPath(Platform::WorkingFolder(), folder) + QLatin1Char('/') + name;
    return stem.toCaseFolded();
}

} // namespace

std::optional<BatchFiles> FilesOfReport(const ReadReport &report, int *line)
{
    BatchFiles batch;
    for (const ReadReport::File &file : report.files) {
        const ReportEntry &entry = file.entry;
        if (entry.status == QLatin1String("converted")) {
            batch.converted.append({entry.source, entry.outputs});
            continue;
        }
        if (entry.status != QLatin1String("failed") && entry.status != QLatin1String("stopped"))
            continue;
        // Comes before the check of the place, because lines of files outside the base are written
        // without one.
        if (entry.reason == QLatin1String("outside-base")) {
            batch.outsideBase << entry.source;
            continue;
        }
        if (!entry.place) {
            *line = file.line;
            return std::nullopt;
        }
        OutputPlace place;
        // A place without an output folder means the outputs lie beside the video.
        place.besideSource = !entry.place->outputFolder;
        place.outputFolder = entry.place->outputFolder.value_or(QString());
        batch.paths << entry.source;
        batch.subfolders << entry.place->keptFolder;
        batch.nameSuffixes << entry.place->nameSuffix;
        batch.places << place;
    }
    return batch;
}

std::optional<QString> SubfolderUnder(const QString &base, const QString &sourcePath)
{
    const QString folder = QDir::cleanPath(base);
    const QString videoFolder = QDir::cleanPath(sourcePath + QStringLiteral("/.."));
    if (videoFolder == folder)
        return QString();
    // The slash keeps a sibling out: with base /v, the folder /v2 begins with "/v" but not with
    // "/v/". For /v/a/b.mp4 the result is "a/".
    if (!videoFolder.startsWith(WithTrailingSlash(folder)))
        return std::nullopt;
    return WithTrailingSlash(videoFolder.mid(WithTrailingSlash(folder).size()));
}

BatchFiles FilesOfBatch(const BatchListing &listing)
{
    const QList<ListedFile> files = listedFiles(listing);
    // Numbered over the whole list, in its order, the files outside the base too.
    const bool numbered = NameTemplateHas(listing.nameTemplate, QStringLiteral("n"));
    QStringList numbers;
    if (numbered) {
        numbers.reserve(files.size());
        for (qsizetype i = 0; i < files.size(); ++i)
            numbers << RowNumberText(int(i) + 1, int(files.size()));
    }
    QStringList suffixes;
    if (listing.sharded) {
        QStringList stems;
        QList<QByteArray> keys;
        stems.reserve(files.size());
        keys.reserve(files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            stems << stemOf(listing, files.at(i), numbers.value(i));
            keys << files.at(i).key;
        }
        // Needs the stems of every file, those of other shares too, since a clash may lie across
        // two shares.
        suffixes = WholeListNameSuffixes(stems, keys);
    }
    BatchFiles batch;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ListedFile &file = files.at(i);
        // Skipping only here keeps i the position in the whole list, which numbers and suffixes
        // are indexed by.
        if (listing.sharded && ShareOf(file.key, listing.shardCount) != listing.shardIndex)
            continue;
        // Tested after the share, so a file outside the base is reported by the one share it falls
        // to. It has used up its number: if the second of three is outside, the third is still
        // numbered 3.
        if (file.outsideBase) {
            batch.outsideBase << file.path;
            continue;
        }
        batch.paths << file.path;
        batch.subfolders << file.subfolder;
        // Gives an empty string where no suffixes or numbers were made, so the lists stay equally
        // long.
        batch.nameSuffixes << suffixes.value(i);
        batch.numbers << numbers.value(i);
    }
    return batch;
}
