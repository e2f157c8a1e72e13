/*
 * Divides a list of files into shares that every run works out alike, keeping no state. ParseShard
 * reads K/N, ShareKeyOf turns a file into key bytes, and ShareOf hashes those to a share number.
 * WholeListNameSuffixes needs the stems and keys of the whole list, not of one share, so that
 * names from different shares stay apart.
 */
#include "cli/shard.h"

#include "system/filenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <numeric>

std::optional<Shard> ParseShard(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool indexOk = false;
    bool countOk = false;
    // Digits only: toInt would take " 2" and "+2".
    const auto digits = [](const QString &part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
    };
    if (!digits(parts.at(0)) || !digits(parts.at(1)))
        return std::nullopt;
    const int index = parts.at(0).toInt(&indexOk);
    const int count = parts.at(1).toInt(&countOk);
    // An index of at least 1 and at most count means count is at least 1 too: "0/0" and "3/2" both
    // give nothing.
    if (!indexOk || !countOk || index < 1 || index > count)
        return std::nullopt;
    return Shard{index, count};
}

QByteArray ShareKeyOf(const QString &namedPath, const QString &addedFolder, const QString &path)
{
    if (addedFolder.isEmpty())
        return Platform::EncodeFileName(QDir::cleanPath(namedPath));
    const QString parent = QDir::cleanPath(addedFolder + QStringLiteral("/.."));
    return Platform::EncodeFileName(QDir(parent).relativeFilePath(QDir::cleanPath(path)));
}

int ShareOf(const QByteArray &key, int count)
{
    // Also keeps a count of 0 away from the modulo below.
    if (count <= 1)
        return 1;
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    const quint64 number = qFromBigEndian<quint64>(digest.constData());
    return int(number % quint64(count)) + 1;
}

QStringList WholeListNameSuffixes(const QStringList &stems, const QList<QByteArray> &keys)
{
    std::vector<qsizetype> order(size_t(stems.size()));
    std::iota(order.begin(), order.end(), 0);
    // Equal keys keep their list order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QSet<QString> taken;
    taken.reserve(stems.size());
    QStringList suffixes(stems.size());
    for (const qsizetype file : order) {
        const QString &stem = stems.at(file);
        QString suffix;
        // taken holds whole names: once two stems "a" took "a" and "a (2)", a stem "a (2)" becomes
        // "a (2) (2)".
        for (int number = 2; taken.contains(stem + suffix); ++number)
            suffix = QStringLiteral(" (%1)").arg(number);
        taken.insert(stem + suffix);
        suffixes[file] = suffix;
    }
    return suffixes;
}
