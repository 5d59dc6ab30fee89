#pragma once

#include "installer.h"

#include <QString>

// Checks of what the user typed, before anything is written. Each returns the problem in words,
// or an empty text when the input can be written.
namespace OdbcAdmin {

QString checkName(const QString &name);
// Reads "name = value" lines into attributes; blank lines are skipped.
QString parseAttributes(const QString &text, Attributes *attributes);
QString formatAttributes(const Attributes &attributes);
// Whether every field can go into odbc.ini as it stands and be read back whole.
QString checkDataSource(const DataSource &source);
// A name or key as a message quotes it: short, and without control characters.
QString quoted(const QByteArray &text);

} // namespace OdbcAdmin
