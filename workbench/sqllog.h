#pragma once

#include <QString>

class QPlainTextEdit;

// The SQL window's log: lines joined by LF, appended at the end and never rewritten.
namespace SqlLog {

// Appends S as the new last line: S and a line break after an empty log or a line break;
// otherwise a line break and S, so that the log again ends without one.
void addLine(QPlainTextEdit &log, const QString &S);
// Joins text to the log's end with no line break before or after it.
void addText(QPlainTextEdit &log, const QString &text);

} // namespace SqlLog
