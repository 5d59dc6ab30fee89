/*
 * Turns the keyword and start/stop tables into matching rules and Scintilla style numbers, and
 * styles the editor's text with them when asked. A changed table goes through rebuild(), which
 * renews the looks, the map from class to style, the rules and the twins together, since each is
 * numbered by the others. A changed base font or colour needs only restyleAll(), which passes the
 * looks on and has the text styled anew. styleLines() widens the wanted range to whole lines,
 * scans them in order and keeps each line's end state for the one after it.
 */
#include "editor/exthighlighter.h"

#include "editor/styleruns.h"
#include "platform/guard.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>

namespace {

// Scintilla keeps the styles 32 to 39 for itself; ours run from 1 to 255 around them.
constexpr int firstReserved = 32;
constexpr int reservedCount = 8;
// Every look and the plain style have a twin, drawn alike (see styleruns.h).
constexpr int maxLooks = (255 - reservedCount - 1) / 2;

// Leaps over the reserved numbers: index 30 gives style 31, index 31 gives 40. The highest index,
// 246 with 123 looks, their twins and the plain twin, gives 255, the last number that fits a style
// byte.
int styleNumber(qsizetype lookIndex)
{
    const int s = int(lookIndex) + 1;
    return s < firstReserved ? s : s + reservedCount;
}

// The inverse of styleNumber(): 40 gives 31 again. Style 0 and the reserved numbers have no index
// and give -1.
qsizetype lookIndex(int style)
{
    if (style <= 0 || (style >= firstReserved && style < firstReserved + reservedCount))
        return -1;
    return style < firstReserved ? style - 1 : style - 1 - reservedCount;
}

// The tables hold colours as 0x00BBGGRR.
QColor fromBgr(qint32 value)
{
    // Red is the lowest byte: 0x000000FF is pure red, 0x00FF0000 pure blue.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace

TExtHighlighter::TExtHighlighter(QObject *parent)
    : QsciLexerCustom(parent), m_font(QApplication::font()),
      m_text(QApplication::palette().color(QPalette::Text)),
      m_paper(QApplication::palette().color(QPalette::Base))
{
    // Needed even while the tables are empty: each scan looks up class 0, so m_classStyle must
    // hold at least its plain entry.
    rebuild();
}

TExtHighlighter::~TExtHighlighter() = default;

void TExtHighlighter::setKeywords(const QList<TKeywordEntry> &keywords)
{
    m_keywords = keywords;
    rebuild();
}

void TExtHighlighter::setStartStopKeys(const QList<TStartStopKeyEntry> &keys)
{
    m_keys = keys;
    rebuild();
}

void TExtHighlighter::setSeparators(const QByteArray &separators)
{
    m_separators = separators;
    rebuild();
}

void TExtHighlighter::setBaseFont(const QFont &font)
{
    m_font = font;
    restyleAll();
}

void TExtHighlighter::setBaseColors(const QColor &text, const QColor &paper)
{
    m_text = text;
    m_paper = paper;
    restyleAll();
}

int TExtHighlighter::styleFor(const Look &look)
{
    qsizetype index = m_looks.indexOf(look);
    if (index < 0) {
        // With 123 looks taken, a further one falls back to style 0. Its entry still matches, but
        // is drawn as plain text.
        if (m_looks.size() >= maxLooks)
            return 0;
        m_looks.append(look);
        index = m_looks.size() - 1;
    }
    return styleNumber(index);
}

// Only active entries of the top level take part; nested contexts are not used here.
void TExtHighlighter::rebuild()
{
    m_looks.clear();
    m_classStyle.assign(1, 0);
    QList<Highlight::KeywordRule> keywords;
    for (const TKeywordEntry &e : std::as_const(m_keywords)) {
        // A skipped entry gets neither a rule nor a class style. Both lists must grow in step, as
        // class 1 + i finds its style at m_classStyle[1 + i], and the regions follow straight
        // after the last keyword.
        if (e.Context == 0 || e.ParentContext != 0 || e.Keyword.isEmpty())
            continue;
        keywords.append({e.Keyword, bool(e.Options & 1), bool(e.Options & 2)});
        m_classStyle.push_back(quint8(styleFor({e.Style, e.BackColor, e.TextColor})));
    }
    QList<Highlight::RegionRule> regions;
    for (const TStartStopKeyEntry &e : std::as_const(m_keys)) {
        if (e.Context == 0 || e.ParentContext != 0 || e.StartKey.isEmpty())
            continue;
        regions.append(
            {e.StartKey, e.StopKey, bool(e.Options & 1), bool(e.Options & 2), e.StopAtLineEnd});
        m_classStyle.push_back(quint8(styleFor({e.Style, e.BackColor, e.TextColor})));
    }
    m_rules = Highlight::Rules(keywords, regions, m_separators);
    const qsizetype looks = m_looks.size();
    m_twin.fill(0);
    // Twins can be numbered only once all looks are known. With 3 looks, styles 1 to 3 are the
    // looks, 4 is the twin of plain and 5 to 7 are the twins of 1 to 3.
    m_twin[0] = quint8(styleNumber(looks));
    for (qsizetype i = 0; i < looks; ++i)
        m_twin[size_t(styleNumber(i))] = quint8(styleNumber(looks + 1 + i));
    restyleAll();
}

void TExtHighlighter::restyleAll()
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    QList<int> styles{QsciScintillaBase::STYLE_DEFAULT, 0};
    for (qsizetype i = 0; i < 2 * m_looks.size() + 1; ++i)
        styles.append(styleNumber(i));
    for (int s : std::as_const(styles)) {
        emit fontChanged(font(s), s);
        emit colorChanged(color(s), s);
        emit paperChanged(paper(s), s);
    }
    // Sets Scintilla's mark of how far the text is styled back to the start, so that the repaint
    // asks for styles again.
    ed->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
    ed->viewport()->update();
}

bool TExtHighlighter::isStyle(int style) const
{
    return style == 0 || (lookIndex(style) >= 0 && lookIndex(style) <= 2 * m_looks.size());
}

// The looks' styles come first, then the plain style's twin, then the looks' twins.
const TExtHighlighter::Look *TExtHighlighter::lookOf(int style) const
{
    // With 3 looks, style 6 has index 5, which less 4 is look 1, the same as for style 2. Style 4
    // has index 3, the plain twin, and gives null just as style 0 does. The pointer leads into
    // m_looks, so it holds only until the next rebuild().
    qsizetype index = lookIndex(style);
    if (index > m_looks.size())
        index -= m_looks.size() + 1;
    return index >= 0 && index < m_looks.size() ? &m_looks[index] : nullptr;
}

const char *TExtHighlighter::language() const
{
    return "SQL";
}

QString TExtHighlighter::description(int style) const
{
    if (style == 0)
        return QStringLiteral("Default");
    // An empty description is how a QScintilla lexer says that a style number is not in use.
    return isStyle(style) ? QStringLiteral("Highlight %1").arg(style) : QString();
}

// Both colours 0 means no colour change at all.
QColor TExtHighlighter::color(int style) const
{
    const Look *look = lookOf(style);
    // A 0 beside another value does count as black: text 0 on paper 0x00FFFFFF is black on white.
    if (!look || look->textColor == -1 || (look->textColor == 0 && look->backColor == 0))
        return m_text;
    return fromBgr(look->textColor);
}

QColor TExtHighlighter::paper(int style) const
{
    const Look *look = lookOf(style);
    if (!look || look->backColor == -1 || (look->textColor == 0 && look->backColor == 0))
        return m_paper;
    return fromBgr(look->backColor);
}

QFont TExtHighlighter::font(int style) const
{
    QFont f = m_font;
    if (const Look *look = lookOf(style)) {
        // Each flag is set either way, so the entry's bits replace those of the base font: without
        // bit 1 the text is not bold even if the base font is.
        f.setBold(look->fontStyle & 1);
        f.setItalic(look->fontStyle & 2);
        f.setUnderline(look->fontStyle & 4);
        f.setStrikeOut(look->fontStyle & 8);
    }
    return f;
}

QColor TExtHighlighter::defaultColor(int) const
{
    return m_text;
}

QColor TExtHighlighter::defaultPaper(int) const
{
    return m_paper;
}

QFont TExtHighlighter::defaultFont(int) const
{
    return m_font;
}

void TExtHighlighter::setFont(const QFont &font, int)
{
    setBaseFont(font);
}

void TExtHighlighter::styleText(int start, int end)
{
    App::guarded([&] { styleLines(start, end); });
}

namespace {

// Where the line that starts at from ends, and where the next one starts (CR, LF or CR LF).
qsizetype lineEnd(const char *text, qsizetype from, qsizetype n, qsizetype *next)
{
    // In "a", CR, LF, "b" the line from 0 ends at 1 and the next starts at 3. A last line without
    // a break gives n for both.
    qsizetype e = from;
    while (e < n && text[e] != '\r' && text[e] != '\n')
        ++e;
    *next = e;
    if (e < n && text[e] == '\r')
        ++*next;
    if (*next < n && text[*next] == '\n')
        ++*next;
    return e;
}

} // namespace

// Styling begins at a line start; the state that a line leaves for the next is kept as
// Scintilla's line state, so a block comment above the styled range carries on into it.
void TExtHighlighter::styleLines(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed || end <= start)
        return;
    using Base = QsciScintillaBase;
    const auto send = [ed](unsigned msg, long w = 0, long l = 0) {
        return ed->SendScintilla(msg, static_cast<unsigned long>(w), l);
    };
    int line = int(send(Base::SCI_LINEFROMPOSITION, start));
    start = int(send(Base::SCI_POSITIONFROMLINE, line));
    // The end is exclusive: if it lies at the start of a line, that line is not part of the range,
    // hence the - 1.
    const int lastLine = int(send(Base::SCI_LINEFROMPOSITION, end - 1));
    end = lastLine + 1 < send(Base::SCI_GETLINECOUNT)
        ? int(send(Base::SCI_POSITIONFROMLINE, lastLine + 1))
        : int(send(Base::SCI_GETLENGTH));
    const qsizetype n = end - start;
    const char *text = reinterpret_cast<const char *>(send(Base::SCI_GETRANGEPOINTER, start, n));
    if (!text || n <= 0)
        return;
    int state = line > 0 ? int(send(Base::SCI_GETLINESTATE, line - 1)) : 0;
    // Styles go to Scintilla about a megabyte at a time, not as one copy of the whole range.
    constexpr qsizetype chunk = 1 << 20;
    QByteArray styles;
    qsizetype from = 0; // where styles begins in the range
    startStyling(start);
    for (qsizetype p = 0; p < n; ++line) {
        qsizetype next = 0;
        const qsizetype e = lineEnd(text, p, n, &next);
        // The buffer begins at from, so positions in the range are shifted by it. The pointer is
        // taken after resize(), which may move the data.
        styles.resize(next - from);
        char *out = styles.data() + (p - from);
        const QByteArrayView lineText(text + p, e - p);
        state = m_rules.scanLine(lineText, state, out, m_classStyle.data());
        StyleRuns::alternate(lineText, out, m_twin.data());
        // A region that stays open also styles the line break. State j + 1 is class 1 +
        // keywordCount() + j: with 2 keywords, state 1 reads m_classStyle[3].
        const char eolStyle
            = state ? char(m_classStyle[size_t(m_rules.keywordCount() + state)]) : 0;
        std::fill(out + (e - p), out + (next - p), eolStyle);
        if (send(Base::SCI_GETLINESTATE, line) != state)
            send(Base::SCI_SETLINESTATE, line, state);
        p = next;
        // Only whole lines are sent, so a chunk may exceed the megabyte; the last one takes what
        // is left. Scintilla moves its styling position on by each chunk, so the next one needs no
        // new start.
        if (styles.size() >= chunk || p >= n) {
            ed->SendScintilla(Base::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                              styles.constData());
            from = p;
            styles.resize(0);
        }
    }
}
