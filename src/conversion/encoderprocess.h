#pragma once

// The encoder process of one file: started with its output going to the log,
// watched until it has reported the source's duration, then polled once a
// second for progress until it ends or the run stops it. Runs on the window
// thread; every wait keeps the windows responsive.

#include "runhost.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The encoder: ProgramFolder() + "ffmpeg/ffmpeg" when that file exists,
// otherwise the "ffmpeg" found on PATH (and, when there is none, the path in
// the program folder, which then fails to start).
QString EncoderPath();

// The folder of EncoderPath(), ending in '/'; the encoder runs in it.
QString GetEncoderDir();

// The encoder log: GetTempDir() + "conversion_output1.txt". One log for every
// file of every run.
QString GetLogFilePath();

// Ends at once every process whose executable is executablePath and whose
// standard output is the encoder log (still there or already deleted): an
// encoder left over from an earlier file or started by another instance of
// the program. An encoder that the user runs for other work is never touched.
void KillProcessByPath(const QString &executablePath);

// Ends the process at once (SIGKILL); true when the signal was delivered.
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

// One encoder run at a time. The run state (TheRunState()) carries the flags
// and the error text; progress goes to the sink in whole seconds of the source.
class EncoderRun : public QObject
{
    Q_OBJECT
public:
    explicit EncoderRun(ProgressSink *progress, QObject *parent = nullptr);
    ~EncoderRun() override;

    // Runs the encoder for the current file with these arguments and returns
    // when it has ended or has been stopped. Does nothing when the run state
    // already holds an encoder error. When the encoder cannot be started, the
    // error becomes "Cannot start FFMPEG".
    EncoderExit RunEncoder(const QStringList &args);

    // The start-up watch: waits until the log shows the duration (which sets
    // the progress maximum) or a known error, or the encoder has ended, or
    // Stop or closing is requested.
    void WatchEncoderStart();

    // One progress step: waits a second (less when the encoder ends or Stop
    // or closing comes), then moves the progress to the log's newest time.
    void PollProgress();

private:
    bool encoderRunning() const;
    bool stopOrClosing() const;
    void waitWhileEncoderRuns(int ms);
    void stopEncoder();
    QString readLog() const;

    ProgressSink *m_progress;
    QProcess *m_process = nullptr;
    bool m_killSent = false;
};
