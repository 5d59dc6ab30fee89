#pragma once

#include <Qsci/qscilexercustom.h>

#include <QByteArray>
#include <QList>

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

    const char *language() const override;
    QString description(int style) const override;
    void styleText(int start, int end) override;
};
