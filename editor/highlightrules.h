#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>

// The highlighter's matching rules on plain bytes: no widgets, no Scintilla.
namespace highlight {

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

    // The same as runs of equal class, for tests and tools.
    QList<Run> runs(QByteArrayView line, int state, int *endState = nullptr) const;

private:
    qsizetype regionEnd(const RegionRule &rule, QByteArrayView line, qsizetype from) const;
    int regionAt(QByteArrayView line, qsizetype pos) const;
    int markRegions(QByteArrayView line, int state, Class *classes) const;
    void markKeywords(QByteArrayView line, Class *classes) const;
    bool isWord(QByteArrayView line, qsizetype pos, qsizetype length) const;

    QList<KeywordRule> m_keywords;
    QList<RegionRule> m_regions;
    std::array<bool, 256> m_separator{};
    std::array<bool, 256> m_startByte{};   // may begin a region's start key
    std::array<bool, 256> m_keywordByte{}; // may begin a keyword
};

} // namespace highlight
