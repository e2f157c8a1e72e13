#pragma once

// Test helpers for the fake encoder (fake_ffmpeg.cpp describes its behaviours
// and its record). Link the target audiolyth_fake_encoder to use them; the
// program folder comes from TestSupport::MakeProgramFolderWithFakeEncoder.

#include "system/files.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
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

// A source file that tells the fake how to behave when it converts it. Its
// names may hold any bytes (system/filenames.h).
inline bool MakeSource(const QString &path, const QString &lines = QString())
{
    return TestSupport::WriteFileAt(path, "#fake-ffmpeg\n" + lines.toUtf8() + '\n');
}

// A source for the fake named name in folder (made when missing, like any
// folders in name); its path.
inline QString MakeSourceIn(const QString &folder, const QString &name, const QString &lines = QString())
{
    const QString path = QDir(folder).filePath(name);
    Platform::MakeFolders(QFileInfo(path).absolutePath());
    MakeSource(path, lines);
    return path;
}

// Every run of the fake in programFolder so far, oldest first, as recorded:
// "args" (array of texts), "cwd", "stdinIsNull", "pid".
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

// One list of texts of every run so far, oldest first ("args", "reached").
inline QList<QStringList> RecordedLists(const QString &programFolder, const QString &key)
{
    QList<QStringList> all;
    for (const QJsonObject &run : Runs(programFolder)) {
        QStringList texts;
        for (const auto &text : run.value(key).toArray())
            texts << text.toString();
        all.append(texts);
    }
    return all;
}

// The arguments of every run so far, oldest first.
inline QList<QStringList> Invocations(const QString &programFolder)
{
    return RecordedLists(programFolder, QStringLiteral("args"));
}

// For every run so far, oldest first, the files its outputs led to
// (fake_ffmpeg.cpp, "reached"): the temporary files the program gave it.
inline QList<QStringList> ReachedOutputs(const QString &programFolder)
{
    return RecordedLists(programFolder, QStringLiteral("reached"));
}

inline void ClearInvocations(const QString &programFolder)
{
    QFile::remove(programFolder + QStringLiteral("/ffmpeg/fake_invocations.jsonl"));
}

// The temporary file through which an encoder writes the output at finalPath:
// ".name.part-xxxxxx.ext" beside it. Empty when there is none.
inline QString TemporaryOutputOf(const QString &finalPath)
{
    const QFileInfo output(finalPath);
    const QString prefix = QLatin1Char('.') + output.fileName() + QStringLiteral(".part-");
    const QStringList found =
        output.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    return found.isEmpty() ? QString() : output.dir().filePath(found.first());
}

// A stand-in for ffprobe beside the fake in programFolder: it answers a look
// at a file's duration, as the file tells it or by its packets, with the
// seconds that durations gives for its path ("hang": it never answers), and
// with none for any other path.
inline bool SetProbeDurations(const QString &programFolder, const QMap<QString, QString> &durations)
{
    const QString probe = programFolder + QStringLiteral("/ffmpeg/ffprobe");
    QFile table(probe + QStringLiteral(".durations"));
    QFile script(probe);
    if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (auto it = durations.cbegin(); it != durations.cend(); ++it)
        table.write(it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n');
    script.write("#!/bin/sh\n"
                 "for last; do :; done\n"
                 "seconds=$(awk -F '\t' -v p=\"$last\" '$1 == p { print $2 }' \"$0.durations\")\n"
                 "case \"$seconds\" in\n"
                 "hang) exec sleep 60 ;;\n"
                 "'') echo '{\"streams\":[],\"format\":{}}' ;;\n"
                 "*) case \"$*\" in\n"
                 "   *packet=*) echo \"0.000000,$seconds\" ;;\n"
                 "   *) echo \"{\\\"streams\\\":[{\\\"duration\\\":\\\"$seconds\\\"}],\\\"format\\\":{}}\" ;;\n"
                 "   esac ;;\n"
                 "esac\n");
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// A stand-in for ffprobe beside the fake in programFolder that describes
// videos. Asked for a video's tags (and chapters), it notes the video's path
// in "ffprobe.log" beside it (DescribedPaths) and answers with the file
// "<video>.probe" beside the video, else with nothing known; a video whose
// path holds "hang" gets no answer. Asked for a duration, as the file tells it
// or by its packets, it answers with the seconds that durations gives for
// the path, and with none for any other.
inline bool SetProbeDescriptions(const QString &programFolder, const QMap<QString, QString> &durations = {})
{
    const QString probe = programFolder + QStringLiteral("/ffmpeg/ffprobe");
    QFile table(probe + QStringLiteral(".durations"));
    QFile script(probe);
    if (!table.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (auto it = durations.cbegin(); it != durations.cend(); ++it)
        table.write(it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n');
    script.write("#!/bin/sh\n"
                 "for last; do :; done\n"
                 "seconds=$(awk -F '\t' -v p=\"$last\" '$1 == p { print $2 }' \"$0.durations\")\n"
                 "case \"$*\" in\n"
                 "*format_tags*)\n"
                 "  echo \"$last\" >> \"$0.log\"\n"
                 "  case \"$last\" in *hang*) exec sleep 60 ;; esac\n"
                 "  if [ -f \"$last.probe\" ]; then cat \"$last.probe\"; else echo '{\"streams\":[]}'; fi ;;\n"
                 "*packet=*) [ -n \"$seconds\" ] && echo \"0.000000,$seconds\" ;;\n"
                 "*) echo \"{\\\"streams\\\":[{\\\"duration\\\":\\\"$seconds\\\"}],\\\"format\\\":{}}\" ;;\n"
                 "esac\n");
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// The videos the stand-in of SetProbeDescriptions was asked to describe, in order.
inline QStringList DescribedPaths(const QString &programFolder)
{
    QFile log(programFolder + QStringLiteral("/ffmpeg/ffprobe.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace FakeEncoder
