#pragma once

// How far a batch is, counted in seconds of media: every file weighs its
// duration once its encoder has reported it; before that the estimate from its
// size and the durations already known (bytes per second of the files whose
// durations are known); while no duration is known at all, every file weighs
// the same. Files that fail, are stopped or are missing drop out of the count.
// The time left is the media seconds left over the recent throughput (media
// seconds done per second over the last half minute), shown only once the
// batch has run a while and come some way, and held steady between ticks.

#include <QList>
#include <QString>

#include <functional>

class BatchEstimate
{
public:
    // files: the rows of the batch; clock: milliseconds since any fixed moment.
    BatchEstimate(int files, std::function<qint64()> clock);

    // More files at the end of the batch, counted as the others.
    void addFiles(int count);
    // The source's size in bytes, known before its encoder starts.
    void setSize(int file, qint64 bytes);
    void setStarted(int file);
    // A file the encoder goes through more than once (a measuring run before
    // the conversion) weighs its duration once for each pass; setPass says
    // which pass, counted from 0, the seconds of setDone belong to.
    void setPasses(int file, int passes);
    void setPass(int file, int pass);
    void setDuration(int file, double seconds);
    void setDone(int file, double seconds);
    void setCompleted(int file);
    void setDropped(int file);

    // The number shown as "File n of m": the last file started, counted from 1.
    int currentFile() const { return m_lastStarted + 1; }
    int files() const { return int(m_files.size()); }
    // From 0 to 1.
    double fraction() const;
    // Media seconds of all counting files, and those done; 0 and 0 while no
    // duration is known.
    double totalSeconds() const;
    double doneSeconds() const;
    // Seconds left as shown, or -1 while too little is known to say. Call
    // after every change (it takes a throughput sample).
    int secondsLeft();

    // "less than a minute left", "about 3 min left", "about 2 h 10 min left".
    static QString TimeLeftText(int seconds);
    // "File 3 of 20 · 42% · about 3 min left" (the time only when known);
    // empty while the batch has no file.
    QString line();
    // The line of a paused batch, "File 3 of 20 · 42% · paused": no time
    // left, and no throughput sample taken.
    QString pausedLine() const;

private:
    struct File
    {
        qint64 size = 0;
        double duration = -1; // -1: not reported yet
        double done = 0;      // within the current pass
        int passes = 1;
        int pass = 0;
        bool completed = false;
        bool dropped = false;
    };
    // What the files of known duration add up to: the measure for the others.
    struct Known
    {
        double seconds = 0;
        qint64 bytes = 0;
        int files = 0;
    };
    Known known() const;
    double weightOf(const File &file, const Known &known) const;
    double doneOf(const File &file, const Known &known) const;
    QString fileAndShare() const;

    QList<File> m_files;
    std::function<qint64()> m_clock;
    qint64 m_startedAt;
    int m_lastStarted = -1;
    struct Sample
    {
        qint64 at;
        double done;
    };
    QList<Sample> m_samples; // the last half minute of done media seconds
    int m_shown = -1;
    qint64 m_shownAt = 0;
};
