// The highlighter's rule engine over any text, with rules taken from the input too.
#include "highlightrules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace highlight;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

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

// Runs cover the line without gaps; a region that begins on this line begins at its start
// key; the state handed on names a region or none.
void checkLine(const Rules &rules, const QList<RegionRule> &regions, QByteArrayView line, int state,
               int next, const QList<Run> &runs)
{
    check(next >= 0 && next <= rules.regionCount());
    qsizetype pos = 0;
    for (const Run &run : runs) {
        check(run.start == pos && run.length > 0);
        if (run.kind == Kind::Keyword)
            check(run.rule >= 0 && run.rule < rules.keywordCount());
        if (run.kind == Kind::Region) {
            check(run.rule >= 0 && run.rule < rules.regionCount());
            const RegionRule &rule = regions[run.rule];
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
    const QByteArray text = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
    int state = 0;
    for (const QByteArray &line : text.split('\n')) {
        int next = -1;
        const QList<Run> runs = rules.runs(line, state, &next);
        checkLine(rules, regions, line, state, next, runs);
        state = next;
    }
    // A state that names no region is a plain line start.
    int fromBad = -1;
    const QList<Run> plain = rules.runs(text.left(64), 0, &fromBad);
    int fromUnknown = -1;
    check(rules.runs(text.left(64), rules.regionCount() + 1, &fromUnknown) == plain);
    check(fromBad == fromUnknown);
    return 0;
}
