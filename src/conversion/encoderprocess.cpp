#include "encoderprocess.h"

#include "encodercommand.h"
#include "functions.h"
#include "runstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <climits>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
const char kCannotStart[] = "Cannot start FFMPEG";

#ifdef Q_OS_WIN
const char kEncoderInFolder[] = "ffmpeg/ffmpeg.exe";
#else
const char kEncoderInFolder[] = "ffmpeg/ffmpeg";
#endif

#ifdef Q_OS_UNIX
// The target of a link in /proc, without the mark the kernel adds when the
// file has been deleted meanwhile. Empty when it cannot be read (a process of
// another user, or one that has gone).
QString procLinkTarget(const QByteArray &link)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(link.constData(), buffer, PATH_MAX);
    if (length <= 0)
        return {};
    QString target = QFile::decodeName(QByteArray(buffer, int(length)));
    const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

// The path as the kernel reports it for an open file: links resolved. A
// missing file is resolved through its folder.
QString kernelPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}
#endif
} // namespace

QString EncoderPath()
{
    const QString inProgramFolder = ProgramFolder() + QLatin1String(kEncoderInFolder);
    if (QFileInfo(inProgramFolder).isFile())
        return inProgramFolder;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return onPath.isEmpty() ? inProgramFolder : onPath;
}

QString GetEncoderDir()
{
    return QFileInfo(EncoderPath()).absolutePath() + QLatin1Char('/');
}

QString GetLogFilePath()
{
    return GetTempDir() + QStringLiteral("conversion_output1.txt");
}

void KillProcessByPath(const QString &executablePath)
{
#ifdef Q_OS_UNIX
    const QString executable = kernelPath(executablePath);
    const QString log = kernelPath(GetLogFilePath());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid == qint64(::getpid()))
            continue;
        const QByteArray proc = "/proc/" + entry.toLatin1();
        if (procLinkTarget(proc + "/exe") != executable)
            continue;
        if (procLinkTarget(proc + "/fd/1") != log)
            continue;
        TerminateProcessById(pid);
    }
#else
    Q_UNUSED(executablePath);
#endif
}

bool TerminateProcessById(qint64 pid)
{
#ifdef Q_OS_UNIX
    // 0 and negative numbers name process groups, never one process.
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

EncoderRun::EncoderRun(ProgressSink *progress, QObject *parent)
    : QObject(parent)
    , m_progress(progress)
{
}

EncoderRun::~EncoderRun() = default;

bool EncoderRun::encoderRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool EncoderRun::stopOrClosing() const
{
    const RunState &state = TheRunState();
    return state.StopRequested || state.AppClosing;
}

void EncoderRun::waitWhileEncoderRuns(int ms)
{
    // A finished file is settled at once instead of sitting out the second.
    WaitWithMessages(ms, [this] { return !encoderRunning() || stopOrClosing(); });
}

void EncoderRun::stopEncoder()
{
    if (encoderRunning())
        m_killSent = true;
    KillProcessByPath(EncoderPath());
    // Our own encoder, even where the system's process list cannot be read.
    if (encoderRunning())
        m_process->kill();
}

QString EncoderRun::readLog() const
{
    return DecodeLogText(ReadFileBytes(GetLogFilePath()));
}

EncoderExit EncoderRun::RunEncoder(const QStringList &args)
{
    RunState &state = TheRunState();
    EncoderExit result;
    if (!state.EncoderError.isEmpty())
        return result;

    QProcess process;
    process.setProgram(EncoderPath());
    process.setArguments(args);
    process.setWorkingDirectory(GetEncoderDir());
    process.setStandardInputFile(QProcess::nullDevice()); // it can never wait on a prompt
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(GetLogFilePath(), QIODevice::Truncate);
#ifdef Q_OS_UNIX
    // A process group of its own: a Ctrl+C meant for the program does not
    // reach the encoder.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    m_process = &process;
    m_killSent = false;
    process.start();
    WaitWithMessages(30000, [&process] { return process.state() != QProcess::Starting; });
    // An encoder that has already ended by now did start: a short file, or a
    // modal window opened during this wait, lets it finish before the wait
    // is over.
    if (process.state() == QProcess::Starting
        || (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)) {
        if (process.state() == QProcess::Starting) {
            process.kill();
            process.waitForFinished(1000);
        }
        m_process = nullptr;
        state.EncoderError = QLatin1String(kCannotStart);
        return result;
    }
    result.started = true;

    WatchEncoderStart();

    for (;;) {
        if (state.AppClosing || state.StopRequested || !state.EncoderError.isEmpty()) {
            stopEncoder();
            break;
        }
        QCoreApplication::processEvents();
        const bool running = encoderRunning();
        PollProgress();
        if (!running)
            break;
    }

    // A killed encoder takes a moment to be gone; its exit is collected here
    // so that no process outlives the file.
    if (encoderRunning()) {
        WaitWithMessages(10000, [this] { return !encoderRunning(); });
        if (encoderRunning()) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    result.normalExit = process.exitStatus() == QProcess::NormalExit && process.state() == QProcess::NotRunning;
    result.exitCode = result.normalExit ? process.exitCode() : -1;
    // An encoder that had already ended when it was to be stopped still ended by itself.
    result.endedByItself = !(m_killSent && !result.normalExit);
    m_process = nullptr;
    return result;
}

void EncoderRun::WatchEncoderStart()
{
    RunState &state = TheRunState();
    const QString log = GetLogFilePath();

    // Phase 1: the log must appear. It is created before the encoder starts,
    // so this normally passes at once.
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(log) && encoderRunning()) {
        const qint64 elapsed = clock.elapsed();
        WaitWithMessages(500);
        if (elapsed / 1000 >= 30) {
            state.EncoderError = QLatin1String(kCannotStart);
            return;
        }
    }

    // Phase 2: the duration or a known error. It also ends when the encoder
    // has ended (the log then tells why) and when Stop or closing is
    // requested (the poll loop then stops the encoder).
    for (;;) {
        waitWhileEncoderRuns(1000);
        const bool running = encoderRunning();
        if (readLog().contains(QLatin1String("Duration:")))
            break;
        if (!FindEncoderError(readLog()).isEmpty())
            break;
        if (!running)
            break;
        if (stopOrClosing())
            return;
    }

    QString duration = TextBetween(readLog(), QStringLiteral("Duration: "), QStringLiteral(", "));
    const int dot = duration.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        duration.truncate(dot);
    state.DurationText = duration;

    if (duration == QLatin1String("N/A")) {
        state.EncoderError = QStringLiteral("DURATION_UNKNOWN");
        stopEncoder();
        return;
    }
    const QString error = FindEncoderError(readLog());
    if (!error.isEmpty()) {
        state.EncoderError = error;
        stopEncoder();
        return;
    }
    if (duration.isEmpty()) {
        state.EncoderError = QStringLiteral("DURATION_EMPTY");
        stopEncoder();
        return;
    }
    if (m_progress)
        m_progress->setProgressMaximum(ClockTextToSeconds(duration));
}

void EncoderRun::PollProgress()
{
    if (stopOrClosing())
        return;
    waitWhileEncoderRuns(1000);
    if (stopOrClosing())
        return;

    const QString lastLines = LastLines(readLog(), 3);
    if (lastLines.isEmpty())
        return;
    QString time = GetProgressTimeText(lastLines);
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time.truncate(dot);
    if (!time.isEmpty() && m_progress)
        m_progress->setProgressPosition(ClockTextToSeconds(time));
}
