#pragma once

// How the output of a row is named: in which folder, under which name, and
// with which number when the name is taken. Pure routines: the folder's
// letter case rule is asked by the caller (OutputFolders) and handed in.

#include "conversion/encoder/encodercommand.h"
#include "conversion/output/outputfile.h"

#include <QString>

#include <optional>

// The folder the output goes into, ending in '/': the video's own folder
// when outputs go beside their videos, otherwise the output folder as the
// user gave it (it may be relative) with keptSubfolder (KeptSubfolder) under it.
QString OutputFolderFor(const QString &sourcePath, bool besideSource, const QString &outputFolderText,
                        const QString &keptSubfolder = QString());

// Where "Keep the folders of added folders" puts the output of a video that
// came in with an added folder: the video's folder relative to the added
// folder's parent, ending in '/', so that the added folder's own name comes
// first ("Videos/Trip/" for /home/u/Videos/Trip/day1.mp4 found in
// /home/u/Videos). Empty for a video added by itself (no addedFolder) and for
// one that does not lie inside addedFolder. The paths are compared as given,
// after taking out "." and ".." parts and extra slashes.
QString KeptSubfolder(const QString &addedFolder, const QString &sourcePath);

// The output's extension, without a dot: the chosen format's, or for
// "Original" the one that holds the source's sound, which ffprobe named
// (probedCodec, empty when unknown).
QString OutputExtensionFor(const EncoderSettings &settings, const QString &probedCodec);

// What the name of one of a row's outputs has after the video's name when
// every sound track of the video has its own: nothing for the first (position
// 0), which keeps the plain name; for the others their number among the
// tracks, counted from 1, and their language where the track is tagged with
// one: " (2, deu)", " (3)". Of the language only letters a-z, A-Z, digits
// and '-' are kept.
QString TrackNameSuffix(int position, const QString &language);

// path made absolute against baseFolder (when it is relative) and cleaned.
QString ResolvedPath(const QString &baseFolder, const QString &path);

// The output names of one batch. An output is named folder + the video's
// name without its extension + "." + extension; when that is taken, the
// first free of " (2)", " (3)", ... goes before the extension. Taken are
// the outputs given to earlier rows of the batch, so that two videos of one
// name in different folders do not overwrite each other's output, and every
// row's video, so that another row's video in the list (talk.mp3 beside
// talk.mp4) is never overwritten. A row's own video is not taken: a row
// whose output would be its own source is refused later. Names are compared
// as the output folder compares them, with or without regard to letter case.
class OutputNames
{
public:
    // A new batch: nothing taken; relative folders are taken from baseFolder.
    void startBatch(const QString &baseFolder);
    // A row's video, absolute and clean.
    void addSource(const QString &sourcePath);
    // A row was given this output (a skipped row too: a resumed batch then
    // names every output as the uninterrupted batch did).
    void take(const QString &outputPath);

    // The output path for the video at sourcePath (absolute and clean) in
    // folder (ending in '/'), absolute and clean. caseApart: the folder tells
    // names apart by letter case. nameSuffix goes after the video's name
    // (TrackNameSuffix), before the number of a name that is taken. A name
    // of more than nameLimit bytes has the video's name cut short until it
    // fits (NameCutToBytes), the rest kept, the same way every time, so that
    // a later batch finds the output again; shortened, when given, tells
    // whether it was, and numbered the number given (" (2)"; empty: none).
    // stem, when given, stands in the place of the video's name (its
    // file-name template expanded, ExpandNameTemplate).
    QString choose(const QString &sourcePath, const QString &folder, const QString &extension, bool caseApart,
                   const QString &nameSuffix = QString(), int nameLimit = kLongestName, bool *shortened = nullptr,
                   QString *numbered = nullptr, const std::optional<QString> &stem = std::nullopt) const;

private:
    QString m_baseFolder;
    PathSet m_taken;   // outputs given to earlier rows
    PathSet m_sources; // every row's video
};
