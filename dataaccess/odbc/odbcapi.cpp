/*
 * Binds the ODBC driver manager at run time and turns failed calls into exceptions. The function
 * table and the environment are each built on first use and then shared. check lets a good return
 * code pass and otherwise collects the handle's diagnostic records, so it must run before another
 * call on that handle replaces them.
 */
#include "dataaccess/odbc/odbcapi.h"

#include "platform/exception.h"
#include "platform/libraries.h"
#include "platform/module.h"

namespace OdbcClient {

namespace {

Api loadApi()
{
    Module::Handle module = Module::load(Libraries::odbcDriverManager);
    Api a;
    bool complete = module != nullptr;
// The call to resolve stands before complete, so each entry point is tried even after one has
// failed, and a single failure keeps complete false.
#define TARNIX_ODBC_BIND(name) complete = Module::resolve(module, a.name, #name) && complete;
    TARNIX_ODBC_ENTRY_POINTS(TARNIX_ODBC_BIND)
#undef TARNIX_ODBC_BIND
    if (!complete) {
        Module::release(module);
        throw Exception(QStringLiteral("Error loading library '%1'")
                            .arg(QString::fromLatin1(Libraries::odbcDriverManager)));
    }
    return a;
}

struct Environment
{
    SQLHENV handle = SQL_NULL_HENV;

    Environment()
    {
        // Calling api() here completes its static before this one, so it outlives the environment,
        // whose destructor uses it again.
        const Api &a = api();
        check(a.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle), SQL_HANDLE_ENV, handle,
              "SQLAllocHandle");
        const SQLRETURN rc = a.SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION,
                                             reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!succeeded(rc)) {
            // The records go with the handle, so they are read before it is freed. It is freed by
            // hand because a constructor that throws gets no destructor call.
            const QString message = diagnostics(SQL_HANDLE_ENV, handle);
            a.SQLFreeHandle(SQL_HANDLE_ENV, handle);
            throw Exception(message.isEmpty() ? QStringLiteral("SQLSetEnvAttr failed") : message);
        }
    }
    ~Environment() { api().SQLFreeHandle(SQL_HANDLE_ENV, handle); }
};

} // namespace

const Api &api()
{
    // A failed load throws out of the initialiser, so the next call tries again.
    static const Api bound = loadApi();
    return bound;
}

SQLHENV environment()
{
    static const Environment env;
    return env.handle;
}

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    const Api &a = api();
    QStringList lines;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Room for the longest text at once: psqlodbc reports a cut message as whole and hands
        // the rest on as a record of its own.
        QByteArray text(32767, '\0');
        SQLRETURN rc = a.SQLGetDiagRec(handleType, handle, record, state, &native,
                                       reinterpret_cast<SQLCHAR *>(text.data()),
                                       SQLSMALLINT(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= text.size()) {
            text.resize(length + 1);
            rc = a.SQLGetDiagRec(handleType, handle, record, state, &native,
                                 reinterpret_cast<SQLCHAR *>(text.data()), SQLSMALLINT(text.size()),
                                 &length);
        }
        if (!succeeded(rc))
            break;
        // Takes the shorter of the reported length and the text up to the first zero byte: a
        // length of 10 with a zero at 7 keeps 7 bytes.
        text.truncate(qMin<qsizetype>(length, qstrnlen(text.constData(), text.size())));
        // Some drivers end a message with a line break of their own; the lines are ours to join.
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        lines << QString::fromLocal8Bit(text);
    }
    return lines.join(QLatin1Char('\n'));
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char *function)
{
    if (succeeded(rc))
        return;
    // A null handle has no records to read, so the message names the function instead.
    const QString message = handle ? diagnostics(handleType, handle) : QString();
    throw Exception(message.isEmpty() ? QStringLiteral("%1 failed").arg(QLatin1String(function))
                                      : message);
}

Statement::Statement(SQLHDBC connection)
{
    // A failed allocation leaves its records on the connection, the parent handle, not on the
    // statement.
    OdbcClient::check(api().SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle), SQL_HANDLE_DBC,
                      connection, "SQLAllocHandle");
}

Statement::~Statement()
{
    if (m_handle)
        api().SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
}

} // namespace OdbcClient
