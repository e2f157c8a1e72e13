#pragma once

// What the source's sound is, asked of ffprobe before the encoder starts.

#include <QObject>
#include <QProcess>
#include <QString>

// ffprobe asked for the codec name of a source's first sound stream ("aac",
// "mp3", "pcm_s16le", ...), without waiting for it: answered() follows. The
// answer is empty when the source has no sound, when ffprobe cannot be
// started or fails, and when it has not answered in time.
class AudioProbe : public QObject
{
    Q_OBJECT
public:
    explicit AudioProbe(QObject *parent = nullptr);
    // A probe still running goes with the object.
    ~AudioProbe() override;

    void Start(const QString &sourcePath);
    // Ends a probe that still runs; no answer follows.
    void Stop();
    // A probe that has not answered within timeoutMs of its start is ended
    // and answers empty. For the looks of whoever drives it.
    void GiveUpAfter(qint64 timeoutMs);

    bool isAnswered() const { return m_answered; }
    // The answer, once answered.
    QString codec() const { return m_codec; }

signals:
    void answered(const QString &codec);

private:
    void answer(const QString &codec);
    void end();
    QString readAnswer();

    QProcess m_process;
    bool m_answered = true;
    QString m_codec;
    qint64 m_startedAt = 0; // QDateTime msecs
};
