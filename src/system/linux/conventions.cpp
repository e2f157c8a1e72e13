/*
 * Answers questions on path, file name and settings conventions with fixed values, keeping no
 * state.
 */
#include "system/conventions.h"

namespace Platform {

bool IsPathDelimiter(QChar c)
{
    return c == QLatin1Char('/');
}

bool FileNamesIgnoreLetterCase()
{
    return false;
}

bool SettingsStoreKeepsKinds()
{
    return false;
}

QString ExecutableFileName(const QString &name)
{
    return name;
}

} // namespace Platform
