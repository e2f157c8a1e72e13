#include "language/language.h"

#include "common/localfiles.h"
#include "language/inifile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
QString &activeLanguageFile()
{
    static QString path;
    return path;
}
} // namespace

QString ActiveLanguageFile()
{
    return activeLanguageFile();
}

void SetActiveLanguageFile(const QString &path)
{
    activeLanguageFile() = path;
}

QString LanguageText(const QString &key, const QString &defaultText)
{
    const QString path = activeLanguageFile();
    // Only a regular file is read: a folder or a pipe of that name counts as
    // no file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return defaultText;
    return ReadIniString(path, QStringLiteral("Language"), key, defaultText);
}

QString LanguageFolder()
{
    return ProgramFolder() + QStringLiteral("Langs");
}

QString LanguageFile(const QString &name)
{
    return LanguageFolder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QStringList ListLanguages(const QString &folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    // Only names ending in ".ini" exactly: the settings window opens
    // "<name>.ini", and on a case-sensitive file system "X.INI" would never
    // be found under that name.
    QStringList files =
        dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Unsorted);

    // Users know the list in the order of their file manager: by name,
    // without regard to letter case (compared in capitals, so that "_" sorts
    // after the letters).
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        const int folded = a.toUpper().compare(b.toUpper());
        return folded != 0 ? folded < 0 : a < b;
    });

    QStringList names;
    names.reserve(files.size());
    for (const QString &file : std::as_const(files))
        names << file.left(file.size() - 4);
    return names;
}
