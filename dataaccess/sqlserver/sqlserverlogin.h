#pragma once

#include <QByteArray>

// The name under which the FreeTDS ODBC driver is registered with the driver manager.
inline constexpr const char *sqlServerDriverName = "FreeTDS";

// The connection string for a target "server" or "server:database" (the database after the
// first colon) and the login's credentials, all UTF-8, as the FreeTDS driver reads one: it
// takes the string for Latin-1 until it has logged on, and reads a value up to the next ";",
// or in braces up to the first "};", as it stands (it does not undo doubled braces). So the
// values go in Latin-1, in braces only when they hold a ";" or start with "{", with nothing
// doubled. Refused, since the driver cannot carry them: a value holding "};"; one holding a
// character beyond Latin-1; a database name, user name or password of more than 128
// characters, which the driver would cut short. The result holds the password: the caller
// wipes it after use.
QByteArray sqlServerConnectionString(const QByteArray &target, const QByteArray &user,
                                     const QByteArray &password);
