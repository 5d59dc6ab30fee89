/*
 * Rewrites a line's style bytes in place through one of two tables, the identity or the caller's
 * twins, changing tables at each step from a blank to a non-blank.
 */
#include "editor/styleruns.h"

#include <array>

namespace StyleRuns {

namespace {

constexpr std::array<quint8, 256> identity()
{
    std::array<quint8, 256> same{};
    for (int c = 0; c < 256; ++c)
        same[c] = quint8(c);
    return same;
}

constexpr std::array<quint8, 256> sameStyle = identity();

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void alternate(QByteArrayView line, char *styles, const quint8 *twin)
{
    const char *text = line.data();
    const qsizetype n = line.size();
    const quint8 *const maps[2] = {sameStyle.data(), twin};
    int odd = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Leading blanks count as a word: in " a b" the a gets its twin and the b keeps its style.
        if (i > 0 && isBlank(text[i - 1]) && !isBlank(text[i]))
            odd ^= 1;
        styles[i] = char(maps[odd][quint8(styles[i])]);
    }
}

} // namespace StyleRuns
