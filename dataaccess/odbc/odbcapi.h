#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

// The data-access layer's own binding of the ODBC driver manager, loaded at run time when the
// first connection needs it, and its one ODBC 3 environment. Only types and constants come from
// the ODBC headers; nothing links against the driver manager.
namespace OdbcClient {

#define TARNIX_ODBC_ENTRY_POINTS(X)                                                                \
    X(SQLAllocHandle)                                                                              \
    X(SQLFreeHandle)                                                                               \
    X(SQLSetEnvAttr)                                                                               \
    X(SQLSetConnectAttr)                                                                           \
    X(SQLConnect)                                                                                  \
    X(SQLDriverConnect)                                                                            \
    X(SQLDisconnect)                                                                               \
    X(SQLGetInfo)                                                                                  \
    X(SQLGetDiagRec)                                                                               \
    X(SQLExecDirect)                                                                               \
    X(SQLPrepare)                                                                                  \
    X(SQLExecute)                                                                                  \
    X(SQLNumResultCols)                                                                            \
    X(SQLDescribeCol)                                                                              \
    X(SQLBindCol)                                                                                  \
    X(SQLSetStmtAttr)                                                                              \
    X(SQLFetch)                                                                                    \
    X(SQLGetData)                                                                                  \
    X(SQLSetPos)                                                                                   \
    X(SQLMoreResults)                                                                              \
    X(SQLFreeStmt)

struct Api
{
#define TARNIX_ODBC_POINTER(name) decltype(&::name) name = nullptr;
    TARNIX_ODBC_ENTRY_POINTS(TARNIX_ODBC_POINTER)
#undef TARNIX_ODBC_POINTER
};

// The bound entry points; throws "Error loading library '%s'" when the driver manager cannot be
// loaded or lacks one of them. Loaded once, kept for the life of the process.
const Api &api();

// The layer's environment handle (ODBC 3 behaviour), allocated on first use.
SQLHENV environment();

inline bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The message of every diagnostic record of the handle, one per line, as the driver returns them
// (less a line break that ends one).
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Throws the handle's diagnostics unless rc counts as success. `function` names the call in the
// message when the driver left no record.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char *function);

// A statement handle freed with its owner.
class Statement
{
public:
    explicit Statement(SQLHDBC connection);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_handle; }
    void check(SQLRETURN rc, const char *function) const
    {
        OdbcClient::check(rc, SQL_HANDLE_STMT, m_handle, function);
    }

private:
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

} // namespace OdbcClient
