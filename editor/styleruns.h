#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Scintilla measures the text of a line one run of equal style at a time and keeps the
// widths of runs shorter than 30 bytes in its position cache; longer runs are shaped by Qt
// every time a line is laid out. Giving each word of a line, with the blanks after it, its
// style or that style's twin (drawn alike) by turns makes nearly every run one that the cache
// already holds. The words begin where word wrap may break a line anyway, after a space or a
// tab, so the lines wrap as they would without the twins.
namespace StyleRuns {

// Gives each word of line the style it has in styles or, every other word, twin[style].
void alternate(QByteArrayView line, char *styles, const quint8 *twin);

} // namespace StyleRuns
