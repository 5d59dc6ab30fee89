// Placeholder until the Oracle kind lands.
#include "clientconnection.h"
#include "exception.h"

std::unique_ptr<ClientConnection> connectOracle(const QByteArray &, const QByteArray &,
                                                const QByteArray &)
{
    throw Exception(QStringLiteral("Error loading library 'libclntsh.so'"));
}
