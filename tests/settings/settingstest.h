#pragma once

// Helpers shared by the settings tests: the store's file, and running a call
// that may fail with HandlerError.

#include "common/handlererror.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace SettingsTest {

// The file behind the store in this test's own configuration folder.
inline QString StoreFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvanel/Audiolyth.conf");
}

// The names of every stored value.
inline QStringList StoredNames()
{
    QSettings settings(QStringLiteral("Corvanel"), QStringLiteral("Audiolyth"));
    QStringList names = settings.allKeys();
    names.sort();
    return names;
}

// Replaces the store's file with content, as another program instance or a
// hand edit would leave it. (Emptied first, so that QSettings sees the file
// changed whatever its size and time stamp.)
inline bool WriteStoreFile(const QByteArray &content)
{
    TestSupport::ClearStore();
    QDir().mkpath(QFileInfo(StoreFile()).path());
    QFile file(StoreFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray ReadStoreFile()
{
    QFile file(StoreFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message of the HandlerError that call throws; empty when it throws none.
template<typename Call>
QString ErrorOf(Call call)
{
    try {
        call();
    } catch (const HandlerError &error) {
        return error.message();
    }
    return QString();
}

inline bool WriteTextFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace SettingsTest
