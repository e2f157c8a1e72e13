#pragma once

// Test helpers for the fake encoder (fake_ffmpeg.cpp describes its behaviours
// and its record). Link the target audiolyth_fake_encoder to use them; the
// program folder comes from TestSupport::MakeProgramFolderWithFakeEncoder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace FakeEncoder {

// The behaviour of every run of the fake in programFolder ("key=value" lines);
// an empty text restores the defaults.
inline bool SetBehaviour(const QString &programFolder, const QString &lines)
{
    QFile file(programFolder + QStringLiteral("/ffmpeg/fake_behaviour.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(lines.toUtf8()) >= 0;
}

// A source file that tells the fake how to behave when it converts it.
inline bool MakeSource(const QString &path, const QString &lines = QString())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write("#fake-ffmpeg\n" + lines.toUtf8() + '\n') > 0;
}

// A source for the fake named name in folder (made when missing, like any
// folders in name); its path.
inline QString MakeSourceIn(const QString &folder, const QString &name, const QString &lines = QString())
{
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    MakeSource(path, lines);
    return path;
}

// Every run of the fake in programFolder so far, oldest first, as recorded:
// "args" (array of texts), "cwd", "stdinIsNull".
inline QList<QJsonObject> Runs(const QString &programFolder)
{
    QList<QJsonObject> runs;
    QFile file(programFolder + QStringLiteral("/ffmpeg/fake_invocations.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    while (!file.atEnd()) {
        const QJsonDocument entry = QJsonDocument::fromJson(file.readLine());
        if (entry.isObject())
            runs.append(entry.object());
    }
    return runs;
}

// The arguments of every run so far, oldest first.
inline QList<QStringList> Invocations(const QString &programFolder)
{
    QList<QStringList> all;
    for (const QJsonObject &run : Runs(programFolder)) {
        QStringList args;
        for (const auto &arg : run.value(QStringLiteral("args")).toArray())
            args << arg.toString();
        all.append(args);
    }
    return all;
}

inline void ClearInvocations(const QString &programFolder)
{
    QFile::remove(programFolder + QStringLiteral("/ffmpeg/fake_invocations.jsonl"));
}

} // namespace FakeEncoder
