#pragma once

// The list of files --files-from reads: one path a line, or with --null
// separated by NUL bytes, so that any name a folder can hold (one with a
// line break too) can be listed, as `find -print0` writes them. Empty entries
// are passed over; a path is kept with all its bytes (system/filenames.h),
// spaces and a carriage return included.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The paths of the list's bytes.
QStringList PathsOfList(const QByteArray &list, bool nulSeparated);

// The paths of the list in the file at path ("-": standard input); nothing
// when it cannot be read.
std::optional<QStringList> ReadFileList(const QString &path, bool nulSeparated);
