#pragma once

// What the batch without a window writes to standard error. On a terminal:
// one live line that the batch line rewrites in place, and above it a line
// for every file as it ends. Elsewhere (a file, a pipe): only the lines of
// the files, with no control characters. Quiet: only the files that failed.
// Names and texts from elsewhere (a status quotes the encoder) are written
// escaped (ShownText): a name cannot move the cursor or retitle the terminal.

#include <QByteArray>
#include <QString>

#include <functional>

class ConsoleReport
{
public:
    using Writer = std::function<void(const QByteArray &bytes)>;
    // liveLine: the stream is a terminal, where a line can be rewritten.
    ConsoleReport(bool liveLine, bool quiet, Writer write);

    // The batch line, "File 3 of 20 · 42% · about 3 min left"; empty takes
    // the live line away.
    void setLiveLine(const QString &text);
    // A file has ended with status; a failed one with the encoder's log kept
    // at keptLog (empty: none).
    void fileEnded(const QString &path, const QString &status, bool failed, const QString &keptLog);
    // A message of the run (a warning in the window), always written.
    void message(const QString &text);
    // "18 converted, 2 failed, 1 skipped", unless quiet.
    void summary(int converted, int failed, int skipped);

private:
    void writeLine(const QString &text);
    void clearLiveLine();
    void drawLiveLine();

    bool m_liveLine;
    bool m_quiet;
    Writer m_write;
    QString m_live;        // the text of the live line
    int m_drawnLength = 0; // the characters the terminal shows of it
};
