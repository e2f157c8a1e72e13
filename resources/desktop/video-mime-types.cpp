// Writes the media types of the program's video files, one per line in name
// order, to the file named by its argument: every type whose file-name
// patterns take one of the extensions in videoextensions.h, by the shared
// MIME database. The build runs it for the desktop entry and the metainfo.

#include "app/videoextensions.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: video-mime-types OUTPUT\n");
        return 2;
    }
    const QMimeDatabase database;
    QSet<QString> names;
    for (const char *extension : kVideoFileExtensions) {
        // An extension that no type knows (a rare format) simply adds none.
        const auto types = database.mimeTypesForFileName(QStringLiteral("a.") + QLatin1String(extension));
        for (const QMimeType &type : types)
            names.insert(type.name());
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || out.write(sorted.join(QLatin1Char('\n')).toUtf8() + '\n') < 0) {
        std::fprintf(stderr, "video-mime-types: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
