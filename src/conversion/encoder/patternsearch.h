#pragma once

// Several byte patterns looked for in one pass over a text. The patterns are
// indexed by their first two bytes: a place where no pattern's first two
// bytes stand is passed over at once, 16 places at a time where the
// processor compares 16 bytes in one step.

#include <QByteArray>
#include <QList>
#include <QtAlgorithms>

#include <array>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

class PatternSearch
{
public:
    // Each pattern is at least two bytes long; its id is its index here.
    explicit PatternSearch(const QList<QByteArray> &patterns);
    // The index points into the patterns it holds.
    PatternSearch(const PatternSearch &) = delete;
    PatternSearch &operator=(const PatternSearch &) = delete;

    int count() const { return int(m_patterns.size()); }
    const QByteArray &pattern(int id) const { return m_patterns.at(id); }
    qsizetype longest() const { return m_longest; }

    // The patterns found in a text, in the order of their places; at one
    // place, in the order of their ids. A pattern is found only where it
    // ends within the text.
    class Matches;

private:
    struct Entry
    {
        const char *bytes;
        qsizetype size;
        int id;
    };

    QList<QByteArray> m_patterns;
    qsizetype m_longest = 0;
    std::vector<std::array<char, 2>> m_starts; // every pattern's first two bytes, once each
    std::vector<bool> m_isStart;               // by the first byte plus the second times 256
    std::array<std::vector<Entry>, 256> m_byFirst;
};

class PatternSearch::Matches
{
public:
    Matches(const PatternSearch &search, const char *text, qsizetype size)
        : m_search(search)
        , m_text(reinterpret_cast<const uchar *>(text))
        , m_size(size)
        , m_last(size - 1)
    {
#ifdef __SSE2__
        m_count = search.m_starts.size() <= std::size(m_firsts) ? search.m_starts.size() : 0;
        for (size_t i = 0; i < m_count; ++i) {
            m_firsts[i] = _mm_set1_epi8(search.m_starts[i][0]);
            m_seconds[i] = _mm_set1_epi8(search.m_starts[i][1]);
        }
#endif
    }

    // Moves to the next pattern found; false when there is none.
    bool next()
    {
        for (;;) {
            if (m_candidates) {
                while (m_candidate < m_candidates->size()) {
                    const Entry &entry = (*m_candidates)[m_candidate++];
                    if (m_size - m_place >= entry.size
                        && std::memcmp(m_text + m_place, entry.bytes, size_t(entry.size)) == 0) {
                        m_id = entry.id;
                        return true;
                    }
                }
                m_candidates = nullptr;
                ++m_at;
            }
            m_at = nextStart(m_at);
            if (m_at >= m_last)
                return false;
            m_place = m_at;
            m_candidates = &m_search.m_byFirst[m_text[m_at]];
            m_candidate = 0;
        }
    }

    // The pattern found, and where it begins in the text.
    int id() const
    {
        return m_id;
    }
    qsizetype place() const
    {
        return m_place;
    }

private:
    // The first place from `at` on where a pattern's first two bytes stand,
    // or size - 1 when there is none.
    qsizetype nextStart(qsizetype at) const
    {
#ifdef __SSE2__
        for (; m_count > 0 && m_last - at >= 16; at += 16) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_text + at));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_text + at + 1));
            __m128i hits = _mm_setzero_si128();
            for (size_t i = 0; i < m_count; ++i) {
                hits = _mm_or_si128(
                    hits, _mm_and_si128(_mm_cmpeq_epi8(first, m_firsts[i]), _mm_cmpeq_epi8(second, m_seconds[i])));
            }
            if (const uint mask = uint(_mm_movemask_epi8(hits)))
                return at + qCountTrailingZeroBits(mask);
        }
#endif
        for (; at < m_last; ++at) {
            if (m_search.m_isStart[m_text[at] | m_text[at + 1] << 8])
                return at;
        }
        return m_last;
    }

    const PatternSearch &m_search;
    const uchar *m_text;
    qsizetype m_size;
    qsizetype m_last;
    qsizetype m_at = 0;
    qsizetype m_place = 0;
    const std::vector<Entry> *m_candidates = nullptr; // the patterns that begin with the byte at m_place
    size_t m_candidate = 0;
    int m_id = -1;
#ifdef __SSE2__
    __m128i m_firsts[16];
    __m128i m_seconds[16];
    size_t m_count = 0;
#endif
};
