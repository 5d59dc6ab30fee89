#include "dataaccess/copyscan.h"

#include "dataaccess/sqlnames.h"

#include <algorithm>

namespace {

using SqlNames::isNameStart;

// PostgreSQL also continues a name with "$".
bool isWordPart(char c)
{
    return SqlNames::isNamePart(c) || c == '$';
}

bool is(QByteArrayView word, const char *keyword)
{
    return word.compare(QByteArrayView(keyword), Qt::CaseInsensitive) == 0;
}

struct Token
{
    enum Kind { End, Word, Open, Close, Semicolon, Other };
    Kind kind = End;
    QByteArrayView text;
};

// The tokens of a text by PostgreSQL's lexical rules, as far as statements, parentheses and
// key words go; quoted and dollar-quoted text comes as one Other token, comments not at all.
class Lexer
{
public:
    explicit Lexer(QByteArrayView sql) : m_sql(sql) { }

    Token next()
    {
        const qsizetype n = m_sql.size();
        while (m_pos < n) {
            const qsizetype start = m_pos;
            const char c = m_sql[m_pos];
            const char after = m_pos + 1 < n ? m_sql[m_pos + 1] : '\0';
            if (static_cast<unsigned char>(c) <= ' ') {
                ++m_pos;
            } else if (c == '-' && after == '-') {
                const qsizetype end = m_sql.indexOf('\n', m_pos);
                m_pos = end < 0 ? n : end + 1;
            } else if (c == '/' && after == '*') {
                m_pos = blockCommentEnd(m_pos);
            } else if (c == '\'' || c == '"') {
                m_pos = quotedEnd(m_pos, false);
                return token(Token::Other, start);
            } else if (c == '$') {
                m_pos = std::max(dollarQuotedEnd(m_pos), m_pos + 1);
                return token(Token::Other, start);
            } else if (isNameStart(c)) {
                while (m_pos < n && isWordPart(m_sql[m_pos]))
                    ++m_pos;
                // E'...': a string in which a backslash escapes the next character.
                if (m_pos - start == 1 && (c == 'e' || c == 'E') && m_pos < n
                    && m_sql[m_pos] == '\'') {
                    m_pos = quotedEnd(m_pos, true);
                    return token(Token::Other, start);
                }
                return token(Token::Word, start);
            } else {
                ++m_pos;
                return token(c == '('       ? Token::Open
                                 : c == ')' ? Token::Close
                                 : c == ';' ? Token::Semicolon
                                            : Token::Other,
                             start);
            }
        }
        return {};
    }

private:
    Token token(Token::Kind kind, qsizetype start) const
    {
        return {kind, m_sql.sliced(start, m_pos - start)};
    }

    // Past the closing quote; a doubled quote stands for one inside.
    qsizetype quotedEnd(qsizetype pos, bool backslashEscapes) const
    {
        const char quote = m_sql[pos];
        for (qsizetype i = pos + 1; i < m_sql.size(); ++i) {
            if (backslashEscapes && m_sql[i] == '\\') {
                ++i;
            } else if (m_sql[i] == quote) {
                if (i + 1 < m_sql.size() && m_sql[i + 1] == quote)
                    ++i;
                else
                    return i + 1;
            }
        }
        return m_sql.size();
    }

    // Block comments nest.
    qsizetype blockCommentEnd(qsizetype pos) const
    {
        int depth = 0;
        for (qsizetype i = pos; i + 1 < m_sql.size(); ++i) {
            if (m_sql[i] == '/' && m_sql[i + 1] == '*') {
                ++depth;
                ++i;
            } else if (m_sql[i] == '*' && m_sql[i + 1] == '/') {
                ++i;
                if (--depth == 0)
                    return i + 1;
            }
        }
        return m_sql.size();
    }

    // Past the closing tag of $tag$...$tag$, or pos when no dollar quote starts there ($1 is a
    // parameter).
    qsizetype dollarQuotedEnd(qsizetype pos) const
    {
        qsizetype i = pos + 1;
        if (i < m_sql.size() && isNameStart(m_sql[i])) {
            while (i < m_sql.size() && isWordPart(m_sql[i]) && m_sql[i] != '$')
                ++i;
        }
        if (i >= m_sql.size() || m_sql[i] != '$')
            return pos;
        const QByteArrayView tag = m_sql.sliced(pos, i + 1 - pos);
        const qsizetype close = m_sql.indexOf(tag, i + 1);
        return close < 0 ? m_sql.size() : close + tag.size();
    }

    QByteArrayView m_sql;
    qsizetype m_pos = 0;
};

} // namespace

bool needsClientDataStream(QByteArrayView sql)
{
    // Where the scan stands in the current statement.
    enum { Start, Copy, Direction, Elsewhere } state = Start;
    int depth = 0;
    Lexer lexer(sql);
    for (Token t = lexer.next(); t.kind != Token::End; t = lexer.next()) {
        switch (t.kind) {
        case Token::Semicolon:
            // Also inside parentheses: an unbalanced one must not hide the statements after it.
            state = Start;
            depth = 0;
            continue;
        case Token::Open: ++depth; break;
        case Token::Close: depth = std::max(depth - 1, 0); continue;
        default: break;
        }
        const bool word = t.kind == Token::Word;
        switch (state) {
        case Start: state = word && is(t.text, "copy") ? Copy : Elsewhere; break;
        case Copy:
            // The first FROM or TO outside the column list or the query.
            if (word && depth == 0 && (is(t.text, "from") || is(t.text, "to")))
                state = Direction;
            break;
        case Direction:
            if (word && (is(t.text, "stdin") || is(t.text, "stdout")))
                return true;
            state = Elsewhere;
            break;
        case Elsewhere: break;
        }
    }
    return false;
}
