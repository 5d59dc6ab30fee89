/*
 * Sorts the bytes of one line at a time into plain, keyword and region classes, and hands an open
 * region on to the next line through the state. The constructor divides the keywords into those
 * that can be looked up as whole words and those that must be tried position by position, and
 * builds the tables for both. A scan marks the regions first, because a keyword that touches one
 * does not count, and then the keywords. The marks are painted in order, so a later one wins where
 * two overlap. Lines must be scanned from the top down, each with the state that the one before
 * returned.
 */
#include "editor/highlightrules.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Highlight {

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
    // An empty key matches nowhere, so a rule without one has no effect instead of matching at
    // every position.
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
            // The search covers only the places where the whole key still fits, up to last. A key
            // longer than the text makes last negative, and the loop never starts.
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
// A hash of the folded bytes; equal for every spelling that folds alike.
size_t foldedHash(QByteArrayView text)
{
    // Folding a folded byte changes nothing, so the constructor's folded keys and the raw words of
    // a line reach the same slot.
    size_t h = 14695981039346656037ULL;
    for (char c : text)
        h = (h ^ fold(uchar(c))) * 1099511628211ULL;
    return h;
}

// Both must be of the same length, which wordAt() checks first, and the second must already be
// folded.
bool equalFolded(QByteArrayView text, QByteArrayView folded)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (fold(byteAt(text, i)) != byteAt(folded, i))
            return false;
    }
    return true;
}

} // namespace

Rules::Rules(QList<KeywordRule> keywords, QList<RegionRule> regions, QByteArrayView separators)
    : m_keywords(std::move(keywords)), m_regions(std::move(regions))
{
    // Has to come before the keywords are sorted below, which reads this table.
    for (char c : separators)
        m_separator[uchar(c)] = true;
    const auto noteFirst = [](std::array<bool, 256> &table, const QByteArray &key, bool matchCase) {
        if (key.isEmpty())
            return;
        const uchar first = uchar(key[0]);
        table[first] = true;
        // Without "match case" both spellings of a letter may begin the key: "rem" and "REM" each
        // note r and R.
        if (!matchCase) {
            table[fold(first)] = true;
            if (first >= 'A' && first <= 'Z')
                table[first + ('a' - 'A')] = true;
        }
    };
    for (const RegionRule &rule : std::as_const(m_regions))
        noteFirst(m_startByte, rule.startKey, rule.matchCase);
    for (int i = 0; i < keywordCount(); ++i) {
        const KeywordRule &rule = m_keywords[i];
        // A whole-word key that holds a separator, such as "GROUP BY" with the space as one, spans
        // several words and can't be found by looking up a single word. It goes to the position
        // scan.
        const bool word = rule.wholeWord && !rule.key.isEmpty()
            && std::none_of(rule.key.begin(), rule.key.end(),
                            [this](char c) { return m_separator[uchar(c)]; });
        m_isWordRule.append(word);
        if (!word) {
            m_anyScanRule = m_anyScanRule || !rule.key.isEmpty();
            noteFirst(m_scanByte, rule.key, rule.matchCase);
            continue;
        }
        QByteArray folded = rule.key;
        for (char &c : folded)
            c = char(fold(uchar(c)));
        const auto same = [&](const WordEntry &e) { return e.folded == folded; };
        auto it = std::find_if(m_words.begin(), m_words.end(), same);
        if (it == m_words.end())
            it = m_words.insert(m_words.end(), WordEntry{folded, {}});
        // Keys that differ only in case share one entry, and each keeps its rule number here, in
        // rising order.
        it->rules.append(i);
        // 0 stands for no word so far; a word's key is never empty.
        m_shortestWord = m_shortestWord ? std::min(m_shortestWord, folded.size()) : folded.size();
        m_longestWord = std::max(m_longestWord, folded.size());
    }
    // A power of two, so that a mask can replace the division, and at least twice the number of
    // words: 5 words get 16 slots. Some slots thus stay free, which is what ends a search for an
    // unknown word.
    qsizetype slotCount = 8;
    while (slotCount < 2 * m_words.size())
        slotCount *= 2;
    m_wordSlots.fill(-1, m_words.isEmpty() ? 0 : slotCount);
    for (qsizetype w = 0; w < m_words.size(); ++w) {
        size_t slot = foldedHash(m_words[w].folded) & size_t(slotCount - 1);
        while (m_wordSlots[qsizetype(slot)] >= 0)
            slot = (slot + 1) & size_t(slotCount - 1);
        m_wordSlots[qsizetype(slot)] = int(w);
    }
}

// The ends of the line count as separators.
bool Rules::isWord(QByteArrayView line, qsizetype pos, qsizetype length) const
{
    const qsizetype end = pos + length;
    return (pos == 0 || m_separator[byteAt(line, pos - 1)])
        && (end == line.size() || m_separator[byteAt(line, end)]);
}

// Gives the position just after the stop key, or -1 if the line holds none from there on, as with
// an empty stop key.
qsizetype Rules::regionEnd(const RegionRule &rule, QByteArrayView line, qsizetype from) const
{
    const qsizetype stop = find(line, rule.stopKey, from, rule.matchCase);
    return stop < 0 ? -1 : stop + rule.stopKey.size();
}

// The first rule in table order wins, not the longest key: with "-" listed before "--", the second
// never opens.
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

int Rules::markRegions(QByteArrayView line, int state, Marks &marks) const
{
    const qsizetype n = line.size();
    qsizetype pos = 0;
    // A state beyond the table, which may be left from a longer one, counts as outside every
    // region.
    int open = state > 0 && state <= regionCount() ? state - 1 : -1;
    qsizetype from = 0; // where the open region's stop key may begin
    while (true) {
        if (open >= 0) {
            const RegionRule &rule = m_regions[open];
            const qsizetype end = regionEnd(rule, line, from);
            marks.append({pos, end < 0 ? n : end, Class(1 + keywordCount() + open)});
            // The region reaches the end of the line. Even on an empty line the state passes on,
            // so a block comment survives blank lines.
            if (end < 0)
                return rule.stopAtLineEnd ? 0 : open + 1;
            pos = end;
            open = -1;
        }
        // The table of first bytes spares most positions the walk through all region rules.
        // regionAt() leaves open at -1 until one matches.
        while (pos < n && (!m_startByte[byteAt(line, pos)] || (open = regionAt(line, pos)) < 0))
            ++pos;
        if (pos >= n)
            return 0;
        // The stop key is sought only after the start key; otherwise a quote that both opens and
        // closes would close itself. 'it''s' gives two regions that touch, 0 to 4 and 4 to 7.
        from = pos + m_regions[open].startKey.size();
    }
}

// The entry whose folded text equals the word's, if any.
const Rules::WordEntry *Rules::wordAt(QByteArrayView line, qsizetype start, qsizetype end) const
{
    const qsizetype length = end - start;
    // Also keeps the empty table from being read: without word entries m_longestWord is 0, and the
    // callers pass no empty word.
    if (length < m_shortestWord || length > m_longestWord)
        return nullptr;
    const QByteArrayView word = line.sliced(start, length);
    const size_t mask = size_t(m_wordSlots.size() - 1);
    for (size_t slot = foldedHash(word) & mask;; slot = (slot + 1) & mask) {
        const int w = m_wordSlots[qsizetype(slot)];
        if (w < 0)
            return nullptr;
        const WordEntry &entry = m_words[w];
        if (entry.folded.size() == length && equalFolded(word, entry.folded))
            return &entry;
    }
}

bool Rules::wordRuleMatches(int rule, QByteArrayView word) const
{
    const KeywordRule &r = m_keywords[rule];
    // The lookup has already compared the folded bytes, so only a rule with "match case" needs the
    // exact ones.
    return !r.matchCase || word == QByteArrayView(r.key);
}

// Only word entries: each word of the line is looked up once.
void Rules::markWords(QByteArrayView line, const Marks &regions, Marks &marks) const
{
    const qsizetype n = line.size();
    qsizetype region = 0;
    for (qsizetype p = 0; p < n;) {
        while (p < n && m_separator[byteAt(line, p)])
            ++p;
        qsizetype e = p;
        while (e < n && !m_separator[byteAt(line, e)])
            ++e;
        if (const WordEntry *entry = p < e ? wordAt(line, p, e) : nullptr) {
            // Regions and words both come in rising order, so the index only moves forward and the
            // line is walked once.
            while (region < regions.size() && regions[region].end <= p)
                ++region;
            const bool inRegion = region < regions.size() && regions[region].start < e;
            // Several rules may match one word. With "select" as rule 0, matching case, and
            // "SELECT" as rule 1, not matching it, the word select gets both marks, and rule 1,
            // painted later, shows.
            for (int i : entry->rules) {
                if (!inRegion && wordRuleMatches(i, line.sliced(p, e - p)))
                    marks.append({p, e, Class(1 + i)});
            }
        }
        p = e;
    }
}

// Word entries and the other keywords together, position by position in table order, as each
// keyword's search goes on after the end of its occurrence, whether that counts or not. A word
// entry's occurrence always counts where it matches, and never overlaps another of its own.
void Rules::markKeywords(QByteArrayView line, const Marks &regions, Marks &marks) const
{
    const qsizetype n = line.size();
    QVarLengthArray<qsizetype, 16> next(keywordCount(), 0);
    const auto inRegion = [&regions](qsizetype start, qsizetype end) {
        return std::any_of(regions.begin(), regions.end(),
                           [&](const Mark &m) { return m.start < end && start < m.end; });
    };
    for (qsizetype p = 0; p < n; ++p) {
        const uchar c = byteAt(line, p);
        // Word entries are tried only at the first byte of a word; the other keywords wherever
        // their first byte may stand.
        const bool wordStart = !m_separator[c] && (p == 0 || m_separator[byteAt(line, p - 1)]);
        if (!wordStart && !m_scanByte[c])
            continue;
        qsizetype e = p;
        const WordEntry *entry = nullptr;
        if (wordStart) {
            while (e < n && !m_separator[byteAt(line, e)])
                ++e;
            entry = wordAt(line, p, e);
        }
        for (int i = 0; i < keywordCount(); ++i) {
            const KeywordRule &rule = m_keywords[i];
            const qsizetype k = rule.key.size();
            if (m_isWordRule[i]) {
                // The entry has the length of the word, so p + k is the word's end.
                if (entry && entry->rules.contains(i) && wordRuleMatches(i, line.sliced(p, k))
                    && !inRegion(p, p + k))
                    marks.append({p, p + k, Class(1 + i)});
                continue;
            }
            if (p < next[i] || !matchesAt(line, p, rule.key, rule.matchCase))
                continue;
            // Set before the checks below, so a rejected occurrence also blocks what overlaps it.
            // With "-" as a separator and the whole-word key "a-a", the line "xa-a-a" has a
            // rejected match at 1, and the one at 3 is passed over.
            next[i] = p + k;
            if ((rule.wholeWord && !isWord(line, p, k)) || inRegion(p, p + k))
                continue;
            marks.append({p, p + k, Class(1 + i)});
        }
    }
}

int Rules::scan(QByteArrayView line, int state, Marks &regions, Marks &keywords) const
{
    const int next = markRegions(line, state, regions);
    // A single keyword that is no word entry sends all of them through the position scan, which
    // keeps the marks in one order by position and table. Otherwise each word is looked up once.
    if (m_anyScanRule)
        markKeywords(line, regions, keywords);
    else if (!m_words.isEmpty())
        markWords(line, regions, keywords);
    return next;
}

template <typename Out, typename Map>
int Rules::scanInto(QByteArrayView line, int state, Out *out, Map map) const
{
    Marks regions;
    Marks keywords;
    const int next = scan(line, state, regions, keywords);
    // Every byte starts as plain and is then overwritten. With "AB" as rule 0 and "BC" as rule 1,
    // both plain substrings, "ABC" gets class 1 for A and class 2 for B and C.
    std::fill(out, out + line.size(), map(Class(0)));
    for (const Marks *marks : {&regions, &keywords}) {
        for (const Mark &m : *marks)
            std::fill(out + m.start, out + m.end, map(m.cls));
    }
    return next;
}

int Rules::scanLine(QByteArrayView line, int state, Class *classes) const
{
    return scanInto(line, state, classes, [](Class c) { return c; });
}

int Rules::scanLine(QByteArrayView line, int state, char *out, const quint8 *map) const
{
    return scanInto(line, state, out, [map](Class c) { return char(map[c]); });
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
        // Runs join by class alone, so two strings that touch, opened by the same rule, come out
        // as one run.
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

} // namespace Highlight
