#pragma once

#include <QFile>
#include <QRegularExpression>

#include <dlfcn.h>

// Keeps unixODBC and the installed drivers mapped after the program releases them: their
// caches, still held when a library is unloaded, would read as leaks under LeakSanitizer.
inline void KeepOdbcMapped()
{
    QByteArrayList libraries{"libodbcinst.so.2", "libodbc.so.2"};
    QFile drivers(QStringLiteral("/etc/odbcinst.ini"));
    if (drivers.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QRegularExpression line(QStringLiteral("^\\s*(Driver|Setup)\\s*=\\s*(\\S+)\\s*$"));
        for (const QByteArray &text : drivers.readAll().split('\n')) {
            const auto match = line.match(QString::fromLocal8Bit(text));
            if (match.hasMatch())
                libraries << QFile::encodeName(match.captured(2));
        }
    }
    for (const QByteArray &library : libraries)
        dlopen(library.constData(), RTLD_NOW | RTLD_NODELETE);
}
