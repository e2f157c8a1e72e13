/*
 * Feeds a growing log to the scan piece by piece; the open file's own position marks where the
 * next look resumes, and m_offset counts the bytes read.
 */
#include "conversion/encoder/encoderlogfollower.h"

#include "system/files.h"

namespace {
const qint64 kReadChunk = 1024 * 1024;
} // namespace

EncoderLogFollower::EncoderLogFollower(const QString &logPath, const QStringList &echoedPaths)
    : m_path(logPath)
    , m_scan(echoedPaths)
{
}

void EncoderLogFollower::update()
{
    if (m_file.isOpen() && fileChanged())
        restart();
    if (!m_file.isOpen()) {
        m_file.setFileName(m_path);
        // Not an error: the next update() tries again.
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return;
        m_opened = Platform::StampOfFile(m_path);
    }
    // In pieces, so that a burst of output never lands in memory whole.
    m_buffer.resize(kReadChunk);
    for (;;) {
        const qint64 got = m_file.read(m_buffer.data(), kReadChunk);
        if (got <= 0)
            break;
        m_offset += got;
        m_scan.feed(m_buffer.constData(), qsizetype(got));
    }
}

bool EncoderLogFollower::fileChanged() const
{
    const Platform::FileStamp now = Platform::StampOfFile(m_path);
    // After 5000 bytes read, a size of 3000 means the log was cut.
    return !now.sameFileAs(m_opened) || now.size < m_offset;
}

void EncoderLogFollower::restart()
{
    m_file.close();
    m_offset = 0;
    // Otherwise the old log's findings would mix with the new one's.
    m_scan.reset();
}
