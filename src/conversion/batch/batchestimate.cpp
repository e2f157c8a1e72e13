/*
 * Estimates how far a batch is and how long it still needs. The setters only record facts per
 * file; the queries recompute weights from the whole list each time, so a newly known duration
 * also shifts the weights of files still estimated. The time left alone keeps a history:
 * secondsLeft() stores samples and the number last shown, so line() changes state while
 * pausedLine() doesn't. The file numbers given to the setters are list positions and must lie
 * below files(), as nothing here checks them.
 */
#include "conversion/batch/batchestimate.h"

#include "language/language.h"

#include <cmath>

namespace {
const qint64 kThroughputWindowMs = 30000;
const qint64 kFirstEstimateAfterMs = 5000;
const double kFirstEstimateAfterFraction = 0.03;
// A new estimate replaces the one shown, counted down since, only when they
// differ by more than this share: the text does not flicker with every tick.
const double kSteadyShare = 0.15;
} // namespace

// The start time is read through m_clock, as the parameter has been moved from by then; this
// relies on m_clock being declared before m_startedAt.
BatchEstimate::BatchEstimate(int files, std::function<qint64()> clock)
    : m_files(qMax(files, 0))
    , m_clock(std::move(clock))
    , m_startedAt(m_clock())
{
}

void BatchEstimate::addFiles(int count)
{
    // Entries already there keep their values; new ones begin with duration -1 and so are
    // estimated.
    m_files.resize(m_files.size() + qMax(count, 0));
}

void BatchEstimate::setSize(int file, qint64 bytes)
{
    m_files[file].size = qMax<qint64>(bytes, 0);
}

void BatchEstimate::setStarted(int file)
{
    // Only ever rises, so files starting out of order can't move the shown number back.
    m_lastStarted = qMax(m_lastStarted, file);
}

void BatchEstimate::setPasses(int file, int passes)
{
    m_files[file].passes = qMax(passes, 1);
}

void BatchEstimate::setPass(int file, int pass)
{
    File &counted = m_files[file];
    // The pass is clamped to the passes known so far, so setPasses() must come first: with the
    // default of 1, every pass would become 0.
    counted.pass = qBound(0, pass, counted.passes - 1);
    // setDone() never lowers the value, so a new pass has to clear it here.
    counted.done = 0;
}

void BatchEstimate::setDuration(int file, double seconds)
{
    m_files[file].duration = qMax(seconds, 0.0);
}

void BatchEstimate::setDone(int file, double seconds)
{
    m_files[file].done = qMax(m_files[file].done, seconds);
}

void BatchEstimate::setCompleted(int file)
{
    m_files[file].completed = true;
}

void BatchEstimate::setDropped(int file)
{
    m_files[file].dropped = true;
    // A file may drop out without having started; it still moves the shown file number on.
    m_lastStarted = qMax(m_lastStarted, file);
}

BatchEstimate::Known BatchEstimate::known() const
{
    Known known;
    for (const File &file : m_files) {
        if (file.dropped || file.duration < 0)
            continue;
        known.seconds += file.duration;
        known.bytes += file.size;
        ++known.files;
    }
    return known;
}

double BatchEstimate::weightOf(const File &file, const Known &known) const
{
    if (file.dropped)
        return 0;
    if (file.duration >= 0)
        return file.duration * file.passes;
    if (known.files == 0)
        return file.passes; // one file each until a duration is known
    // With 600 s and 300 MB known, a file of 100 MB weighs 200 s, or 400 s in two passes. Without
    // a usable size the average known duration serves instead.
    if (known.bytes > 0 && file.size > 0)
        return double(file.size) * known.seconds / double(known.bytes) * file.passes;
    return known.seconds / known.files * file.passes;
}

double BatchEstimate::doneOf(const File &file, const Known &known) const
{
    if (file.dropped)
        return 0;
    const double weight = weightOf(file, known);
    if (file.completed)
        return weight;
    // In the second of two passes over 100 s, 30 s in, 130 of 200 are done. The cap keeps an
    // encoder that reports past the duration from exceeding the file's weight.
    return file.duration >= 0 ? qMin(file.pass * file.duration + file.done, weight) : 0;
}

double BatchEstimate::fraction() const
{
    const Known measure = known();
    double total = 0;
    double done = 0;
    for (const File &file : m_files) {
        total += weightOf(file, measure);
        done += doneOf(file, measure);
    }
    return total > 0 ? qBound(0.0, done / total, 1.0) : 0;
}

double BatchEstimate::totalSeconds() const
{
    const Known measure = known();
    // Without a known duration the weights are mere file counts, which fraction() can use but
    // which aren't seconds.
    if (measure.files == 0)
        return 0;
    double total = 0;
    for (const File &file : m_files)
        total += weightOf(file, measure);
    return total;
}

double BatchEstimate::doneSeconds() const
{
    return totalSeconds() > 0 ? fraction() * totalSeconds() : 0;
}

int BatchEstimate::secondsLeft()
{
    const qint64 now = m_clock();
    const double total = totalSeconds();
    const double done = doneSeconds();
    // The throughput counts media seconds actually encoded: a file that drops
    // out takes its share from the total, not from the pace.
    double encoded = 0;
    for (const File &file : m_files) {
        if (file.duration >= 0)
            encoded += file.completed ? file.duration : file.done;
    }
    m_samples.append({now, encoded});
    // Drops the oldest sample only while the next one is itself 30 s old, so the rate spans the
    // full window once enough time has passed. With samples at 0, 10 and 35 s and now at 41 s, the
    // one at 10 s becomes the oldest.
    while (m_samples.size() > 2 && now - m_samples.at(1).at >= kThroughputWindowMs)
        m_samples.removeFirst();

    if (total <= 0 || now - m_startedAt < kFirstEstimateAfterMs || fraction() < kFirstEstimateAfterFraction) {
        m_shown = -1;
        return -1;
    }
    const Sample &oldest = m_samples.first();
    const double rate = now > oldest.at ? (encoded - oldest.done) * 1000.0 / double(now - oldest.at) : 0;
    // Without measurable progress there is no rate to divide by; a number already shown goes on
    // counting down to 0.
    if (rate <= 0)
        return m_shown < 0 ? -1 : qMax(0, m_shown - int((now - m_shownAt) / 1000));
    const int estimate = int(std::ceil((total - done) / rate));
    if (m_shown >= 0) {
        const int countedDown = qMax(0, m_shown - int((now - m_shownAt) / 1000));
        // If 100 was shown 10 s ago, the countdown stands at 90: a new estimate of 100 is within
        // 13.5 and ignored, 105 replaces it. m_shown and m_shownAt stay untouched when ignored, so
        // the countdown keeps its starting point.
        if (std::abs(estimate - countedDown) <= kSteadyShare * qMax(countedDown, 1))
            return countedDown;
    }
    m_shown = estimate;
    m_shownAt = now;
    return estimate;
}

QString BatchEstimate::TimeLeftText(int seconds)
{
    if (seconds < 60)
        return LanguageText(QStringLiteral("sBatch2"), QStringLiteral("less than a minute left"));
    // From 3570 s on this rounds to 60 and falls through to the hours, where it gives 1 h; 7800 s
    // gives 2 h 10 min.
    const int minutes = int(std::lround(seconds / 60.0));
    if (minutes < 60)
        return LanguageText(QStringLiteral("sBatch3"), QStringLiteral("about %1 min left")).arg(minutes);
    // Beyond an hour, tens of minutes are all that such an estimate can tell.
    const int tens = int(std::lround(seconds / 600.0)) * 10;
    if (tens % 60 == 0)
        return LanguageText(QStringLiteral("sBatch4"), QStringLiteral("about %1 h left")).arg(tens / 60);
    return LanguageText(QStringLiteral("sBatch5"), QStringLiteral("about %1 h %2 min left"))
        .arg(tens / 60)
        .arg(tens % 60);
}

// "File 3 of 20 · 42%".
QString BatchEstimate::fileAndShare() const
{
    const QString file = LanguageText(QStringLiteral("sBatch1"), QStringLiteral("File %1 of %2"))
                             .arg(qMax(currentFile(), 1))
                             .arg(files());
    // The share is cut, not rounded, so 99.9% shows as 99%.
    return file + QStringLiteral(" · %1%").arg(int(fraction() * 100));
}

QString BatchEstimate::line()
{
    // A batch that waits for files (a watched folder between arrivals) has
    // nothing to count.
    if (files() == 0)
        return QString();
    const int left = secondsLeft();
    QString text = fileAndShare();
    if (left >= 0)
        text += QStringLiteral(" · ") + TimeLeftText(left);
    return text;
}

QString BatchEstimate::pausedLine() const
{
    if (files() == 0)
        return QString();
    return fileAndShare() + QStringLiteral(" · ")
        + LanguageText(QStringLiteral("sBatchPaused"), QStringLiteral("paused"));
}
