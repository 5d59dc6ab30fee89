// The highlighter's rule engine over any text, with rules taken from the input too.
#include "editor/highlightrules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Highlight;

namespace {

// Aborting is what the fuzzer records as a failure, and unlike assert it stays in builds with
// NDEBUG.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// At most six bytes, so that keys have a fair chance of turning up in the text; the key may be
// empty.
QByteArray key(FuzzedDataProvider &in)
{
    return QByteArray::fromStdString(in.ConsumeRandomLengthString(6));
}

struct Tables
{
    QList<KeywordRule> keywords;
    QList<RegionRule> regions;
    QByteArray separators;
};

Tables tablesFrom(FuzzedDataProvider &in)
{
    Tables t;
    // Braces evaluate their items from left to right, so the same input gives the same tables on
    // each run.
    for (int i = in.ConsumeIntegralInRange(0, 8); i > 0; --i)
        t.keywords.append({key(in), in.ConsumeBool(), in.ConsumeBool()});
    for (int i = in.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        RegionRule rule{key(in), key(in)};
        rule.matchCase = in.ConsumeBool();
        rule.wholeWord = in.ConsumeBool();
        rule.stopAtLineEnd = in.ConsumeBool();
        t.regions.append(rule);
    }
    t.separators = QByteArray::fromStdString(in.ConsumeRandomLengthString(8));
    return t;
}

bool startsWith(QByteArrayView line, qsizetype pos, const QByteArray &key, bool matchCase)
{
    const QByteArrayView at = line.sliced(pos);
    return at.size() >= key.size()
        && at.first(key.size()).compare(key, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
        == 0;
}

// The rules written out plainly, one table entry at a time, to hold the engine against.
namespace Reference {

// Folds ASCII letters only; bytes from 0x80 up have to match exactly.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// An empty key matches nowhere, so a region with an empty stop key runs to the end of the line.
bool at(QByteArrayView line, qsizetype pos, const QByteArray &key, bool matchCase)
{
    if (key.isEmpty() || pos + key.size() > line.size())
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char a = line[pos + i];
        const char b = key[i];
        if (matchCase ? a != b : upper(a) != upper(b))
            return false;
    }
    return true;
}

// The ends of the line bound a word as separators do. Each end is tested first, which keeps sep
// from reading outside the line.
bool bounded(QByteArrayView line, const QByteArray &separators, qsizetype pos, qsizetype length)
{
    const auto sep = [&](qsizetype i) { return separators.contains(line[i]); };
    return (pos == 0 || sep(pos - 1)) && (pos + length == line.size() || sep(pos + length));
}

// Classes as the engine numbers them; returns the state for the next line.
int scan(const Tables &t, QByteArrayView line, int state, std::vector<int> &cls)
{
    const int keywordCount = int(t.keywords.size());
    // Class 0 is plain text, 1 + i is keyword i, and regions follow the keywords: with three
    // keywords, region 1 has class 5.
    cls.assign(size_t(line.size()), 0);
    int next = 0;
    qsizetype pos = 0;
    // States from 1 to the number of regions carry a region over from the line before; any other
    // value starts the line outside one.
    int open = state >= 1 && state <= int(t.regions.size()) ? state - 1 : -1;
    qsizetype searchFrom = 0;
    // The equal case matters for an empty line inside a carried region: the body must still run
    // once to hand the region on, or it would end there.
    while (pos <= line.size()) {
        if (open < 0) {
            if (pos == line.size())
                break;
            // When several regions could start at the same place, the first in the table wins.
            for (int j = 0; j < int(t.regions.size()) && open < 0; ++j) {
                const RegionRule &r = t.regions[j];
                if (at(line, pos, r.startKey, r.matchCase)
                    && (!r.wholeWord || bounded(line, t.separators, pos, r.startKey.size())))
                    open = j;
            }
            if (open < 0) {
                ++pos;
                continue;
            }
            // The search for the stop key begins after the start key, so a quote that both opens
            // and closes a region does not close itself. A carried region has no start key here
            // and is searched from 0.
            searchFrom = pos + t.regions[open].startKey.size();
        }
        const RegionRule &r = t.regions[open];
        qsizetype end = line.size();
        bool closed = false;
        for (qsizetype q = searchFrom; q < line.size() && !closed; ++q) {
            if (at(line, q, r.stopKey, r.matchCase)) {
                end = q + r.stopKey.size();
                closed = true;
            }
        }
        for (qsizetype i = pos; i < end; ++i)
            cls[size_t(i)] = 1 + keywordCount + open;
        if (!closed) {
            next = r.stopAtLineEnd ? 0 : open + 1;
            break;
        }
        // The byte after the stop key is looked at afresh, so another region may begin right
        // there.
        pos = end;
        open = -1;
    }
    // Each entry's occurrences from left to right, each search going on after the end of the
    // last occurrence; those that count are drawn by position, then by table order.
    std::vector<std::pair<qsizetype, int>> hits;
    for (int i = 0; i < keywordCount; ++i) {
        const KeywordRule &k = t.keywords[i];
        for (qsizetype p = 0; p < line.size();) {
            if (!at(line, p, k.key, k.matchCase)) {
                ++p;
                continue;
            }
            // An occurrence that fails the word test is still stepped over whole: "aa" is tried in
            // "aaa" at 0 only, not again at 1.
            if (!k.wholeWord || bounded(line, t.separators, p, k.key.size()))
                hits.push_back({p, i});
            p += k.key.size();
        }
    }
    // Pairs sort by position and then by table index, and later hits paint over earlier ones. Keys
    // "ab" and "bc" in "abc" give classes 1 2 2.
    std::sort(hits.begin(), hits.end());
    // A copy from before any keyword is drawn, so that a keyword is turned down for touching a
    // region but not for overlapping another keyword.
    std::vector<int> regionOnly = cls;
    for (const auto &[p, i] : hits) {
        const qsizetype n = t.keywords[i].key.size();
        if (std::any_of(regionOnly.begin() + p, regionOnly.begin() + p + n,
                        [](int c) { return c != 0; }))
            continue;
        std::fill(cls.begin() + p, cls.begin() + p + n, 1 + i);
    }
    return next;
}

} // namespace Reference

// Runs cover the line without gaps; a region that begins on this line begins at its start
// key; the state handed on names a region or none.
void checkLine(const Rules &rules, const QList<RegionRule> &regions, QByteArrayView line, int state,
               int next, const QList<Run> &runs)
{
    check(next >= 0 && next <= rules.regionCount());
    qsizetype pos = 0;
    for (const Run &run : runs) {
        // Equal starts rule out gaps and overlaps, and a positive length rules out empty runs.
        check(run.start == pos && run.length > 0);
        if (run.kind == Kind::Keyword)
            check(run.rule >= 0 && run.rule < rules.keywordCount());
        if (run.kind == Kind::Region) {
            check(run.rule >= 0 && run.rule < rules.regionCount());
            const RegionRule &rule = regions[run.rule];
            // Only the first run of a line can continue a region from the line before, and then
            // state must name that same region.
            const bool carried = pos == 0 && state == run.rule + 1;
            check(carried || startsWith(line, pos, rule.startKey, rule.matchCase));
        }
        pos += run.length;
    }
    check(pos == line.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const Tables tables = tablesFrom(in);
    const Rules rules(tables.keywords, tables.regions, tables.separators);
    const QList<RegionRule> &regions = tables.regions;
    // The tables are taken from the input first; what is left is the text.
    const QByteArray text = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
    int state = 0;
    std::vector<Class> classes;
    std::vector<int> expected;
    for (const QByteArray &line : text.split('\n')) {
        int next = -1;
        const QList<Run> runs = rules.runs(line, state, &next);
        checkLine(rules, regions, line, state, next, runs);
        // resize keeps old values, so a byte that scanLine left unwritten could show up as a
        // mismatch below.
        classes.resize(size_t(line.size()));
        check(rules.scanLine(line, state, classes.data()) == next);
        check(Reference::scan(tables, line, state, expected) == next);
        // With both ends given, std::equal compares the lengths as well.
        check(std::equal(classes.begin(), classes.end(), expected.begin(), expected.end()));
        state = next;
    }
    // A state that names no region is a plain line start.
    int fromBad = -1;
    // Despite its name, fromBad receives the result for state 0, the valid plain start. The piece
    // is not split, so it may hold line feeds.
    const QList<Run> plain = rules.runs(text.left(64), 0, &fromBad);
    int fromUnknown = -1;
    // One more than the number of regions is the lowest state above the valid ones.
    check(rules.runs(text.left(64), rules.regionCount() + 1, &fromUnknown) == plain);
    check(fromBad == fromUnknown);
    return 0;
}
