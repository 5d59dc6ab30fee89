#pragma once

#include "dataaccess/rowblock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// What each server kind's client library provides to the connection and query components.
// Every failure is thrown as Exception carrying the driver's or server's message texts.

struct ColumnInfo
{
    enum Kind { Text, Integer, Decimal, Real, Date, Time, Timestamp, Boolean, Binary, Other };

    QByteArray name;
    Kind kind = Text;
};

struct VersionInfo
{
    QString text;       // the server's version text as the log shows it
    quint32 server = 0; // major in the high 16 bits, minor in the low 16 bits
    quint32 client = 0;
};

// An open result set, read forward only.
class ClientCursor
{
public:
    virtual ~ClientCursor() = default;

    virtual QList<ColumnInfo> columns() const = 0;
    // Appends up to maxRows complete rows to block (which has columns().size() columns),
    // fewer once the block is full (RowBlock::isFull); returns false once the result set is
    // exhausted.
    virtual bool fetch(RowBlock &block, int maxRows) = 0;
};

// A logged-on connection.
class ClientConnection
{
public:
    virtual ~ClientConnection() = default;

    virtual VersionInfo version() = 0;
    // Runs a statement that yields a result set. One that yields none is refused with
    // "Error creating cursor handle", before it runs where the client library can tell.
    virtual std::unique_ptr<ClientCursor> openCursor(const QByteArray &sql) = 0;
    // Runs a statement, consuming and discarding any rows it yields.
    virtual void execute(const QByteArray &sql) = 0;
};

// Logon for each server kind. The password is used for the logon call only.
// A client library that cannot be loaded gives "Error loading library '%s'".
std::unique_ptr<ClientConnection> connectOdbc(const QByteArray &dataSource, const QByteArray &user,
                                              const QByteArray &password);
// target: "server" or "server:database"
std::unique_ptr<ClientConnection> connectSqlServer(const QByteArray &target, const QByteArray &user,
                                                   const QByteArray &password);
// target: the net service name
std::unique_ptr<ClientConnection> connectOracle(const QByteArray &target, const QByteArray &user,
                                                const QByteArray &password);
