// The parameter-marker scan over any statement text, against a byte-at-a-time state machine
// that reads the same rules.
#include "dataaccess/parameterscan.h"

#include <cstdlib>

namespace {

enum class In { Code, Single, Double, LineComment, BlockComment };

// Bytes from 0x80 up count as letters, so a name in UTF-8 is taken whole.
bool nameStart(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

// Digits count only after the first byte: ":a1" is a marker and ":1" is not.
bool namePart(uchar c)
{
    return nameStart(c) || (c >= '0' && c <= '9');
}

QByteArray expected(QByteArrayView sql)
{
    In in = In::Code;
    const qsizetype n = sql.size();
    // Reading past the end gives 0, which lets the tests below look one byte ahead without a
    // check.
    auto at = [&](qsizetype i) { return i < n ? uchar(sql[i]) : uchar(0); };
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = at(i);
        switch (in) {
        // A doubled quote needs no case of its own: the first closes the string and the second
        // opens it again.
        case In::Single: in = c == '\'' ? In::Code : in; continue;
        case In::Double: in = c == '"' ? In::Code : in; continue;
        case In::LineComment: in = c == '\n' ? In::Code : in; continue;
        case In::BlockComment:
            if (c == '*' && at(i + 1) == '/') {
                in = In::Code;
                ++i;
            }
            continue;
        case In::Code: break;
        }
        if (c == '\'' || c == '"') {
            in = c == '\'' ? In::Single : In::Double;
        } else if (c == '-' && at(i + 1) == '-') {
            in = In::LineComment;
            ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            in = In::BlockComment;
            ++i;
        } else if (c == ':' && at(i + 1) == ':') {
            // The whole run of colons is skipped, so neither "::a" nor ":::a" yields a marker.
            while (at(i + 1) == ':')
                ++i;
        } else if (c == ':' && i + 1 < n && nameStart(at(i + 1))) {
            // For "x=:id1," end stops at the comma and the result is "id1", without the colon.
            qsizetype end = i + 1;
            while (end < n && namePart(at(end)))
                ++end;
            return sql.sliced(i + 1, end - i - 1).toByteArray();
        }
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView sql(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray name = firstParameterMarker(sql);
    // The second test does not rely on the state machine: a name that is found must stand after a
    // colon in the statement.
    if (name != expected(sql) || (!name.isEmpty() && !sql.contains(":" + name)))
        std::abort();
    return 0;
}
