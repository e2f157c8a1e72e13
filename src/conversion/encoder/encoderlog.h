#pragma once

// The encoder's log read as it grows: every look costs what the encoder added
// since the last one, and memory stays within a small window whatever the
// size of the log.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What the log says so far, found in its bytes as they come, in pieces of any
// size. Each result equals what the whole-log routines (encodercommand.h)
// give on everything fed so far:
//   durationSeen   the encoder's words contain "Duration:"
//   durationText   TextBetween(encoder's words, "Duration: ", ", ")
//   knownError     FindEncoderError(encoder's words)
//   progressTime   GetProgressTimeText(LastLines(log, 3))
//   lastMessage    LastMessageLine(log)
//
// The encoder's words are the log without what it merely echoes of the
// user's data, so that a word in a file name or a tag is never taken for the
// encoder's own:
//   - every occurrence of an echoed path (the source's and the output's, as
//     the encoder was given them) is removed; what the encoder says about
//     the path stays ("'/o/x.mp3': No such file or directory" keeps its
//     ": No such file or directory");
//   - the values listed under a "Metadata:" heading (a line of spaces,
//     "Metadata:" and nothing more) are emptied: the lines after it that are
//     indented deeper than the heading, up to the first line that is not
//     (a blank line included). Line breaks stay.
// Lines end at CR, LF or CR LF, as everywhere in the log.
//
// A line longer than 64 KiB is kept by its first 64 KiB for the last lines,
// and a duration text by its first 64 KiB; nothing else is bounded by lines.
class EncoderLogScan
{
public:
    explicit EncoderLogScan(const QStringList &echoedPaths = {});
    EncoderLogScan(const EncoderLogScan &other);
    EncoderLogScan &operator=(const EncoderLogScan &other);
    ~EncoderLogScan();

    // The next bytes of the log.
    void feed(const char *data, qsizetype size);
    void feed(const QByteArray &bytes) { feed(bytes.constData(), bytes.size()); }

    // Forgets everything fed: the log starts afresh.
    void reset();

    bool durationSeen() const;
    QString durationText() const;
    QString knownError() const;
    QString progressTime() const;
    QString lastMessage() const;

    struct State;

private:
    const State &settled() const;

    std::unique_ptr<State> m_state;
    mutable std::unique_ptr<State> m_settled; // m_state with the held-back bytes taken as the end
};
