#pragma once

#include "odbcadmin/installer.h"

#include <QString>

// Checks of what the user typed, before anything is written. Each returns the problem in words,
// or an empty text when the input can be written.
namespace OdbcAdmin {

// unixODBC's installer (2.3.11, measured here) reads odbc.ini a line at a time into a buffer of
// 1000 bytes: a line of more than 999 bytes, "key=value" as the installer writes it, comes back
// cut there, and its rest reads as a key of its own. A line that begins with "[" starts a
// section, and one that begins with ";" or "#" is a comment, which every write drops. A line
// break in a text (LF, or CR for readers that end lines there) starts a line of its own, and a
// NUL ends the text there.
inline constexpr qsizetype longestLine = 999;

// Driver and Description: the keys that have a field of their own in the dialog, in any case.
bool hasOwnField(QByteArrayView key);
QString checkName(const QString &name);
// Reads "name = value" lines into attributes; blank lines are skipped.
QString parseAttributes(const QString &text, Attributes *attributes);
QString formatAttributes(const Attributes &attributes);
// Whether every field can go into odbc.ini as it stands and be read back whole.
QString checkDataSource(const DataSource &source);
// A name or key as a message quotes it: short, and without control characters.
QString quoted(const QByteArray &text);

} // namespace OdbcAdmin
