#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVarLengthArray>

#include <array>

// The highlighter's matching rules on plain bytes: no widgets, no Scintilla.
namespace Highlight {

struct KeywordRule
{
    QByteArray key;
    bool matchCase = false;
    bool wholeWord = false;
};

// A region opens at its start key and closes after its stop key, or with its line.
struct RegionRule
{
    QByteArray startKey;
    QByteArray stopKey; // empty: never matches
    bool matchCase = false;
    bool wholeWord = false; // the start key only between separators
    bool stopAtLineEnd = false;
};

enum class Kind : quint8 { Plain, Keyword, Region };

struct Run
{
    qsizetype start = 0;
    qsizetype length = 0;
    Kind kind = Kind::Plain;
    int rule = -1; // index in the keyword or region table

    bool operator==(const Run &) const = default;
};

// A line's class of each byte: 0 plain, 1 + i keyword rule i, 1 + keywordCount() + j region
// rule j. The state at a line start is 0 outside every region, j + 1 inside region rule j
// opened on an earlier line.
using Class = quint16;

class Rules
{
public:
    Rules() = default;
    Rules(QList<KeywordRule> keywords, QList<RegionRule> regions, QByteArrayView separators);

    int keywordCount() const { return int(m_keywords.size()); }
    int regionCount() const { return int(m_regions.size()); }

    // Fills classes[0 .. line.size()) and returns the state at the start of the next line.
    int scanLine(QByteArrayView line, int state, Class *classes) const;
    // The same, with each class c written as the byte map[c] (map has 1 + keywordCount() +
    // regionCount() entries).
    int scanLine(QByteArrayView line, int state, char *out, const quint8 *map) const;

    // The same as runs of equal class, for tests and tools.
    QList<Run> runs(QByteArrayView line, int state, int *endState = nullptr) const;

private:
    // A stretch of the line and the class that it is drawn in.
    struct Mark
    {
        qsizetype start;
        qsizetype end;
        Class cls;
    };
    using Marks = QVarLengthArray<Mark, 32>;

    // A keyword that only counts as a whole word and holds no separator: it can only match a
    // word, a run of bytes between separators, all of it.
    struct WordEntry
    {
        QByteArray folded;
        QList<int> rules; // in table order
    };

    int scan(QByteArrayView line, int state, Marks &regions, Marks &keywords) const;
    // Writes map(class) for each byte of the line: one body for both scanLine forms.
    template <typename Out, typename Map>
    int scanInto(QByteArrayView line, int state, Out *out, Map map) const;
    qsizetype regionEnd(const RegionRule &rule, QByteArrayView line, qsizetype from) const;
    int regionAt(QByteArrayView line, qsizetype pos) const;
    int markRegions(QByteArrayView line, int state, Marks &marks) const;
    void markKeywords(QByteArrayView line, const Marks &regions, Marks &marks) const;
    void markWords(QByteArrayView line, const Marks &regions, Marks &marks) const;
    const WordEntry *wordAt(QByteArrayView line, qsizetype start, qsizetype end) const;
    bool wordRuleMatches(int rule, QByteArrayView word) const;
    bool isWord(QByteArrayView line, qsizetype pos, qsizetype length) const;

    QList<KeywordRule> m_keywords;
    QList<RegionRule> m_regions;
    std::array<bool, 256> m_separator{};
    std::array<bool, 256> m_startByte{}; // may begin a region's start key
    std::array<bool, 256> m_scanByte{};  // may begin a keyword that is not a word entry
    QList<bool> m_isWordRule;            // per keyword rule
    bool m_anyScanRule = false;
    QList<WordEntry> m_words;
    QList<int> m_wordSlots; // open hash of m_words by folded text, -1 for none
    qsizetype m_shortestWord = 0;
    qsizetype m_longestWord = 0;
};

} // namespace Highlight
