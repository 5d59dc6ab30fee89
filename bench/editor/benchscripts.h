#pragma once

#include <QByteArray>

namespace BenchScripts {

// SQL with strings, line comments and, now and then, a block comment thousands of lines long;
// each line comment names its table with `word`.
QByteArray script(qsizetype bytes, const QByteArray &word = "table");
// The same statements on one line, as a generated script or a minified dump has them.
QByteArray oneLine(qsizetype bytes);

} // namespace BenchScripts
