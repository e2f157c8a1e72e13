/*
 * Splits a list of paths, read from a file or standard input, at line breaks or NUL bytes, and
 * decodes each entry from its raw bytes.
 */
#include "cli/filelist.h"

#include "system/filenames.h"

#include <QFile>

#include <cstdio>

QStringList PathsOfList(const QByteArray &list, bool nulSeparated)
{
    const char separator = nulSeparated ? '\0' : '\n';
    QStringList paths;
    qsizetype start = 0;
    // With line breaks, "a", an empty line and "b" give a and b: the empty entry has end equal to
    // start, and the last needs no separator.
    while (start < list.size()) {
        qsizetype end = list.indexOf(separator, start);
        if (end < 0)
            end = list.size();
        if (end > start)
            paths << Platform::DecodeFileName(list.mid(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::optional<QStringList> ReadFileList(const QString &path, bool nulSeparated)
{
    QFile file;
    bool opened = false;
    if (path == QLatin1String("-")) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else if (Platform::IsTextName(path)) {
        file.setFileName(path);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened)
        return std::nullopt;
    // To the end, also of a pipe: a file that is still being written is read as far as it goes.
    const QByteArray list = file.readAll();
    // readAll returns what it got before a failure, so without this test a partial list would pass
    // for the whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return PathsOfList(list, nulSeparated);
}
