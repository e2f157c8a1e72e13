#include "conversion/encoder/encoderlog.h"

#include "conversion/encoder/encodercommand.h"
#include "conversion/encoder/patternsearch.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

// The log is searched as bytes: every marker and pattern is ASCII, and in the
// log's encoding (UTF-8, or an 8-bit code page) ASCII bytes are never part of
// another character, so a pattern occurs in the bytes exactly where it occurs
// in the decoded text, and lines split at CR and LF decode as the whole does.

namespace {
const qsizetype kWindow = 64 * 1024;
// LastLines never takes the first line of the log; beyond this many lines
// the count no longer matters.
const qint64 kLinesCounted = 4;

const QByteArray kDurationEnd(", ");
const QByteArray kHeading("Metadata:");

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// What is looked for in the encoder's words: the known errors in their order,
// "Duration:", the Metadata heading and the starts of recap lines.
struct EncoderPatterns
{
    const int durationId = int(EncoderErrorPatterns().size());
    const int headingId = durationId + 1;
    const int firstRecapId = durationId + 2; // the recap line starts follow it to the end
    const PatternSearch search{patterns()};
    // "Duration: " is "Duration:" and one more byte.
    const qsizetype longest = std::max(search.longest(), search.pattern(durationId).size() + 1);

private:
    static QList<QByteArray> patterns()
    {
        QList<QByteArray> texts;
        for (const QString &error : EncoderErrorPatterns())
            texts.append(error.toLatin1());
        texts.append(QByteArrayLiteral("Duration:"));
        texts.append(kHeading);
        for (const QString &start : EncoderRecapLineStarts())
            texts.append(start.toLatin1());
        return texts;
    }
};

const EncoderPatterns &patternTable()
{
    static const EncoderPatterns table;
    return table;
}

void appendWithin(QByteArray &to, const char *data, qsizetype size)
{
    to.append(data, std::min(size, std::max<qsizetype>(0, kWindow - to.size())));
}

// Whether a line (or the first bytes of one) begins as a recap line does.
bool startsRecap(const char *line, qsizetype size)
{
    const EncoderPatterns &table = patternTable();
    for (int id = table.firstRecapId; id < table.search.count(); ++id) {
        const QByteArray &start = table.search.pattern(id);
        if (size >= start.size() && std::memcmp(line, start.constData(), size_t(start.size())) == 0)
            return true;
    }
    return false;
}
} // namespace

struct EncoderLogScan::State
{
    // Leaving out the echoed paths.
    QList<QByteArray> paths; // longest first: where two begin, the longer is the echo
    qsizetype longestPath = 0;
    QByteArray held;   // the last bytes, which may begin a path
    QByteArray joined; // room for them and the next piece

    // The encoder's words, line by line.
    QByteArray line;             // the current line's bytes not searched to the end yet
    qsizetype lineCollected = 0; // how many of them the duration text has had already
    bool lineBegun = false;      // an over-long line: its start has been searched
    bool lineIsValue = false;    // a line listed under a Metadata heading
    bool lineIsRecap = false;    // a recap line, where no known error is looked for
    int lineIndent = 0;
    bool afterCR = false; // the last byte was a CR, which an LF may complete
    bool inMetadata = false;
    int metadataIndent = 0;
    int errorId = -1; // the earliest known error in the table found so far
    bool durationSeen = false;
    enum {
        Looking,
        Collecting,
        Found
    } duration = Looking;
    QByteArray durationText;      // after "Duration: ", at most kWindow bytes
    qint64 durationCollected = 0; // all bytes after "Duration: " so far
    char lastCollected = 0;

    // The raw log's last lines.
    QList<QByteArray> lastLines; // the newest ended lines, oldest first, at most three
    qint64 endedLines = 0;       // counted up to kLinesCounted
    QByteArray pendingLine;      // after the last line break
    bool rawAfterCR = false;
    QString lastMessage; // of the ended lines, as LogLineMessage gives it

    void feed(const char *data, qsizetype size, bool atEnd);
    void settle();

private:
    void feedTail(const char *data, qsizetype size);
    void feedWords(const char *data, qsizetype size);
    void lineWords(const char *data, qsizetype size, bool ended);
    void appendPartLine(const char *data, qsizetype size);
    void endLine();
    const char *search(const char *begin, const char *end, bool wholeLines, bool errorsIgnored,
                       const char **collectFrom);
    void takeLineBreak(const char *data, qsizetype size, qsizetype &pos);
    void collect(const char *data, qsizetype size);
};

void EncoderLogScan::State::feed(const char *data, qsizetype size, bool atEnd)
{
    if (!atEnd)
        feedTail(data, size);
    if (paths.isEmpty()) {
        feedWords(data, size);
        return;
    }

    // A path may run from the bytes held back last time into these.
    if (!held.isEmpty()) {
        joined.resize(0); // keeps its room: no new memory for every piece
        joined.append(held);
        joined.append(data, size);
        data = joined.constData();
        size = joined.size();
    }
    // A path that begins before safeEnd lies wholly in the bytes at hand.
    const qsizetype safeEnd = atEnd ? size : size - (longestPath - 1);
    // Where a path may begin: at a byte that begins one. Each such byte's
    // next place is looked for again only once passed; a path is rare in the
    // log, and its first byte (a slash, mostly) uncommon.
    const char *end = data + size;
    std::vector<std::pair<char, const char *>> starts;
    for (const QByteArray &path : paths) {
        if (std::none_of(starts.cbegin(), starts.cend(), [&](const auto &s) { return s.first == path.at(0); }))
            starts.emplace_back(path.at(0), nullptr);
    }
    auto nextStart = [&](const char *from) {
        const char *nearest = end;
        for (auto &[byte, at] : starts) {
            if (!at || at < from) {
                const void *found = std::memchr(from, byte, size_t(end - from));
                at = found ? static_cast<const char *>(found) : end;
            }
            nearest = std::min(nearest, at);
        }
        return nearest;
    };
    qsizetype pos = 0;
    while (pos < safeEnd) {
        qsizetype echo = -1;
        qsizetype echoSize = 0;
        for (const char *at = nextStart(data + pos); echo < 0 && at < data + safeEnd; at = nextStart(at + 1)) {
            for (const QByteArray &path : paths) { // the longest first
                if (end - at >= path.size() && std::memcmp(at, path.constData(), size_t(path.size())) == 0) {
                    echo = at - data;
                    echoSize = path.size();
                    break;
                }
            }
        }
        if (echo < 0)
            break;
        feedWords(data + pos, echo - pos);
        pos = echo + echoSize;
    }
    const qsizetype keepFrom = std::max(pos, std::max<qsizetype>(safeEnd, 0));
    feedWords(data + pos, keepFrom - pos);
    held = QByteArray(data + keepFrom, size - keepFrom);
}

// The held-back bytes and the unended last line taken as the end of the log,
// as a reading of the whole log at this moment sees them.
void EncoderLogScan::State::settle()
{
    feed(nullptr, 0, true);
    if (!line.isEmpty() || lineBegun)
        lineWords(line.constData(), line.size(), true);
}

void EncoderLogScan::State::feedTail(const char *data, qsizetype size)
{
    qsizetype pos = 0;
    if (size > 0 && rawAfterCR) {
        rawAfterCR = false;
        if (data[0] == '\n')
            pos = 1; // the second half of a CR LF
    }
    qsizetype last = size - 1;
    while (last >= pos && !isLineBreak(data[last]))
        --last;
    if (last < pos) {
        appendWithin(pendingLine, data + pos, size - pos);
        return;
    }
    rawAfterCR = data[size - 1] == '\r';

    // Only the newest lines matter: walk back from the last break until the
    // last lines and the last message are known.
    QList<QByteArray> newest; // newest first
    bool messageFound = false;
    qint64 walked = 0;
    bool moreBefore = false;
    for (qsizetype breakAt = last;;) {
        qsizetype lineEnd = breakAt;
        if (data[breakAt] == '\n' && breakAt > pos && data[breakAt - 1] == '\r')
            lineEnd = breakAt - 1;
        qsizetype start = lineEnd;
        while (start > pos && !isLineBreak(data[start - 1]))
            --start;
        QByteArray line;
        if (start == pos)
            line = pendingLine;
        appendWithin(line, data + start, lineEnd - start);
        ++walked;
        if (newest.size() < 3)
            newest.append(line);
        if (!messageFound) {
            const QString message = LogLineMessage(DecodeLogText(line));
            if (!message.isEmpty()) {
                lastMessage = message;
                messageFound = true;
            }
        }
        if (start == pos)
            break;
        if (newest.size() >= 3 && messageFound) {
            moreBefore = true;
            break;
        }
        breakAt = start - 1;
    }
    endedLines = std::min(kLinesCounted, endedLines + walked + (moreBefore ? 1 : 0));
    for (auto it = newest.crbegin(); it != newest.crend(); ++it)
        lastLines.append(*it);
    while (lastLines.size() > 3)
        lastLines.removeFirst();
    pendingLine.clear();
    appendWithin(pendingLine, data + last + 1, size - last - 1);
}

// Whole lines at once, up to the last line break at hand; line by line only
// where that matters: the values under a Metadata heading, and the line that
// began in the bytes before.
void EncoderLogScan::State::feedWords(const char *data, qsizetype size)
{
    qsizetype pos = 0;
    if (size > 0 && afterCR) {
        afterCR = false;
        if (data[0] == '\n') {
            collect(data, 1);
            pos = 1;
        }
    }
    while (pos < size) {
        const char *from = data + pos;
        const char *end = data + size;
        if (!line.isEmpty() || lineBegun || inMetadata) {
            const char *lineBreak = std::find_if(from, end, isLineBreak);
            if (lineBreak == end) {
                appendPartLine(from, size - pos);
                return;
            }
            if (line.isEmpty() && !lineBegun) {
                lineWords(from, lineBreak - from, true);
            } else {
                line.append(from, lineBreak - from);
                lineWords(line.constData(), line.size(), true);
            }
            endLine();
            pos = lineBreak - data;
            takeLineBreak(data, size, pos);
            continue;
        }
        const char *lastBreak = end - 1;
        while (lastBreak >= from && !isLineBreak(*lastBreak))
            --lastBreak;
        if (lastBreak < from) {
            appendPartLine(from, size - pos);
            return;
        }
        const char *collectFrom = duration == Collecting ? from : nullptr;
        const char *stop = search(from, lastBreak, true, false, &collectFrom);
        if (collectFrom)
            collect(collectFrom, stop - collectFrom);
        pos = stop - data;
        takeLineBreak(data, size, pos);
    }
}

// The line break at pos (CR, LF, or CR LF, whose LF may still be to come).
void EncoderLogScan::State::takeLineBreak(const char *data, qsizetype size, qsizetype &pos)
{
    qsizetype breakSize = 1;
    if (data[pos] == '\r') {
        if (pos + 1 == size)
            afterCR = true;
        else if (data[pos + 1] == '\n')
            breakSize = 2;
    }
    collect(data + pos, breakSize);
    pos += breakSize;
}

// A line (or, for a line without end in sight, its bytes so far) of which
// the first lineCollected bytes have been searched and collected before.
void EncoderLogScan::State::lineWords(const char *data, qsizetype size, bool ended)
{
    if (!lineBegun) {
        int indent = 0;
        while (indent < size && data[indent] == ' ')
            ++indent;
        const bool blank = indent == size;
        lineIsValue = inMetadata && indent > metadataIndent && !blank;
        if (!lineIsValue)
            inMetadata = false;
        lineIndent = indent;
        lineIsRecap = startsRecap(data, size);
    }
    if (lineIsValue)
        return;
    const char *collectFrom = duration == Collecting ? data + lineCollected : nullptr;
    search(data, data + size, false, lineIsRecap, &collectFrom);
    if (collectFrom)
        collect(collectFrom, data + size - collectFrom);
    if (ended && !lineBegun && size - lineIndent == kHeading.size()
        && std::memcmp(data + lineIndent, kHeading.constData(), size_t(kHeading.size())) == 0) {
        inMetadata = true;
        metadataIndent = lineIndent;
    }
}

// A line too long to wait for its end is searched in parts that overlap by
// less than the longest pattern, so that none is missed where they meet.
void EncoderLogScan::State::appendPartLine(const char *data, qsizetype size)
{
    line.append(data, size);
    if (line.size() <= kWindow)
        return;
    lineWords(line.constData(), line.size(), false);
    lineBegun = true;
    const qsizetype overlap = patternTable().longest - 1;
    line = line.right(overlap);
    lineCollected = line.size();
}

void EncoderLogScan::State::endLine()
{
    if (!line.isEmpty())
        line.clear();
    lineCollected = 0;
    lineBegun = false;
}

// Searches from begin to end: whole lines (wholeLines), or a part of one
// line whose recap start, if any, the caller has seen (errorsIgnored). Where
// "Duration: " is found, *collectFrom becomes the byte after it. With
// wholeLines, stops at the line break after a Metadata heading and gives its
// place; otherwise gives end.
const char *EncoderLogScan::State::search(const char *begin, const char *end, bool wholeLines, bool errorsIgnored,
                                          const char **collectFrom)
{
    if (errorId == 0 && durationSeen && duration != Looking)
        return end; // nothing left to find
    const EncoderPatterns &table = patternTable();
    const char *recapEnd = errorsIgnored ? end : begin; // known errors before it are a recap's
    PatternSearch::Matches matches(table.search, begin, end - begin);
    while (matches.next()) {
        const int id = matches.id();
        const char *found = begin + matches.place();
        const char *after = found + table.search.pattern(id).size();
        if (id >= table.firstRecapId) {
            if (wholeLines && (found == begin || isLineBreak(found[-1])))
                recapEnd = std::find_if(after, end, isLineBreak);
        } else if (id == table.headingId) {
            const char *indentStart = found;
            while (indentStart > begin && indentStart[-1] == ' ')
                --indentStart;
            if (wholeLines && (indentStart == begin || isLineBreak(indentStart[-1]))
                && (after == end || isLineBreak(*after))) {
                inMetadata = true;
                metadataIndent = int(found - indentStart);
                return after;
            }
        } else if (id == table.durationId) {
            durationSeen = true;
            if (duration == Looking && after < end && *after == ' ') {
                duration = Collecting;
                *collectFrom = after + 1;
            }
        } else if ((errorId < 0 || id < errorId) && found >= recapEnd) {
            errorId = id;
        }
    }
    return end;
}

// The text after "Duration: " up to the next ", ", kept to its first kWindow bytes.
void EncoderLogScan::State::collect(const char *data, qsizetype size)
{
    if (duration != Collecting || size <= 0)
        return;
    qint64 endAt = -1; // where ", " begins, counted from the first byte after "Duration: "
    if (lastCollected == ',' && data[0] == ' ') {
        endAt = durationCollected - 1;
    } else {
        const qsizetype at = QByteArrayView(data, size).indexOf(kDurationEnd);
        if (at >= 0)
            endAt = durationCollected + at;
    }
    if (endAt >= 0) {
        durationText.truncate(qsizetype(std::min<qint64>(endAt, kWindow)));
        if (endAt > durationCollected)
            appendWithin(durationText, data, qsizetype(endAt - durationCollected));
        duration = Found;
        return;
    }
    appendWithin(durationText, data, size);
    durationCollected += size;
    lastCollected = data[size - 1];
}

EncoderLogScan::EncoderLogScan(const QStringList &echoedPaths)
    : m_state(std::make_unique<State>())
{
    for (const QString &path : echoedPaths) {
        const QByteArray bytes = QFile::encodeName(path);
        if (!bytes.isEmpty() && !m_state->paths.contains(bytes))
            m_state->paths.append(bytes);
    }
    std::stable_sort(m_state->paths.begin(), m_state->paths.end(),
                     [](const QByteArray &a, const QByteArray &b) { return a.size() > b.size(); });
    m_state->longestPath = m_state->paths.isEmpty() ? 0 : m_state->paths.first().size();
}

EncoderLogScan::EncoderLogScan(const EncoderLogScan &other)
    : m_state(std::make_unique<State>(*other.m_state))
{
}

EncoderLogScan &EncoderLogScan::operator=(const EncoderLogScan &other)
{
    if (this != &other) {
        *m_state = *other.m_state;
        m_settled.reset();
    }
    return *this;
}

EncoderLogScan::~EncoderLogScan() = default;

void EncoderLogScan::feed(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    m_settled.reset();
    m_state->feed(data, size, false);
}

void EncoderLogScan::reset()
{
    State fresh;
    fresh.paths = m_state->paths;
    fresh.longestPath = m_state->longestPath;
    *m_state = fresh;
    m_settled.reset();
}

const EncoderLogScan::State &EncoderLogScan::settled() const
{
    if (!m_settled) {
        m_settled = std::make_unique<State>(*m_state);
        m_settled->settle();
    }
    return *m_settled;
}

bool EncoderLogScan::durationSeen() const
{
    return settled().durationSeen;
}

QString EncoderLogScan::durationText() const
{
    const State &state = settled();
    return state.duration == State::Found ? DecodeLogText(state.durationText) : QString();
}

QString EncoderLogScan::knownError() const
{
    const int id = settled().errorId;
    return id < 0 ? QString() : NormalizeEncoderError(EncoderErrorPatterns().at(id));
}

QString EncoderLogScan::progressTime() const
{
    // LastLines(log, 3): the newest lines first, never the first line of the log.
    QList<QByteArray> lines = m_state->lastLines;
    const qint64 firstIndex = m_state->endedLines - lines.size();
    if (!m_state->pendingLine.isEmpty())
        lines.append(m_state->pendingLine);
    QString text;
    for (qsizetype i = lines.size() - 1, taken = 0; i >= 0 && taken < 3 && firstIndex + i >= 1; --i, ++taken)
        text += DecodeLogText(lines.at(i)) + QLatin1String("\r\n");
    return GetProgressTimeText(text);
}

QString EncoderLogScan::lastMessage() const
{
    const QString pending = LogLineMessage(DecodeLogText(m_state->pendingLine));
    return !pending.isEmpty() ? pending : m_state->lastMessage;
}
