// A stand-in for the FFmpeg encoder, for tests. Copied into a program folder
// as "ffmpeg/ffmpeg" (TestSupport::MakeProgramFolderWithFakeEncoder), it plays
// a canned behaviour and writes a log in the encoder's manner to its standard
// error, the way the real encoder does.
//
// Choosing the behaviour: "key=value" lines, read from
//   1. the file "fake_behaviour.txt" beside this executable: the default for
//      every run of this copy, and then
//   2. the source file (the argument after "-i"), when its first line is
//      "#fake-ffmpeg": the behaviour of that one file, key by key over 1.
// Unknown keys and other lines are ignored. Keys and their defaults:
//   duration=00:00:02.00  the duration reported as "  Duration: <text>, start: ...";
//                         "none" writes no Duration line
//   error=                a line written right after the duration (a known
//                         error, for instance "x.avi: Invalid data found when
//                         processing input")
//   hang=0                1: after the input description, wait until killed
//                         (at most 120 seconds, then exit with code 3)
//   until=                a path: after the input description, wait until that
//                         file exists (at most 120 seconds), then go on
//   steps=2               progress reports, "size=... time=hh:mm:ss.cc bitrate=...",
//                         separated by a carriage return, evenly up to the duration
//   pace=0                milliseconds to wait before each progress report
//   output=20000          bytes written to each output path (the last argument,
//                         and every argument after a "-y": the encoder takes
//                         several outputs in one run), spread over the
//                         progress reports; 0: none written
//   small=                a text: an output whose file name, or the name of
//                         the file it leads to, contains it gets 100 bytes instead
//   last=                 a line written at the very end
//   exit=0                the exit code
//   silent=0              1: write nothing to the log at all
//   noise=0               megabytes of warning lines, as a damaged stream makes
//                         the encoder print them, written before the input
//                         description
//   loudness=1            0: no summary of the loudness filter; otherwise, when
//                         the arguments have one, its summary is written at the
//                         end, as the real filter writes it
//   normalization=linear  the summary's "normalization_type" where the filter
//                         was given measured values ("dynamic": it fell back);
//                         a measuring run's is always "dynamic"
// An output of "-" (the measuring run's "-f null -") is never written.
//
// Recording: every run appends one line of JSON to "fake_invocations.jsonl"
// beside this executable, before it does anything else:
//   {"args": [...], "reached": [...], "cwd": "...", "stdinIsNull": true|false, "pid": n}
// "reached" holds, for each output, the file its name leads to at the start,
// links followed (a link to a descriptor, /proc/self/fd/N, names the file open
// there); empty where nothing is there to lead to.
// tests/fakes/fakeencoder.h reads both files for tests.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const int kLongestHangMs = 120000;

void say(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Warning lines of a damaged stream, cycled until the amount is written.
void writeNoise(qint64 bytes)
{
    static const char *const lines[] = {
        "[h264 @ 0x55d5c8a3e140] error while decoding MB 34 12, bytestream -5\n",
        "[h264 @ 0x55d5c8a3e140] concealing 1520 DC, 1520 AC, 1520 MV errors in P frame\n",
        "[aac @ 0x55d5c8a3f2c0] Number of bands (47) exceeds limit (40).\n",
        "[mp3float @ 0x55d5c8a41000] Header missing\n",
        "[mpeg4 @ 0x55d5c8a3e9c0] ac-tex damaged at 12 7\n",
        "[mpeg4 @ 0x55d5c8a3e9c0] Error at MB: 1387\n",
    };
    QByteArray block;
    while (block.size() < 1024 * 1024) {
        for (const char *line : lines)
            block += line;
    }
    for (qint64 written = 0; written < bytes;) {
        // Whole lines only: the last one ends at or before the amount.
        qsizetype size = qsizetype(qMin<qint64>(block.size(), bytes - written));
        if (size < block.size())
            size = block.lastIndexOf('\n', size - 1) + 1;
        if (size <= 0)
            break;
        std::fwrite(block.constData(), 1, size_t(size), stderr);
        written += size;
    }
    std::fflush(stderr);
}

void readBehaviour(const QString &path, QMap<QString, QString> &behaviour, bool needsMark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(64 * 1024);
    const QStringList lines = QString::fromUtf8(head).split(QLatin1Char('\n'));
    if (needsMark && (lines.isEmpty() || lines.first().trimmed() != QLatin1String("#fake-ffmpeg")))
        return;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char('#')))
            behaviour.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

bool stdinIsNullDevice()
{
    struct stat in, null;
    if (::fstat(0, &in) != 0 || ::stat("/dev/null", &null) != 0)
        return false;
    return S_ISCHR(in.st_mode) && in.st_rdev == null.st_rdev;
}

// Where each output leads, links followed.
QStringList reachedBy(const QStringList &outputs)
{
    QStringList reached;
    for (const QString &output : outputs)
        reached << QFileInfo(output).canonicalFilePath();
    return reached;
}

void record(const QString &folder, const QStringList &args, const QStringList &reached)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("args"), QJsonArray::fromStringList(args));
    entry.insert(QStringLiteral("reached"), QJsonArray::fromStringList(reached));
    entry.insert(QStringLiteral("cwd"), QDir::currentPath());
    entry.insert(QStringLiteral("stdinIsNull"), stdinIsNullDevice());
    entry.insert(QStringLiteral("pid"), qint64(::getpid()));
    QFile file(folder + QStringLiteral("/fake_invocations.jsonl"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

double clockSeconds(const QString &clock)
{
    const QStringList fields = clock.split(QLatin1Char(':'));
    if (fields.size() != 3)
        return 2.0;
    return fields[0].toDouble() * 3600 + fields[1].toDouble() * 60 + fields[2].toDouble();
}

QString clockText(double seconds)
{
    const int centis = int(seconds * 100 + 0.5);
    return QString::asprintf("%02d:%02d:%02d.%02d", centis / 360000, centis / 6000 % 60, centis / 100 % 60,
                             centis % 100);
}
} // namespace

int main(int argc, char *argv[])
{
    // No QCoreApplication: its argument handling is not wanted here.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString ownFolder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString folder = self.isEmpty() ? ownFolder : QFileInfo(self).absolutePath();

    const int inputAt = int(args.indexOf(QStringLiteral("-i")));
    const QString source = inputAt >= 0 && inputAt + 1 < args.size() ? args.at(inputAt + 1) : QString();
    QStringList outputs;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-y"))
            outputs << args.at(i + 1);
    }
    if (args.size() > 1 && !outputs.contains(args.last()))
        outputs << args.last();
    // A measuring run writes no file: its output "-" is thrown away.
    outputs.removeAll(QStringLiteral("-"));
    const QStringList reached = reachedBy(outputs);
    record(folder, args, reached);

    QMap<QString, QString> behaviour{
        {QStringLiteral("duration"), QStringLiteral("00:00:02.00")},
        {QStringLiteral("steps"), QStringLiteral("2")},
        {QStringLiteral("output"), QStringLiteral("20000")},
        {QStringLiteral("exit"), QStringLiteral("0")},
    };
    readBehaviour(folder + QStringLiteral("/fake_behaviour.txt"), behaviour, false);
    if (!source.isEmpty())
        readBehaviour(source, behaviour, true);

    const bool silent = behaviour.value(QStringLiteral("silent")) == QLatin1String("1");
    auto log = [silent](const QString &text) {
        if (!silent)
            say(text);
    };

    log(QStringLiteral("ffmpeg version 5.1-fake Copyright (c) 2000-2022 the FFmpeg developers\n"
                       "  built with a test\n"));
    const qint64 noise = behaviour.value(QStringLiteral("noise")).toLongLong();
    if (!silent && noise > 0)
        writeNoise(noise * 1024 * 1024);
    const QString duration = behaviour.value(QStringLiteral("duration"));
    log(QStringLiteral("Input #0, avi, from '%1':\n").arg(source));
    if (duration != QLatin1String("none"))
        log(QStringLiteral("  Duration: %1, start: 0.000000, bitrate: 214 kb/s\n").arg(duration));
    log(QStringLiteral("  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 10 fps\n"));
    const QString error = behaviour.value(QStringLiteral("error"));
    if (!error.isEmpty())
        log(error + QLatin1Char('\n'));

    if (behaviour.value(QStringLiteral("hang")) == QLatin1String("1")) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kLongestHangMs)
            QThread::msleep(50);
        return 3;
    }

    const QString gate = behaviour.value(QStringLiteral("until"));
    if (!gate.isEmpty()) {
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(gate) && clock.elapsed() < kLongestHangMs)
            QThread::msleep(50);
    }

    const int steps = qMax(1, behaviour.value(QStringLiteral("steps")).toInt());
    const int pace = qMax(0, behaviour.value(QStringLiteral("pace")).toInt());
    const qint64 outputBytes = qMax(0LL, behaviour.value(QStringLiteral("output")).toLongLong());
    const double seconds = clockSeconds(duration);

    const bool writing = outputBytes > 0 && !outputs.isEmpty();
    const QString small = behaviour.value(QStringLiteral("small"));
    QList<std::shared_ptr<QFile>> files;
    for (int i = 0; i < outputs.size(); ++i) {
        const QString &output = outputs.at(i);
        auto out = std::make_shared<QFile>(output);
        if (writing && !out->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log(QStringLiteral("%1: Permission denied\n").arg(output));
            return 1;
        }
        files << out;
        log(QStringLiteral("Output #%1, mp3, to '%2':\n  Stream #0:0: Audio: mp3, 48000 Hz, stereo, fltp, 128 kb/s\n")
                .arg(i)
                .arg(output));
    }
    log(QStringLiteral("size=       0kB time=00:00:00.00 bitrate=N/A speed=N/A    \r"));
    qint64 written = 0;
    for (int step = 1; step <= steps; ++step) {
        if (pace > 0)
            QThread::msleep(ulong(pace));
        if (writing) {
            const qint64 target = outputBytes * step / steps;
            for (int i = 0; i < files.size(); ++i) {
                const bool isSmall = !small.isEmpty()
                    && (QFileInfo(outputs.at(i)).fileName().contains(small)
                        || QFileInfo(reached.at(i)).fileName().contains(small));
                const qint64 part = isSmall ? (step == steps ? 100 : 0) : target - written;
                files.at(i)->write(QByteArray(int(part), 'a'));
                files.at(i)->flush();
            }
            written = target;
        }
        log(QStringLiteral("size=%1kB time=%2 bitrate= 128.0kbits/s speed=  50x    %3")
                .arg(written / 1024, 8)
                .arg(clockText(seconds * step / steps))
                .arg(step == steps ? QLatin1Char('\n') : QLatin1Char('\r')));
    }
    for (const auto &file : std::as_const(files))
        file->close();
    log(QStringLiteral("video:0kB audio:%1kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.1%\n")
            .arg(written / 1024));
    const bool measured = std::any_of(args.cbegin(), args.cend(), [](const QString &arg) {
        return arg.startsWith(QLatin1String("loudnorm=")) && arg.contains(QLatin1String("linear=true"));
    });
    const bool filtered = std::any_of(args.cbegin(), args.cend(),
                                      [](const QString &arg) { return arg.startsWith(QLatin1String("loudnorm=")); });
    if (filtered && behaviour.value(QStringLiteral("loudness")) != QLatin1String("0"))
        log(QStringLiteral("[Parsed_loudnorm_0 @ 0x55a77f3efe80] \n{\n\t\"input_i\" : \"-54.49\",\n"
                           "\t\"input_tp\" : \"-48.02\",\n\t\"input_lra\" : \"2.90\",\n"
                           "\t\"input_thresh\" : \"-64.49\",\n\t\"output_i\" : \"-15.98\",\n"
                           "\t\"output_tp\" : \"-9.51\",\n\t\"output_lra\" : \"2.90\",\n"
                           "\t\"output_thresh\" : \"-25.98\",\n\t\"normalization_type\" : \"%1\",\n"
                           "\t\"target_offset\" : \"-1.96\"\n}\n")
                .arg(measured ? behaviour.value(QStringLiteral("normalization"), QStringLiteral("linear"))
                              : QStringLiteral("dynamic")));
    const QString last = behaviour.value(QStringLiteral("last"));
    if (!last.isEmpty())
        log(last + QLatin1Char('\n'));
    return behaviour.value(QStringLiteral("exit")).toInt();
}
