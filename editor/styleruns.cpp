#include "styleruns.h"

#include <array>

namespace styleruns {

namespace {

// Digits and single characters are pieces of one byte each.
enum Kind : quint8 { Word, Space, Mark, Digit, Single };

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

constexpr std::array<quint8, 256> identity()
{
    std::array<quint8, 256> same{};
    for (int c = 0; c < 256; ++c)
        same[c] = quint8(c);
    return same;
}

constexpr std::array<quint8, 256> sameStyle = identity();

} // namespace

void alternate(QByteArrayView line, char *styles, const quint8 *twin)
{
    const quint8 *text = reinterpret_cast<const quint8 *>(line.data());
    const qsizetype n = line.size();
    const quint8 *const maps[2] = {sameStyle.data(), twin};
    int odd = 1; // the first byte starts a piece and turns it to 0
    qsizetype pieceStart = 0;
    Kind previous = Single;
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 c = text[i];
        const Kind kind = kindOf[c];
        // A long piece is cut, but not inside a UTF-8 sequence.
        const bool cut = kind != previous || kind >= Digit
            || (i - pieceStart >= longestPiece && (c & 0xc0) != 0x80);
        if (cut) {
            odd ^= 1;
            pieceStart = i;
        }
        previous = kind;
        styles[i] = char(maps[odd][quint8(styles[i])]);
    }
}

} // namespace styleruns
