// The engine's side of bench/batch-overhead.
//
//   bench_batch_overhead args SOURCE OUTPUT
//       prints the encoder's arguments for one file, each followed by a NUL,
//       so that the bare loop runs the encoder with exactly the same ones
//   bench_batch_overhead engine CLIP_FOLDER OUTPUT_FOLDER
//       converts every *.avi of CLIP_FOLDER (in name order) to MP3 with the
//       batch, one file after the other, and prints
//       "<wall seconds> <CPU seconds of this process>" for the batch

#include "conversion/batch/batch.h"
#include "conversion/batch/statustext.h"
#include "conversion/encoder/encodercommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("args")) {
        for (const QString &arg : BuildEncoderArgs(args.at(2), args.at(3), EncoderSettings())) {
            const QByteArray bytes = arg.toLocal8Bit();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()) + 1, stdout);
        }
        return 0;
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("engine")) {
        Jobs jobs;
        const QDir clips(args.at(2));
        QList<JobFile> files;
        for (const QString &name : clips.entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name))
            files << JobFile{clips.absoluteFilePath(name), -1, QString()};
        jobs.append(files);
        BatchOptions options;
        options.outputFolder = QDir(args.at(3)).absolutePath();

        Batch batch(jobs);
        QObject::connect(&batch, &Batch::warning, &batch,
                         [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(&batch, &Batch::finished, &loop, &QEventLoop::quit);
        if (batch.start(options) && batch.isRunning())
            loop.exec();
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;

        for (int i = 0; i < jobs.count(); ++i) {
            if (jobs.at(i).state != Job::State::Completed) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(jobs.at(i).path), qPrintable(StatusText(jobs.at(i))));
                return 1;
            }
        }
        std::printf("%.3f %.3f\n", wall, cpu);
        return 0;
    }
    std::fprintf(stderr, "usage: %s args SOURCE OUTPUT | engine CLIP_FOLDER OUTPUT_FOLDER\n", argv[0]);
    return 2;
}
