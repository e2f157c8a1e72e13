#include "audioprobe.h"

#include "encoderprocess.h"
#include "functions.h"
#include "platform.h"

#include <QProcess>

QString ProbeAudioCodec(const QString &sourcePath, const RunState &state, int timeoutMs)
{
    QProcess probe;
    probe.setProgram(ProbePath());
    probe.setArguments({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                        QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"),
                        QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), sourcePath});
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    Platform::PrepareEncoderProcess(probe);
    probe.start();
    WaitWithMessages(timeoutMs,
                     [&] { return probe.state() == QProcess::NotRunning || state.StopRequested || state.AppClosing; });
    if (probe.state() != QProcess::NotRunning) {
        probe.kill();
        probe.waitForFinished(2000);
        return {};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
    return QString::fromLatin1(lines.value(0)).trimmed();
}
