// Placeholder until the MS SQL kind lands.
#include "clientconnection.h"
#include "exception.h"

std::unique_ptr<ClientConnection> connectSqlServer(const QByteArray &, const QByteArray &,
                                                   const QByteArray &)
{
    throw Exception(QStringLiteral("Error loading library 'libtdsodbc.so'"));
}
