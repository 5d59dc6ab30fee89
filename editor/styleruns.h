#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Scintilla measures the text of a line one run of equal style at a time and keeps the
// widths of runs shorter than 30 bytes in its position cache; longer runs are shaped by Qt
// every time a line is laid out. Cutting a line's runs into its words, digits and stretches of
// punctuation, each given its style or that style's twin (drawn alike) by turns, makes nearly
// every run one that the cache already holds.
namespace styleruns {

// Runs are cut after this many bytes at most, well inside what the cache keeps.
constexpr qsizetype longestPiece = 24;

// Gives each piece of line the style it has in styles or, every other piece, twin[style].
void alternate(QByteArrayView line, char *styles, const quint8 *twin);

} // namespace styleruns
