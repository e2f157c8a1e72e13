#pragma once

// Which files a batch of the command line converts: those named and those
// of a list, a folder standing for its videos, each file once; with a share,
// only the files of that share, named as over the whole list.

#include "cli/report.h"
#include "conversion/batch/job.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the files are found and where their outputs go.
struct BatchListing
{
    QStringList paths; // files and folders, as named (in order; the list's after the command line's)
    bool keepFolders = false;
    std::optional<QString> baseFolder; // --base: kept folders count from it
    int shardIndex = 1;
    int shardCount = 1;
    bool sharded = false;
    // For the names over the whole list, where the outputs go and what they
    // are named after (a template of no tags: nothing is asked of ffprobe).
    bool besideVideo = false;
    QString outputFolder;
    QString nameTemplate = QStringLiteral("{name}");
};

// The files of the batch, and for each the folder that keeps its output
// where it lay (KeptSubfolder), what goes after its name (see
// WholeListNameSuffixes; empty without a share) and its number in the
// whole list for its name ({n}).
struct BatchFiles
{
    QStringList paths;
    QStringList subfolders;
    QStringList nameSuffixes;
    QStringList numbers;
    // Files of the share that lie outside the base folder: they fail
    // without an encoder.
    QStringList outsideBase;
    // With --retry: where each file's outputs go, as its earlier run put them.
    QList<std::optional<OutputPlace>> places;
    // With --retry: the files the report has converted, with their outputs.
    // They are not converted again, and none of the batch takes their names.
    struct Converted
    {
        QString path;
        QStringList outputs;
    };
    QList<Converted> converted;
};

// A drop of the paths named, each file once (where it was found first); a
// path that names nothing stays, and the run reports it. A folder's
// subfolders are searched only where they are kept, as in the window.
BatchFiles FilesOfBatch(const BatchListing &listing);

// The files of --retry: those whose last line in the report is failed or
// stopped, placed where the line says; those that failed as lying outside
// the base folder fail so again. Nothing where a file to convert again has a
// line that does not say where it goes (one of an older report): line then
// tells which.
std::optional<BatchFiles> FilesOfReport(const ReadReport &report, int *line);

// The folder of sourcePath relative to base itself, ending in '/' (empty for
// base's own files); nothing where the file lies outside base. Both absolute.
std::optional<QString> SubfolderUnder(const QString &base, const QString &sourcePath);
