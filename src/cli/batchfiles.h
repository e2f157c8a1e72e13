#pragma once

// Which files a batch of the command line converts: those named and those
// of a list, a folder standing for its videos, each file once; with a share,
// only the files of that share, named as over the whole list.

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
};

// A drop of the paths named, each file once (where it was found first); a
// path that names nothing stays, and the run reports it. A folder's
// subfolders are searched only where they are kept, as in the window.
BatchFiles FilesOfBatch(const BatchListing &listing);

// The folder of sourcePath relative to base itself, ending in '/' (empty for
// base's own files); nothing where the file lies outside base. Both absolute.
std::optional<QString> SubfolderUnder(const QString &base, const QString &sourcePath);
