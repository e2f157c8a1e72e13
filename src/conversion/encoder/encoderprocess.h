#pragma once

// The encoder process of one file: started with its output going to the log,
// watched until it has reported the source's duration, then looked at once a
// second for progress until it ends or the run stops it. Runs on the window
// thread and never waits: the looks come from whoever drives it, and ended()
// tells when the encoder is gone.

#include "common/runclock.h"
#include "conversion/batch/runstate.h"
#include "conversion/encoder/encoderlogfollower.h"
#include "conversion/encoder/progresssink.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The errors the watch of an encoder names itself, besides the known errors
// of its log: the encoder could not be started; its log gave the source's
// duration as "N/A"; its log gave no duration at all.
inline constexpr char kEncoderCannotStart[] = "Cannot start FFMPEG";
inline constexpr char kDurationUnknown[] = "DURATION_UNKNOWN";
inline constexpr char kDurationEmpty[] = "DURATION_EMPTY";

// The encoder: ProgramFolder() + "ffmpeg/ffmpeg" when that file exists,
// otherwise the "ffmpeg" found on PATH (and, when there is none, the path in
// the program folder, which then fails to start).
QString EncoderPath();

// The encoder's stream prober "ffprobe", looked for as the encoder is: in
// ProgramFolder() + "ffmpeg/", otherwise on PATH.
QString ProbePath();

// The folder of EncoderPath(), ending in '/'; the encoder runs in it.
QString GetEncoderDir();

// The encoder log of a run: RuntimeFolder() + "conversion_output1.txt". One log
// for every file of the run.
QString GetLogFilePath();

// Ends at once every process whose executable is executablePath and whose
// standard output is the encoder log at logPath (still there or already
// deleted): an encoder left over from an earlier file or started by another
// instance of the program. An encoder that the user runs for other work is
// never touched.
void KillProcessByPath(const QString &executablePath, const QString &logPath = GetLogFilePath());

// Ends the process at once; true when it was told to.
bool TerminateProcessById(qint64 pid);

// How the encoder of one file ended.
struct EncoderExit
{
    bool started = false;       // the process was started at all
    bool endedByItself = false; // it ended without being stopped by the program
    bool normalExit = false;    // it returned from main (did not crash or get killed)
    int exitCode = -1;

    bool succeeded() const { return started && endedByItself && normalExit && exitCode == 0; }
};

// The encoder of one file at a time, with its log. The run state it is given
// carries the flags it obeys and receives the error text and the duration;
// progress goes to the sink in whole seconds of the source.
class EncoderProcess : public QObject
{
    Q_OBJECT
public:
    EncoderProcess(RunState &state, ProgressSink *progress, const QString &logPath = GetLogFilePath(),
                   QObject *parent = nullptr);
    // An encoder still running goes with the object.
    ~EncoderProcess() override;

    // The log this encoder writes, standard output and standard error both.
    QString logPath() const { return m_logPath; }

    // Starts the encoder for the current file with these arguments and
    // returns at once; from then on Step is its look, and ended() follows once
    // it is gone. Does nothing when the run state already holds an encoder
    // error. When the encoder cannot be started, the error becomes "Cannot
    // start FFMPEG". echoedPaths are the source's and the output's paths,
    // which the encoder repeats in its log; the known errors are never looked
    // for in them (encoderlog.h). The encoder inherits inheritedDescriptors
    // (those of the temporary outputs it writes through). False when no
    // encoder runs: the file is over and no ended() follows (Finish gives its
    // exit).
    bool Start(const QStringList &args, const QStringList &echoedPaths = {},
               const QList<int> &inheritedDescriptors = {});
    // One look without waiting: first the start-up watch (until the log shows
    // the duration, which sets the progress maximum, or a known error, or the
    // encoder has ended), then the progress, moved to the log's newest time.
    // Stops the encoder on Stop, closing or an error. True when the file is
    // over: Finish is due once the encoder is gone (isRunning() is false).
    bool Step();
    // The encoder process is still there (starting, running, or stopped and
    // not yet gone).
    bool isRunning() const;
    // Stops the encoder and lets it go, for a run that ends at once; the
    // moment a killed process takes to be gone is the only wait.
    void StopNow();
    // The exit of the encoder, once it is gone.
    EncoderExit Finish();

    // Holds the encoder where it is until Resume, and lets it go on. A held
    // encoder still ends at once when it is stopped or goes. Its 30 seconds
    // for the log to appear count by the clock it is given, which stands
    // still while the run is held (RunClock::steady() until set; it must
    // outlive the encoder).
    void Pause();
    void Resume();
    void setClock(const RunClock *clock) { m_clock = clock; }

    // The log of the last encoder, read to its end: the final look once the
    // encoder has ended. The log file is let go afterwards.
    EncoderLogScan FinalLook();

signals:
    // The encoder started by Start has ended, of itself or stopped, or it
    // failed to start after all. Emitted from the process's own signals.
    void ended();

private:
    enum class Phase {
        WaitingForLog,
        WatchingStart,
        Progress,
        Over
    };
    void processEnded();
    void processFailed(QProcess::ProcessError error);
    bool stopOrClosing() const;
    void stopEncoder();
    const EncoderLogScan &lookAtLog();
    void settleStartWatch();
    void movePosition();

    RunState &m_state;
    ProgressSink *m_progress;
    const QString m_logPath;
    QProcess m_process;
    bool m_killSent = false;
    bool m_started = false;
    bool m_starting = false; // within Start: a failure is answered there
    bool m_paused = false;
    Phase m_phase = Phase::Over;
    const RunClock *m_clock = &RunClock::steady();
    qint64 m_startedAt = 0; // of m_clock; the log has 30 s to appear
    // Follows the log from where the last look ended, so that every look
    // costs what the encoder added since.
    std::unique_ptr<EncoderLogFollower> m_log;
};
