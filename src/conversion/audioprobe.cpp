#include "audioprobe.h"

#include "encoderprocess.h"
#include "platform.h"

#include <QDateTime>

AudioProbe::AudioProbe(QObject *parent)
    : QObject(parent)
{
    connect(&m_process, &QProcess::finished, this, [this] { answer(readAnswer()); });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(QString());
    });
}

AudioProbe::~AudioProbe()
{
    disconnect(&m_process, nullptr, this, nullptr);
    end();
}

void AudioProbe::Start(const QString &sourcePath)
{
    end();
    m_answered = false;
    m_codec.clear();
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_process.setProgram(ProbePath());
    m_process.setArguments({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                            QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"),
                            QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), sourcePath});
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    Platform::PrepareEncoderProcess(m_process);
    m_process.start();
}

void AudioProbe::Stop()
{
    m_answered = true;
    end();
}

void AudioProbe::GiveUpAfter(qint64 timeoutMs)
{
    if (m_answered || QDateTime::currentMSecsSinceEpoch() - m_startedAt < timeoutMs)
        return;
    Stop();
    m_answered = false;
    answer(QString());
}

void AudioProbe::answer(const QString &codec)
{
    if (m_answered)
        return;
    m_answered = true;
    m_codec = codec;
    emit answered(codec);
}

// A killed probe is gone in a moment: its exit is collected at once.
void AudioProbe::end()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(2000);
}

QString AudioProbe::readAnswer()
{
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        return {};
    const QList<QByteArray> lines = m_process.readAllStandardOutput().split('\n');
    return QString::fromLatin1(lines.value(0)).trimmed();
}
