#pragma once

#include "conversion/encoder/encoderlog.h"
#include "system/files.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Follows the log file at one path: each update() reads only the bytes added
// since the last one, through a file kept open. A log that has been
// truncated, deleted or replaced since is read afresh from its start.
class EncoderLogFollower
{
public:
    EncoderLogFollower(const QString &logPath, const QStringList &echoedPaths);

    void update();
    const EncoderLogScan &scan() const { return m_scan; }

private:
    bool fileChanged() const;
    void restart();

    QString m_path;
    QFile m_file;
    Platform::FileStamp m_opened; // the file that m_file reads
    qint64 m_offset = 0;
    EncoderLogScan m_scan;
    QByteArray m_buffer;
};
