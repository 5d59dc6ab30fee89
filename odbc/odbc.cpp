/*
 * Resolves the routines of the ODBC installer and driver manager by name at run time, and shows a
 * handle's diagnostic records as warnings. Loading walks one table of slots once per library, and
 * each slot takes the address found under its own name; callers then use the slot like the routine
 * itself. Freeing empties a library's slots before releasing it. The slots and the two module
 * handles are global and unlocked, so loading and freeing must not overlap with calls through a
 * slot on another thread.
 */
#include "odbc/odbc.h"

#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/module.h"

#include <QString>

namespace OdbcBinding {

namespace {

constexpr SQLRETURN failedCall = SQL_ERROR;
constexpr BOOL failedInstallerCall = 0; // FALSE
constexpr Library inst = Library::Installer;
constexpr Library dm = Library::DriverManager;

} // namespace

// The :: inside decltype names the global routine and takes only its signature, so these
// definitions neither call nor link to it. The string is what loadAndBind looks up, so it must
// match the exported name exactly.
Entry<decltype(::SQLCreateDataSource)> SQLCreateDataSource("SQLCreateDataSource", inst,
                                                           failedInstallerCall);
Entry<decltype(::SQLManageDataSources)> SQLManageDataSources("SQLManageDataSources", inst,
                                                             failedInstallerCall);
Entry<decltype(::SQLConfigDataSource)> SQLConfigDataSource("SQLConfigDataSource", inst,
                                                           failedInstallerCall);
Entry<decltype(::SQLAllocHandle)> SQLAllocHandle("SQLAllocHandle", dm, failedCall);
Entry<decltype(::SQLSetEnvAttr)> SQLSetEnvAttr("SQLSetEnvAttr", dm, failedCall);
Entry<decltype(::SQLFreeHandle)> SQLFreeHandle("SQLFreeHandle", dm, failedCall);
Entry<decltype(::SQLDriverConnect)> SQLDriverConnect("SQLDriverConnect", dm, failedCall);
Entry<decltype(::SQLDataSources)> SQLDataSources("SQLDataSources", dm, failedCall);
Entry<decltype(::SQLGetDiagRec)> SQLGetDiagRec("SQLGetDiagRec", dm, failedCall);
Entry<decltype(::SQLTables)> SQLTables("SQLTables", dm, failedCall);
Entry<decltype(::SQLForeignKeys)> SQLForeignKeys("SQLForeignKeys", dm, failedCall);
Entry<decltype(::SQLColumns)> SQLColumns("SQLColumns", dm, failedCall);
Entry<decltype(::SQLPrimaryKeys)> SQLPrimaryKeys("SQLPrimaryKeys", dm, failedCall);
Entry<decltype(::SQLConnect)> SQLConnect("SQLConnect", dm, failedCall);
Entry<decltype(::SQLDisconnect)> SQLDisconnect("SQLDisconnect", dm, failedCall);
Entry<decltype(::SQLNumResultCols)> SQLNumResultCols("SQLNumResultCols", dm, failedCall);
Entry<decltype(::SQLRowCount)> SQLRowCount("SQLRowCount", dm, failedCall);
Entry<decltype(::SQLFetch)> SQLFetch("SQLFetch", dm, failedCall);
Entry<decltype(::SQLGetData)> SQLGetData("SQLGetData", dm, failedCall);
Entry<decltype(::SQLPrepare)> SQLPrepare("SQLPrepare", dm, failedCall);
Entry<decltype(::SQLExecute)> SQLExecute("SQLExecute", dm, failedCall);
Entry<decltype(::SQLExecDirect)> SQLExecDirect("SQLExecDirect", dm, failedCall);
Entry<decltype(::SQLBindCol)> SQLBindCol("SQLBindCol", dm, failedCall);
Entry<decltype(::SQLGetFunctions)> SQLGetFunctions("SQLGetFunctions", dm, failedCall);
Entry<decltype(::SQLStatistics)> SQLStatistics("SQLStatistics", dm, failedCall);
Entry<decltype(::SQLDescribeCol)> SQLDescribeCol("SQLDescribeCol", dm, failedCall);

const std::array<EntryPoint *, bindingCount> &bindingTable()
{
    // Too many entries fail to compile, but too few leave null pointers at the end, which the
    // loops below would dereference. A new slot therefore needs its entry here and a higher
    // bindingCount together.
    static const std::array<EntryPoint *, bindingCount> table = {
        &SQLCreateDataSource, &SQLManageDataSources, &SQLConfigDataSource,
        &SQLAllocHandle,      &SQLSetEnvAttr,        &SQLFreeHandle,
        &SQLDriverConnect,    &SQLDataSources,       &SQLGetDiagRec,
        &SQLTables,           &SQLForeignKeys,       &SQLColumns,
        &SQLPrimaryKeys,      &SQLConnect,           &SQLDisconnect,
        &SQLNumResultCols,    &SQLRowCount,          &SQLFetch,
        &SQLGetData,          &SQLPrepare,           &SQLExecute,
        &SQLExecDirect,       &SQLBindCol,           &SQLGetFunctions,
        &SQLStatistics,       &SQLDescribeCol,
    };
    return table;
}

} // namespace OdbcBinding

namespace {

Module::Handle hOdbcCp = nullptr;
Module::Handle hOdbc = nullptr;

// Loads one library and binds its slots in table order; a name it lacks stays absent.
Module::Handle loadAndBind(const char *fileName, OdbcBinding::Library library)
{
    // A library that does not load costs one warning and leaves its slots as they were. The caller
    // stores the null handle and carries on with the other library.
    Module::Handle module = Module::load(fileName);
    if (!module) {
        Dialogs::warning(QStringLiteral("Nenactena ") + QString::fromLocal8Bit(fileName));
        return module;
    }
    for (OdbcBinding::EntryPoint *slot : OdbcBinding::bindingTable()) {
        if (slot->library() != library)
            continue;
        if (void *address = Module::symbol(module, slot->name()))
            slot->bind(address);
    }
    return module;
}

// Puts the library's slots back to absent, so that a late call returns the slot's failure value
// instead of jumping to an address that is no longer mapped.
void unbind(OdbcBinding::Library library)
{
    for (OdbcBinding::EntryPoint *slot : OdbcBinding::bindingTable()) {
        if (slot->library() == library)
            slot->bind(nullptr);
    }
}

} // namespace

// Pair each call with FreeOdbcLibraries: a second load in between would overwrite both handles,
// and the first references could no longer be released.
void LoadOdbcLibraries()
{
    hOdbcCp = loadAndBind(Libraries::odbcInstaller, OdbcBinding::Library::Installer);
    hOdbc = loadAndBind(Libraries::odbcDriverManager, OdbcBinding::Library::DriverManager);
}

void FreeOdbcLibraries()
{
    // Same order as loading. A slot never points into a released library.
    unbind(OdbcBinding::Library::Installer);
    Module::release(hOdbcCp);
    hOdbcCp = nullptr;
    unbind(OdbcBinding::Library::DriverManager);
    Module::release(hOdbc);
    hOdbc = nullptr;
}

// Reads the records from number 1 upwards until the driver manager reports no more. Call it
// straight after the failed call, because the next ODBC call on the same handle discards its
// records. With the driver manager absent, the slot's SQL_ERROR ends the loop before anything is
// shown.
void ShowOdbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLCHAR sqlState[6] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR message[1001] = {};
    SQLSMALLINT textLength = 0;
    SQLSMALLINT record = 1;
    auto next = [&] {
        // The size of 1000 includes the terminator, so at most 999 characters arrive. A longer
        // message comes back cut with SQL_SUCCESS_WITH_INFO, which the loop accepts and shows.
        return OdbcBinding::SQLGetDiagRec(handleType, handle, record, sqlState, &nativeError,
                                          message, 1000, &textLength);
    };
    for (SQLRETURN rc = next(); rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; rc = next()) {
        message[1000] = 0;
        Dialogs::warning(QString::fromLocal8Bit(reinterpret_cast<const char *>(message)));
        ++record;
    }
}
