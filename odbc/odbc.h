#pragma once

#include <sql.h>
#include <sqlext.h>

#include <odbcinst.h>

#include <array>

// Binds the ODBC installer and driver manager at run time and reports ODBC diagnostics.
// Each entry point of the binding table is either bound or absent; calling an absent one
// acts as a failed call and shows nothing.

void LoadOdbcLibraries();
void FreeOdbcLibraries();
void ShowOdbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

namespace OdbcBinding {

enum class Library { Installer, DriverManager };

// One slot of the binding table: the library's routine of that name, or nothing.
class EntryPoint
{
public:
    constexpr EntryPoint(const char *name, Library library) : m_name(name), m_library(library) { }
    EntryPoint(const EntryPoint &) = delete;
    EntryPoint &operator=(const EntryPoint &) = delete;

    const char *name() const { return m_name; }
    Library library() const { return m_library; }
    bool bound() const { return m_address != nullptr; }

    // Only the loading writes the slots.
    void bind(void *address) { m_address = address; }

protected:
    void *m_address = nullptr;

private:
    const char *m_name;
    Library m_library;
};

template <typename Signature> class Entry;

// A slot called like the routine it stands for; absent, it returns the failure value of its
// kind (SQL_ERROR for the driver manager, FALSE for the installer).
template <typename R, typename... Args> class Entry<R(Args...)> : public EntryPoint
{
public:
    constexpr Entry(const char *name, Library library, R failed)
        : EntryPoint(name, library), m_failed(failed)
    { }

    R operator()(Args... args) const
    {
        if (!m_address)
            return m_failed;
        return reinterpret_cast<R (*)(Args...)>(m_address)(args...);
    }

private:
    R m_failed;
};

// The binding table, in binding order: the installer's three, then the driver manager's 23.
extern Entry<decltype(::SQLCreateDataSource)> SQLCreateDataSource;
extern Entry<decltype(::SQLManageDataSources)> SQLManageDataSources;
extern Entry<decltype(::SQLConfigDataSource)> SQLConfigDataSource;
extern Entry<decltype(::SQLAllocHandle)> SQLAllocHandle;
extern Entry<decltype(::SQLSetEnvAttr)> SQLSetEnvAttr;
extern Entry<decltype(::SQLFreeHandle)> SQLFreeHandle;
extern Entry<decltype(::SQLDriverConnect)> SQLDriverConnect;
extern Entry<decltype(::SQLDataSources)> SQLDataSources;
extern Entry<decltype(::SQLGetDiagRec)> SQLGetDiagRec;
extern Entry<decltype(::SQLTables)> SQLTables;
extern Entry<decltype(::SQLForeignKeys)> SQLForeignKeys;
extern Entry<decltype(::SQLColumns)> SQLColumns;
extern Entry<decltype(::SQLPrimaryKeys)> SQLPrimaryKeys;
extern Entry<decltype(::SQLConnect)> SQLConnect;
extern Entry<decltype(::SQLDisconnect)> SQLDisconnect;
extern Entry<decltype(::SQLNumResultCols)> SQLNumResultCols;
extern Entry<decltype(::SQLRowCount)> SQLRowCount;
extern Entry<decltype(::SQLFetch)> SQLFetch;
extern Entry<decltype(::SQLGetData)> SQLGetData;
extern Entry<decltype(::SQLPrepare)> SQLPrepare;
extern Entry<decltype(::SQLExecute)> SQLExecute;
extern Entry<decltype(::SQLExecDirect)> SQLExecDirect;
extern Entry<decltype(::SQLBindCol)> SQLBindCol;
extern Entry<decltype(::SQLGetFunctions)> SQLGetFunctions;
extern Entry<decltype(::SQLStatistics)> SQLStatistics;
extern Entry<decltype(::SQLDescribeCol)> SQLDescribeCol;

inline constexpr int bindingCount = 26;
const std::array<EntryPoint *, bindingCount> &bindingTable();

} // namespace OdbcBinding
