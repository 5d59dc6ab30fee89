#include "highlightrules.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace highlight {

namespace {

// Without "match case" only the ASCII letters a to z are folded, to upper case.
inline uchar fold(uchar c)
{
    return c >= 'a' && c <= 'z' ? uchar(c - ('a' - 'A')) : c;
}

inline uchar byteAt(QByteArrayView text, qsizetype pos)
{
    return uchar(text[pos]);
}

bool matchesAt(QByteArrayView text, qsizetype pos, QByteArrayView key, bool matchCase)
{
    if (key.isEmpty() || pos + key.size() > text.size())
        return false;
    if (matchCase)
        return std::memcmp(text.data() + pos, key.data(), size_t(key.size())) == 0;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (fold(byteAt(text, pos + i)) != fold(byteAt(key, i)))
            return false;
    }
    return true;
}

qsizetype find(QByteArrayView text, QByteArrayView key, qsizetype from, bool matchCase)
{
    if (key.isEmpty())
        return -1;
    const uchar first = byteAt(key, 0);
    const bool exactFirst = matchCase || (fold(first) == first && (first < 'A' || first > 'Z'));
    const qsizetype last = text.size() - key.size();
    for (qsizetype p = from; p <= last; ++p) {
        if (exactFirst) {
            const void *hit = std::memchr(text.data() + p, first, size_t(last - p + 1));
            if (!hit)
                return -1;
            p = static_cast<const char *>(hit) - text.data();
        } else if (fold(byteAt(text, p)) != fold(first)) {
            continue;
        }
        if (matchesAt(text, p, key, matchCase))
            return p;
    }
    return -1;
}

} // namespace

Rules::Rules(QList<KeywordRule> keywords, QList<RegionRule> regions, QByteArrayView separators)
    : m_keywords(std::move(keywords)), m_regions(std::move(regions))
{
    for (char c : separators)
        m_separator[uchar(c)] = true;
    const auto noteFirst = [](std::array<bool, 256> &table, const QByteArray &key, bool matchCase) {
        if (key.isEmpty())
            return;
        const uchar first = uchar(key[0]);
        table[first] = true;
        if (!matchCase) {
            table[fold(first)] = true;
            if (first >= 'A' && first <= 'Z')
                table[first + ('a' - 'A')] = true;
        }
    };
    for (const RegionRule &rule : std::as_const(m_regions))
        noteFirst(m_startByte, rule.startKey, rule.matchCase);
    for (const KeywordRule &rule : std::as_const(m_keywords))
        noteFirst(m_keywordByte, rule.key, rule.matchCase);
}

bool Rules::isWord(QByteArrayView line, qsizetype pos, qsizetype length) const
{
    const qsizetype end = pos + length;
    return (pos == 0 || m_separator[byteAt(line, pos - 1)])
        && (end == line.size() || m_separator[byteAt(line, end)]);
}

qsizetype Rules::regionEnd(const RegionRule &rule, QByteArrayView line, qsizetype from) const
{
    const qsizetype stop = find(line, rule.stopKey, from, rule.matchCase);
    return stop < 0 ? -1 : stop + rule.stopKey.size();
}

int Rules::regionAt(QByteArrayView line, qsizetype pos) const
{
    for (int j = 0; j < regionCount(); ++j) {
        const RegionRule &rule = m_regions[j];
        if (matchesAt(line, pos, rule.startKey, rule.matchCase)
            && (!rule.wholeWord || isWord(line, pos, rule.startKey.size())))
            return j;
    }
    return -1;
}

int Rules::markRegions(QByteArrayView line, int state, Class *classes) const
{
    const qsizetype n = line.size();
    qsizetype pos = 0;
    int open = state > 0 && state <= regionCount() ? state - 1 : -1;
    qsizetype from = 0; // where the open region's stop key may begin
    while (true) {
        if (open >= 0) {
            const RegionRule &rule = m_regions[open];
            const Class cls = Class(1 + keywordCount() + open);
            const qsizetype end = regionEnd(rule, line, from);
            std::fill(classes + pos, classes + (end < 0 ? n : end), cls);
            if (end < 0)
                return rule.stopAtLineEnd ? 0 : open + 1;
            pos = end;
            open = -1;
        }
        while (pos < n && (!m_startByte[byteAt(line, pos)] || (open = regionAt(line, pos)) < 0))
            ++pos;
        if (pos >= n)
            return 0;
        from = pos + m_regions[open].startKey.size();
    }
}

// One pass for all keywords; each keyword's search goes on after the end of its occurrence,
// whether that occurrence counts or not.
void Rules::markKeywords(QByteArrayView line, Class *classes) const
{
    const Class firstRegion = Class(1 + keywordCount());
    QVarLengthArray<qsizetype, 16> next(keywordCount(), 0);
    for (qsizetype p = 0; p < line.size(); ++p) {
        if (!m_keywordByte[byteAt(line, p)])
            continue;
        for (int i = 0; i < keywordCount(); ++i) {
            const KeywordRule &rule = m_keywords[i];
            if (p < next[i] || !matchesAt(line, p, rule.key, rule.matchCase))
                continue;
            const qsizetype k = rule.key.size();
            next[i] = p + k;
            if (rule.wholeWord && !isWord(line, p, k))
                continue;
            if (std::any_of(classes + p, classes + p + k,
                            [&](Class c) { return c >= firstRegion; }))
                continue;
            std::fill(classes + p, classes + p + k, Class(1 + i));
        }
    }
}

int Rules::scanLine(QByteArrayView line, int state, Class *classes) const
{
    std::fill(classes, classes + line.size(), Class(0));
    const int next = markRegions(line, state, classes);
    markKeywords(line, classes);
    return next;
}

QList<Run> Rules::runs(QByteArrayView line, int state, int *endState) const
{
    std::vector<Class> classes(size_t(line.size()));
    const int next = scanLine(line, state, classes.data());
    if (endState)
        *endState = next;
    QList<Run> result;
    for (qsizetype p = 0; p < line.size();) {
        qsizetype e = p;
        while (e < line.size() && classes[size_t(e)] == classes[size_t(p)])
            ++e;
        const int cls = classes[size_t(p)];
        Run run{p, e - p, Kind::Plain, -1};
        if (cls > 0 && cls <= keywordCount())
            run = {p, e - p, Kind::Keyword, cls - 1};
        else if (cls > keywordCount())
            run = {p, e - p, Kind::Region, cls - 1 - keywordCount()};
        result.append(run);
        p = e;
    }
    return result;
}

} // namespace highlight
