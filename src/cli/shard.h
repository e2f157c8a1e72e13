#pragma once

// The shares of one list of files (--shard K/N): every machine and every run
// that takes share K of the same list takes the same files, whatever order
// the list is in, and the N shares together are the whole list, each file in
// exactly one. Also the names of the outputs over the whole list, which do
// not depend on the share a file fell into.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Share index of count, 1 ≤ index ≤ count.
struct Shard
{
    int index = 1;
    int count = 1;
};

// "K/N" with whole numbers 1 ≤ K ≤ N; nothing for any other text.
std::optional<Shard> ParseShard(const QString &text);

// The bytes a file's share is computed from: its path as it was named, with
// "." and ".." parts and extra slashes taken out; for a file found in a
// named folder (addedFolder, absolute), its path relative to that folder's
// parent, so that "clips" and "/srv/clips" put clips/a.mp4 in the same share.
// Paths hold their names' bytes (system/filenames.h).
QByteArray ShareKeyOf(const QString &namedPath, const QString &addedFolder, const QString &path);

// The share of the key among count: the first 8 bytes of its SHA-256 as a
// number (most significant first), modulo count, plus 1.
int ShareOf(const QByteArray &key, int count);

// What goes after each video's name so that no two files of the whole list
// take one output name: stems[i] is file i's output folder and video name
// without its extension (as the output folder compares names), keys[i] its
// share key. The files are taken in the order of their keys' bytes; the
// first of a stem keeps the plain name, the next take " (2)", " (3)", ...
// (each the first number free), as the same-name rule numbers them.
QStringList WholeListNameSuffixes(const QStringList &stems, const QList<QByteArray> &keys);
