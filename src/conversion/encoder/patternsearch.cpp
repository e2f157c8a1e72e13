/*
 * Fills the tables that Matches reads: entries by first byte, and two-byte starts to skip by.
 */
#include "conversion/encoder/patternsearch.h"

#include <algorithm>

PatternSearch::PatternSearch(const QList<QByteArray> &patterns)
    : m_patterns(patterns)
{
    m_isStart.assign(65536, false);
    for (int id = 0; id < m_patterns.size(); ++id) {
        const QByteArray &text = m_patterns.at(id);
        m_byFirst[uchar(text.at(0))].push_back({text.constData(), text.size(), id});
        m_longest = std::max(m_longest, text.size());
        // Low byte first, as nextStart() computes it: "ab" gives 0x61 | 0x62 << 8 = 0x6261.
        const int pair = uchar(text.at(0)) | uchar(text.at(1)) << 8;
        if (!m_isStart[pair])
            m_starts.push_back({text.at(0), text.at(1)});
        m_isStart[pair] = true;
    }
}
