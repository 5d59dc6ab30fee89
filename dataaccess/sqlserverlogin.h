#pragma once

#include <QByteArray>

// The name under which the FreeTDS ODBC driver is registered with the driver manager.
inline constexpr const char *sqlServerDriverName = "FreeTDS";

// The connection string for a target "server" or "server:database" (the database after the
// first colon) and the login's credentials. Every value is braced with "}" doubled. A value
// holding "};" is refused: the FreeTDS driver ends a braced value at the first "};" whatever
// precedes it, so no quoting keeps such a value whole. The result holds the password: the
// caller wipes it after use.
QByteArray sqlServerConnectionString(const QByteArray &target, const QByteArray &user,
                                     const QByteArray &password);
