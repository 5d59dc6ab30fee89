#include "dataaccess/parameterscan.h"

#include "dataaccess/sqlnames.h"

namespace {

using SqlNames::isNamePart;
using SqlNames::isNameStart;

// The position just past the end of the quoted text, comment or cast that starts at pos, or pos
// itself when none starts there.
qsizetype skipInert(QByteArrayView sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    const char c = sql[pos];
    const char next = pos + 1 < n ? sql[pos + 1] : '\0';
    if (c == '\'' || c == '"') {
        // A doubled quote inside is an escaped one: closing and reopening comes to the same.
        const qsizetype end = sql.indexOf(c, pos + 1);
        return end < 0 ? n : end + 1;
    }
    if (c == '-' && next == '-') {
        const qsizetype end = sql.indexOf('\n', pos + 2);
        return end < 0 ? n : end + 1;
    }
    if (c == '/' && next == '*') {
        const qsizetype end = sql.indexOf(QByteArrayView("*/"), pos + 2);
        return end < 0 ? n : end + 2;
    }
    if (c == ':' && next == ':') {
        qsizetype end = pos;
        while (end < n && sql[end] == ':')
            ++end;
        return end;
    }
    return pos;
}

} // namespace

QByteArray firstParameterMarker(QByteArrayView sql)
{
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const qsizetype after = skipInert(sql, pos);
        if (after != pos) {
            pos = after;
            continue;
        }
        if (sql[pos] == ':' && pos + 1 < sql.size() && isNameStart(sql[pos + 1])) {
            qsizetype end = pos + 1;
            while (end < sql.size() && isNamePart(sql[end]))
                ++end;
            return sql.sliced(pos + 1, end - pos - 1).toByteArray();
        }
        ++pos;
    }
    return {};
}
