#pragma once

// A small FAT file system for tests, made in an image file and mounted in user
// space with fusefat, as a memory stick would be: it ignores letter case.
// Needs mkfs.vfat, fusefat, fusermount and a usable /dev/fuse; where any of
// them is missing, mount() says why and the test skips.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class FatImage
{
public:
    FatImage() = default;
    FatImage(const FatImage &) = delete;
    FatImage &operator=(const FatImage &) = delete;
    ~FatImage()
    {
        if (!m_mountPoint.isEmpty())
            run(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    }

    // Makes an image of a few megabytes in folder and mounts it at
    // folder/mnt. On failure, *why says what is missing.
    bool mount(const QString &folder, QString *why)
    {
        for (const char *tool : {"mkfs.vfat", "fusefat", "fusermount"}) {
            if (findTool(QLatin1String(tool)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
                return false;
            }
        }
        const QString image = folder + QStringLiteral("/stick.img");
        const QString mountPoint = folder + QStringLiteral("/mnt");
        QDir().mkpath(mountPoint);
        QString output;
        if (!run(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), image, QStringLiteral("8192")}, &output)) {
            *why = QStringLiteral("mkfs.vfat failed: ") + output;
            return false;
        }
        if (!run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint}, &output)
            || !QDir(mountPoint).exists(QStringLiteral("."))) {
            *why = QStringLiteral("the FAT image cannot be mounted here: ") + output;
            return false;
        }
        m_mountPoint = mountPoint;
        return true;
    }

    QString mountPoint() const { return m_mountPoint; }

private:
    static QString findTool(const QString &name)
    {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty()
            ? QStandardPaths::findExecutable(name, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")})
            : found;
    }

    static bool run(const QString &tool, const QStringList &args, QString *output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(findTool(tool), args);
        const bool finished = process.waitForFinished(20000);
        if (!finished)
            process.kill();
        if (output)
            *output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QString m_mountPoint;
};
