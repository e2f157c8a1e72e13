#include "conversion/encoder/encoderprocess.h"

#include "common/localfiles.h"
#include "common/texts.h"
#include "conversion/encoder/encodercommand.h"
#include "system/conventions.h"
#include "system/processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const char kEncoderName[] = "ffmpeg";
const char kProbeName[] = "ffprobe";

// A program of the encoder's package: in the program folder's "ffmpeg"
// folder when it is there, otherwise on PATH.
QString EncoderToolPath(const char *name)
{
    const QString inProgramFolder = ProgramFolder() + QLatin1String(kEncoderName) + QLatin1Char('/')
        + Platform::ExecutableFileName(QLatin1String(name));
    if (QFileInfo(inProgramFolder).isFile())
        return inProgramFolder;
    const QString onPath = QStandardPaths::findExecutable(QLatin1String(name));
    return onPath.isEmpty() ? inProgramFolder : onPath;
}
} // namespace

QString EncoderPath()
{
    return EncoderToolPath(kEncoderName);
}

QString ProbePath()
{
    return EncoderToolPath(kProbeName);
}

QString GetEncoderDir()
{
    return QFileInfo(EncoderPath()).absolutePath() + QLatin1Char('/');
}

QString GetLogFilePath()
{
    return RuntimeFolder() + QStringLiteral("conversion_output1.txt");
}

void KillProcessByPath(const QString &executablePath, const QString &logPath)
{
    const QList<qint64> encoders = Platform::ProcessesWritingTo(executablePath, logPath);
    for (const qint64 pid : encoders)
        TerminateProcessById(pid);
}

bool TerminateProcessById(qint64 pid)
{
    return Platform::KillProcess(pid);
}

EncoderProcess::EncoderProcess(RunState &state, ProgressSink *progress, const QString &logPath, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_progress(progress)
    , m_logPath(logPath)
{
    connect(&m_process, &QProcess::finished, this, &EncoderProcess::processEnded);
    connect(&m_process, &QProcess::errorOccurred, this, &EncoderProcess::processFailed);
}

EncoderProcess::~EncoderProcess()
{
    disconnect(&m_process, nullptr, this, nullptr);
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool EncoderProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool EncoderProcess::stopOrClosing() const
{
    return m_state.StopRequested || m_state.AppClosing;
}

void EncoderProcess::processEnded()
{
    if (m_started)
        emit ended();
}

void EncoderProcess::processFailed(QProcess::ProcessError error)
{
    // Other errors come with the end of the process, or not at all.
    if (error != QProcess::FailedToStart || m_starting || !m_started)
        return;
    m_started = false;
    m_phase = Phase::Over;
    m_state.EncoderError = QLatin1String(kEncoderCannotStart);
    emit ended();
}

void EncoderProcess::stopEncoder()
{
    // A held encoder is killed as it is: the kill reaches a stopped process.
    m_paused = false;
    if (isRunning())
        m_killSent = true;
    KillProcessByPath(EncoderPath(), m_logPath);
    // Our own encoder, even where the system's process list cannot be read.
    if (isRunning())
        m_process.kill();
}

void EncoderProcess::StopNow()
{
    stopEncoder();
    m_phase = Phase::Over;
    // A killed process is gone in a moment; its exit is collected here so
    // that no encoder outlives the file.
    if (isRunning())
        m_process.waitForFinished(2000);
}

const EncoderLogScan &EncoderProcess::lookAtLog()
{
    if (!m_log)
        m_log = std::make_unique<EncoderLogFollower>(m_logPath, QStringList());
    m_log->update();
    return m_log->scan();
}

EncoderLogScan EncoderProcess::FinalLook()
{
    const EncoderLogScan scan = lookAtLog();
    m_log.reset();
    return scan;
}

bool EncoderProcess::Start(const QStringList &args, const QStringList &echoedPaths,
                           const QList<int> &inheritedDescriptors)
{
    m_log = std::make_unique<EncoderLogFollower>(m_logPath, echoedPaths);
    m_started = false;
    m_killSent = false;
    m_paused = false;
    m_phase = Phase::Over;
    if (!m_state.EncoderError.isEmpty())
        return false;

    m_process.setProgram(EncoderPath());
    m_process.setArguments(args);
    m_process.setWorkingDirectory(GetEncoderDir());
    m_process.setStandardInputFile(QProcess::nullDevice()); // it can never wait on a prompt
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_logPath, QIODevice::Truncate);
    Platform::PrepareEncoderProcess(m_process, inheritedDescriptors);
    m_starting = true;
    m_process.start();
    m_starting = false;
    if (m_process.state() == QProcess::NotRunning && m_process.error() == QProcess::FailedToStart) {
        m_state.EncoderError = QLatin1String(kEncoderCannotStart);
        return false;
    }
    m_started = true;
    m_startedAt = m_clock->now();
    m_phase = Phase::WaitingForLog;
    return true;
}

bool EncoderProcess::Step()
{
    if (m_phase == Phase::Over)
        return true;
    if (stopOrClosing() || !m_state.EncoderError.isEmpty()) {
        stopEncoder();
        m_phase = Phase::Over;
        return true;
    }
    const bool running = isRunning();
    switch (m_phase) {
    case Phase::WaitingForLog:
        // The log is created before the encoder starts, so this normally
        // passes at once.
        if ((!QFileInfo::exists(m_logPath) || m_process.state() == QProcess::Starting) && running) {
            if (m_clock->now() - m_startedAt >= 30000) {
                m_state.EncoderError = QLatin1String(kEncoderCannotStart);
                // An encoder that never got past its start wrote nothing.
                if (m_process.state() == QProcess::Starting)
                    m_started = false;
            }
            break;
        }
        m_phase = Phase::WatchingStart;
        [[fallthrough]];
    case Phase::WatchingStart: {
        // The duration or a known error; or the encoder has ended, and the
        // log then tells why.
        const EncoderLogScan &log = lookAtLog();
        if (!log.durationSeen() && log.knownError().isEmpty() && running)
            break;
        settleStartWatch();
        if (!m_state.EncoderError.isEmpty())
            break;
        m_phase = Phase::Progress;
        // An encoder that has ended already gets its last position at once.
        if (running)
            break;
        [[fallthrough]];
    }
    case Phase::Progress:
        movePosition();
        if (!running)
            m_phase = Phase::Over;
        break;
    case Phase::Over:
        break;
    }
    if (!m_state.EncoderError.isEmpty()) {
        stopEncoder();
        m_phase = Phase::Over;
    }
    return m_phase == Phase::Over;
}

EncoderExit EncoderProcess::Finish()
{
    EncoderExit result;
    if (!m_started)
        return result;
    result.started = true;
    // Normally gone by now; a process that is not is stopped here, so that
    // none outlives the file.
    if (isRunning()) {
        stopEncoder();
        m_process.waitForFinished(2000);
    }
    result.normalExit = m_process.exitStatus() == QProcess::NormalExit && m_process.state() == QProcess::NotRunning;
    result.exitCode = result.normalExit ? m_process.exitCode() : -1;
    // An encoder that had already ended when it was to be stopped still ended by itself.
    result.endedByItself = !(m_killSent && !result.normalExit);
    return result;
}

void EncoderProcess::Pause()
{
    if (m_paused || !isRunning())
        return;
    m_paused = Platform::HoldChildGroup(m_process.processId());
}

void EncoderProcess::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (isRunning())
        Platform::ContinueChildGroup(m_process.processId());
}

void EncoderProcess::settleStartWatch()
{
    QString duration = lookAtLog().durationText();
    const int dot = duration.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        duration.truncate(dot);
    m_state.DurationText = duration;

    if (duration == QLatin1String("N/A")) {
        m_state.EncoderError = QLatin1String(kDurationUnknown);
        return;
    }
    const QString error = lookAtLog().knownError();
    if (!error.isEmpty()) {
        m_state.EncoderError = error;
        return;
    }
    if (duration.isEmpty()) {
        m_state.EncoderError = QLatin1String(kDurationEmpty);
        return;
    }
    if (m_progress)
        m_progress->setProgressMaximum(ClockTextToSeconds(duration));
}

void EncoderProcess::movePosition()
{
    QString time = lookAtLog().progressTime();
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time.truncate(dot);
    if (!time.isEmpty() && m_progress)
        m_progress->setProgressPosition(ClockTextToSeconds(time));
}
