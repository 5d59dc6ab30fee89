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

} // namespace OdbcAdmin
