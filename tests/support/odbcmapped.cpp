/*
 * Loads both unixODBC libraries and the libraries named in the machine's driver list, with
 * RTLD_NODELETE so that no later dlclose unmaps them.
 */
#include "tests/support/odbcmapped.h"

#include <QByteArrayList>
#include <QFile>
#include <QRegularExpression>

#include <dlfcn.h>

bool keepOdbcMapped()
{
    bool unixOdbc = true;
    // dlopen stands left of && so that the second library is loaded even when the first fails.
    for (const char *library : {"libodbcinst.so.2", "libodbc.so.2"})
        unixOdbc = dlopen(library, RTLD_NOW | RTLD_NODELETE) && unixOdbc;
    QFile drivers(QStringLiteral("/etc/odbcinst.ini"));
    if (drivers.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QRegularExpression line(QStringLiteral("^\\s*(Driver|Setup)\\s*=\\s*(\\S+)\\s*$"));
        for (const QByteArray &text : drivers.readAll().split('\n')) {
            const auto match = line.match(QString::fromLocal8Bit(text));
            // A driver that fails to load does not change the result.
            if (match.hasMatch())
                dlopen(QFile::encodeName(match.captured(2)).constData(), RTLD_NOW | RTLD_NODELETE);
        }
    }
    return unixOdbc;
}
