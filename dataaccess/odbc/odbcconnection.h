#pragma once

#include "dataaccess/clientconnection.h"
#include "dataaccess/odbc/odbcapi.h"

// A connection made through the layer's ODBC binding: kind ODBC logs on with SQLConnect; other
// kinds that reach their server through an ODBC driver open the handle with a connection string
// and hand it over, and may replace version() with their server's own version line.
class OdbcConnection : public ClientConnection
{
public:
    // Takes over a connected handle: disconnects and frees it when destroyed.
    explicit OdbcConnection(SQLHDBC connection);
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection &) = delete;
    OdbcConnection &operator=(const OdbcConnection &) = delete;

    // SQLConnect to a configured data source; nothing given becomes part of a connection string.
    static std::unique_ptr<OdbcConnection> connectDataSource(const QByteArray &dataSource,
                                                             const QByteArray &user,
                                                             const QByteArray &password);
    // SQLDriverConnect without a prompt; the caller wipes the string afterwards when it holds a
    // password. Returns the connected handle.
    static SQLHDBC driverConnect(const QByteArray &connectionString);

    SQLHDBC handle() const { return m_connection; }
    // A text item of SQLGetInfo; empty when the driver does not give it.
    QByteArray info(SQLUSMALLINT item) const;

    // "%s Release %d.%d" from SQL_DBMS_NAME and SQL_DBMS_VER, the client number from
    // SQL_DRIVER_VER. Never throws: what the driver does not give stays empty or 0.
    VersionInfo version() override;
    std::unique_ptr<ClientCursor> openCursor(const QByteArray &sql) override;
    void execute(const QByteArray &sql) override;

protected:
    // On (the default): openCursor prepares and describes the statement, and refuses one
    // without result columns before executing it. Off: it executes first and refuses afterwards.
    void setDescribeBeforeExecute(bool on) { m_describeFirst = on; }

private:
    // Refuses, before it runs, a statement that the driver cannot carry.
    void checkStatement(const QByteArray &sql) const;

    SQLHDBC m_connection = SQL_NULL_HDBC;
    SQLUINTEGER m_getDataExtensions = 0;
    bool m_describeFirst = true;
    bool m_postgres = false;
};
