#pragma once

#include "editor/highlightrules.h"

#include <Qsci/qscilexercustom.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>

#include <array>
#include <vector>

// One keyword of the highlighter.
struct TKeywordEntry
{
    QByteArray Keyword;
    quint8 Options = 0; // 1 match case, 2 whole words only
    quint8 Style = 0;   // 1 bold, 2 italic, 4 underline, 8 strike-out
    qint16 Context = 0; // 0: ignored
    qint16 Cursor = 0;
    qint32 BackColor = 0; // 0x00BBGGRR, -1 unchanged; both colours 0: no colour change
    qint32 TextColor = 0;
    qint16 ParentContext = 0;
    qint16 Level = 0;
};

// A region that a start key opens and a stop key (or the line end) closes.
struct TStartStopKeyEntry
{
    QByteArray StartKey;
    QByteArray StopKey; // empty: never matches
    quint8 Options = 0;
    quint8 Style = 0;
    qint16 Context = 1;
    qint16 Cursor = 0;
    qint32 BackColor = -1;
    qint32 TextColor = -1;
    qint16 ParentContext = 0;
    qint16 Level = 0;
    bool StopAtLineEnd = false;
};

// Highlights keywords and start/stop regions by the tables it is given. One per editor.
class TExtHighlighter : public QsciLexerCustom
{
    Q_OBJECT

public:
    explicit TExtHighlighter(QObject *parent = nullptr);
    ~TExtHighlighter() override;

    void setKeywords(const QList<TKeywordEntry> &keywords);
    void setStartStopKeys(const QList<TStartStopKeyEntry> &keys);
    void setSeparators(const QByteArray &separators);

    // The font of plain text; highlighted text takes its entry's style bits on top of it.
    void setBaseFont(const QFont &font);
    // The colours where an entry changes none.
    void setBaseColors(const QColor &text, const QColor &paper);

    const char *language() const override;
    QString description(int style) const override;
    QColor color(int style) const override;
    QColor paper(int style) const override;
    QFont font(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    // Any font given is the base font: the styles keep their bold, italic and the rest.
    void setFont(const QFont &font, int style = -1) override;
    void styleText(int start, int end) override;

private:
    // How an entry draws its text; entries that draw alike share one style.
    struct Look
    {
        quint8 fontStyle = 0;
        qint32 backColor = -1;
        qint32 textColor = -1;
        bool operator==(const Look &) const = default;
    };
    int styleFor(const Look &look);
    void rebuild();
    void restyleAll();
    void styleLines(int start, int end);
    bool isStyle(int style) const;
    const Look *lookOf(int style) const;

    QList<TKeywordEntry> m_keywords;
    QList<TStartStopKeyEntry> m_keys;
    QByteArray m_separators;
    Highlight::Rules m_rules;
    std::vector<quint8> m_classStyle; // a rule class of the engine -> style number
    QList<Look> m_looks;              // style number -> look, by styleNumber()
    std::array<quint8, 256> m_twin{}; // style number -> its twin
    QFont m_font;
    QColor m_text;
    QColor m_paper;
};
