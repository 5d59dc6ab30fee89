/*
 * Logs on through ODBC and runs statements on the resulting connection. A handle is allocated and
 * passed to a logon call; refuse frees it on failure, while an OdbcConnection built on it
 * disconnects and frees it at the end. The constructor asks the driver once for its SQLGetData
 * abilities and whether it is PostgreSQL; openCursor passes the first on to the cursor, and
 * checkStatement uses the second to refuse a text before openCursor or execute sends it.
 */
#include "dataaccess/odbc/odbcconnection.h"

#include "dataaccess/copyscan.h"
#include "dataaccess/odbc/odbccursor.h"
#include "dataaccess/versionnumber.h"
#include "platform/exception.h"

#include <limits>

namespace {

// ODBC declares its input strings non-const, hence the cast. The pointer holds only while bytes
// lives unchanged.
SQLCHAR *text(const QByteArray &bytes)
{
    return reinterpret_cast<SQLCHAR *>(const_cast<char *>(bytes.constData()));
}

// Clamps to 32767, since a plain cast of a larger size could turn negative, and ODBC gives
// negative lengths meanings of their own.
SQLSMALLINT shortLength(const QByteArray &bytes)
{
    return SQLSMALLINT(qMin<qsizetype>(bytes.size(), std::numeric_limits<SQLSMALLINT>::max()));
}

SQLINTEGER length(const QByteArray &bytes)
{
    return SQLINTEGER(qMin<qsizetype>(bytes.size(), std::numeric_limits<SQLINTEGER>::max()));
}

Exception noResultSet()
{
    return Exception(QStringLiteral("Error creating cursor handle"));
}

SQLHDBC allocateConnection()
{
    SQLHENV env = OdbcClient::environment();
    SQLHDBC connection = SQL_NULL_HDBC;
    // No connection handle exists yet if this fails, so the records are read from the environment.
    OdbcClient::check(OdbcClient::api().SQLAllocHandle(SQL_HANDLE_DBC, env, &connection),
                      SQL_HANDLE_ENV, env, "SQLAllocHandle");
    return connection;
}

// Frees a handle whose logon failed and throws the driver's account of it.
[[noreturn]] void refuse(SQLHDBC connection, const char *function)
{
    const QString message = OdbcClient::diagnostics(SQL_HANDLE_DBC, connection);
    OdbcClient::api().SQLFreeHandle(SQL_HANDLE_DBC, connection);
    throw Exception(message.isEmpty() ? QStringLiteral("%1 failed").arg(QLatin1String(function))
                                      : message);
}

} // namespace

OdbcConnection::OdbcConnection(SQLHDBC connection) : m_connection(connection)
{
    SQLSMALLINT size = 0;
    if (!OdbcClient::succeeded(OdbcClient::api().SQLGetInfo(m_connection, SQL_GETDATA_EXTENSIONS,
                                                            &m_getDataExtensions,
                                                            sizeof m_getDataExtensions, &size)))
        m_getDataExtensions = 0;
    // Either name is enough: the DBMS name must match exactly, the driver name only by its start,
    // in any case.
    m_postgres = info(SQL_DBMS_NAME) == "PostgreSQL"
        || info(SQL_DRIVER_NAME).toLower().startsWith("psqlodbc");
}

OdbcConnection::~OdbcConnection()
{
    const OdbcClient::Api &a = OdbcClient::api();
    // ODBC refuses to free a connection handle that is still connected, so the disconnect comes
    // first.
    a.SQLDisconnect(m_connection);
    a.SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
}

std::unique_ptr<OdbcConnection> OdbcConnection::connectDataSource(const QByteArray &dataSource,
                                                                  const QByteArray &user,
                                                                  const QByteArray &password)
{
    SQLHDBC connection = allocateConnection();
    const SQLRETURN rc = OdbcClient::api().SQLConnect(
        connection, text(dataSource), shortLength(dataSource), text(user), shortLength(user),
        text(password), shortLength(password));
    if (!OdbcClient::succeeded(rc))
        refuse(connection, "SQLConnect");
    return std::make_unique<OdbcConnection>(connection);
}

// The caller owns the returned handle and must disconnect and free it.
SQLHDBC OdbcConnection::driverConnect(const QByteArray &connectionString)
{
    SQLHDBC connection = allocateConnection();
    // No output string: it would repeat the password.
    const SQLRETURN rc = OdbcClient::api().SQLDriverConnect(
        connection, nullptr, text(connectionString), shortLength(connectionString), nullptr, 0,
        nullptr, SQL_DRIVER_NOPROMPT);
    if (!OdbcClient::succeeded(rc))
        refuse(connection, "SQLDriverConnect");
    return connection;
}

QByteArray OdbcConnection::info(SQLUSMALLINT item) const
{
    QByteArray value(256, '\0');
    SQLSMALLINT size = 0;
    SQLRETURN rc = OdbcClient::api().SQLGetInfo(m_connection, item, value.data(),
                                                SQLSMALLINT(value.size()), &size);
    // size leaves out the terminator, so 256 or more means the value was cut: 300 bytes reported
    // leads to a second call with room for 301.
    if (rc == SQL_SUCCESS_WITH_INFO && size >= value.size()) {
        value.resize(size + 1);
        rc = OdbcClient::api().SQLGetInfo(m_connection, item, value.data(),
                                          SQLSMALLINT(value.size()), &size);
    }
    if (!OdbcClient::succeeded(rc) || size < 0)
        return {};
    value.truncate(qMin<qsizetype>(size, qstrnlen(value.constData(), value.size())));
    return value;
}

VersionInfo OdbcConnection::version()
{
    VersionInfo v;
    v.server = versionNumber(info(SQL_DBMS_VER));
    v.client = versionNumber(info(SQL_DRIVER_VER));
    // The major number sits in the high half: 0x000C0003 prints as 12.3.
    v.text = QStringLiteral("%1 Release %2.%3")
                 .arg(QString::fromLocal8Bit(info(SQL_DBMS_NAME)))
                 .arg(v.server >> 16)
                 .arg(v.server & 0xffff);
    return v;
}

// The whole text is refused if one of its statements is such a COPY; for other databases the scan
// is skipped.
void OdbcConnection::checkStatement(const QByteArray &sql) const
{
    // psqlodbc has no way to carry COPY's data stream: it loops for ever, growing without
    // bound, whatever the server does, and takes the whole program with it.
    if (m_postgres && needsClientDataStream(sql))
        throw Exception(QStringLiteral(
            "COPY FROM STDIN and COPY TO STDOUT need a data stream to or from the client, which "
            "the PostgreSQL driver cannot carry; nothing was run"));
}

std::unique_ptr<ClientCursor> OdbcConnection::openCursor(const QByteArray &sql)
{
    checkStatement(sql);
    const OdbcClient::Api &a = OdbcClient::api();
    auto statement = std::make_unique<OdbcClient::Statement>(m_connection);
    const SQLHSTMT h = statement->handle();
    SQLSMALLINT columns = 0;
    SQLRETURN rc;
    // Preparing first gives the column count before the execute call, so an UPDATE is refused
    // without taking effect. The direct path learns the count only when the statement has already
    // run.
    if (m_describeFirst) {
        statement->check(a.SQLPrepare(h, text(sql), length(sql)), "SQLPrepare");
        statement->check(a.SQLNumResultCols(h, &columns), "SQLNumResultCols");
        if (columns <= 0)
            throw noResultSet();
        rc = a.SQLExecute(h);
    } else {
        rc = a.SQLExecDirect(h, text(sql), length(sql));
    }
    // SQL_NO_DATA is what ODBC 3 returns for an UPDATE or DELETE that touched no rows; it is no
    // error here, and the column count below then decides.
    if (rc != SQL_NO_DATA)
        statement->check(rc, m_describeFirst ? "SQLExecute" : "SQLExecDirect");
    statement->check(a.SQLNumResultCols(h, &columns), "SQLNumResultCols");
    if (columns <= 0)
        throw noResultSet();
    // The cursor takes over the statement; on each throw above, the unique_ptr frees it.
    return std::make_unique<OdbcCursor>(std::move(statement), m_getDataExtensions);
}

void OdbcConnection::execute(const QByteArray &sql)
{
    checkStatement(sql);
    const OdbcClient::Api &a = OdbcClient::api();
    OdbcClient::Statement statement(m_connection);
    SQLRETURN rc = a.SQLExecDirect(statement.handle(), text(sql), length(sql));
    // An UPDATE that matches no row counts as success.
    if (rc != SQL_NO_DATA)
        statement.check(rc, "SQLExecDirect");
    // Every result is consumed, so that the connection is free for the next statement.
    while ((rc = a.SQLMoreResults(statement.handle())) != SQL_NO_DATA)
        statement.check(rc, "SQLMoreResults");
}

std::unique_ptr<ClientConnection> connectOdbc(const QByteArray &dataSource, const QByteArray &user,
                                              const QByteArray &password)
{
    return OdbcConnection::connectDataSource(dataSource, user, password);
}
