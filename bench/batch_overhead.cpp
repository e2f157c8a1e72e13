// The engine's side of bench/batch-overhead.
//
//   bench_batch_overhead args SOURCE OUTPUT
//       prints the encoder's arguments for one file, each followed by a NUL,
//       so that the bare loop runs the encoder with exactly the same ones
//   bench_batch_overhead engine CLIP_FOLDER OUTPUT_FOLDER
//       converts every *.avi of CLIP_FOLDER (in name order) to MP3 with the
//       conversion run, one file after the other, and prints
//       "<wall seconds> <CPU seconds of this process>" for the batch

#include "conversion/batch/conversionrun.h"
#include "conversion/encoder/encodercommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <cstdio>
#include <sys/resource.h>

namespace {
struct BatchHost : RunHost
{
    QStringList paths;
    QStringList statuses;
    QString folder;

    int jobCount() const override { return int(paths.size()); }
    QString jobPath(int row) const override { return paths.at(row); }
    void setJobStatus(int row, const QString &status) override { statuses[row] = status; }
    QString outputFolderText() const override { return folder; }
    EncoderSettings encoderSettings() const override { return EncoderSettings(); }
    bool saveBesideSource() const override { return false; }
    bool skipConverted() const override { return false; }
    void setFailedLog(int, const QString &logPath) override
    {
        if (!logPath.isEmpty())
            QFile::remove(logPath);
    }
    bool shutdownWhenDone() const override { return false; }
    bool playSoundWhenDone() const override { return false; }
    void showWarning(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void setToolButtons(ToolButtonMoment) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setBatchLine(const QString &) override {}
};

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
        BatchHost host;
        const QDir clips(args.at(2));
        for (const QString &name : clips.entryList({QStringLiteral("*.avi")}, QDir::Files, QDir::Name)) {
            host.paths << clips.absoluteFilePath(name);
            host.statuses << QString();
        }
        host.folder = QDir(args.at(3)).absolutePath();

        ConversionRun run(host);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(&run, &ConversionRun::finished, &loop, &QEventLoop::quit);
        if (run.start() && run.isRunning())
            loop.exec();
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpuBefore;

        for (int i = 0; i < host.statuses.size(); ++i) {
            if (host.statuses.at(i) != QLatin1String("Completed!")) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(host.paths.at(i)), qPrintable(host.statuses.at(i)));
                return 1;
            }
        }
        std::printf("%.3f %.3f\n", wall, cpu);
        return 0;
    }
    std::fprintf(stderr, "usage: %s args SOURCE OUTPUT | engine CLIP_FOLDER OUTPUT_FOLDER\n", argv[0]);
    return 2;
}
