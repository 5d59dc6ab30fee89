#include "styleruns.h"

#include <algorithm>
#include <array>

namespace styleruns {

namespace {

enum Kind : quint8 { Word, Digit, Space, Single, Mark };

constexpr std::array<Kind, 256> kinds()
{
    std::array<Kind, 256> k{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80)
            k[c] = Word;
        else if (c >= '0' && c <= '9')
            k[c] = Digit; // each digit alone: numbers seldom repeat, digits always do
        else if (c == ' ')
            k[c] = Space;
        else if (c < 0x20 || c == 0x7f)
            k[c] = Single; // tabs and control characters: Scintilla draws them apart anyway
        else
            k[c] = Mark;
    }
    return k;
}

constexpr std::array<Kind, 256> kindOf = kinds();

bool continuesCharacter(char c)
{
    return (quint8(c) & 0xc0) == 0x80;
}

} // namespace

void alternate(QByteArrayView line, char *styles, const quint8 *twin)
{
    const char *text = line.data();
    const qsizetype n = line.size();
    bool odd = false;
    for (qsizetype i = 0; i < n;) {
        const Kind kind = kindOf[quint8(text[i])];
        qsizetype end = i + 1;
        if (kind != Digit && kind != Single) {
            const qsizetype limit = std::min(n, i + longestPiece);
            while (end < limit && kindOf[quint8(text[end])] == kind)
                ++end;
            // A long piece is cut, but not inside a UTF-8 sequence.
            while (end < n && continuesCharacter(text[end]))
                ++end;
        }
        if (odd) {
            for (qsizetype k = i; k < end; ++k)
                styles[k] = char(twin[quint8(styles[k])]);
        }
        odd = !odd;
        i = end;
    }
}

} // namespace styleruns
