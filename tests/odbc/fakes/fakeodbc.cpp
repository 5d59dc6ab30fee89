// A stand-in for the driver manager (FAKE_DRIVER_MANAGER) or the installer (FAKE_INSTALLER),
// with the results a test asks for. FAKE_LACKING leaves some entry points out.
#include "tests/odbc/fakes/fakeodbc.h"

#include <sqlext.h>

#include <odbcinst.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// One state for each loaded copy of the library. Tests reach it through fakeState() to set results
// and read the log, and a library that was really unloaded starts anew when loaded again.
FakeOdbcState state;
// The addresses of these elements serve as the handles given out. A nonzero element marks a slot
// that has been used, even after its handle was freed.
int (&environments)[16] = state.environments;
// True from allocation until SQLFreeHandle(); calls on a handle that is not live get
// SQL_INVALID_HANDLE.
bool (&live)[16] = state.live;
// The fetch counters are used by SQLDataSources() alone, which some builds leave out, hence the
// attribute.
[[maybe_unused]] int &fetchIndex = state.fetchIndex;
[[maybe_unused]] int &fetchCalls = state.fetchCalls;

// The attribute lets the compiler check the arguments against the format.
void logLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char *format, ...)
{
    // The end is looked up on every call, so a test empties the log by setting its first byte to
    // zero.
    const size_t used = std::strlen(state.log);
    va_list args;
    va_start(args, format);
    // Text that exceeds the remaining room is cut. With a full log the room is 1 byte, which takes
    // just the terminator.
    std::vsnprintf(state.log + used, sizeof state.log - used, format, args);
    va_end(args);
    const size_t now = std::strlen(state.log);
    // The newline needs room for itself and a new terminator; without that the last line stays
    // unfinished.
    if (now + 1 < sizeof state.log) {
        state.log[now] = '\n';
        state.log[now + 1] = 0;
    }
}

// Environments are named env1, env2, ... in allocation order; anything else is "null" or "bad".
int envNumber(SQLHANDLE h)
{
    for (int i = 0; i < 16; ++i) {
        if (h == &environments[i])
            return i + 1;
    }
    // Numbers start at 1, so 0 is free to mean null or a foreign pointer: &environments[2] gives
    // 3.
    return 0;
}

[[maybe_unused]] bool isLive(SQLHANDLE h)
{
    const int n = envNumber(h);
    // Tests n first, because an unknown handle would otherwise index live[-1].
    return n && live[n - 1];
}

[[maybe_unused]] const char *envName(SQLHANDLE h)
{
    // Shared by all calls, so a result holds until the next one and a log line can name just one
    // handle. Freed handles keep their name, which lets the log show late use.
    static char text[16];
    if (!h)
        return "null";
    const int n = envNumber(h);
    if (!n)
        return "bad";
    std::snprintf(text, sizeof text, "env%d", n);
    return text;
}

// Copies like the standard says: cut to fit, zero-terminated, SQL_SUCCESS_WITH_INFO when cut.
[[maybe_unused]] SQLRETURN copyOut(const char *text, SQLCHAR *buffer, SQLSMALLINT length,
                                   SQLSMALLINT *used)
{
    const size_t size = std::strlen(text);
    // Reports the full length even when the text is cut, so a caller can tell how much room it
    // needs.
    if (used)
        *used = SQLSMALLINT(size);
    if (!buffer || length <= 0)
        return SQL_SUCCESS_WITH_INFO;
    // One byte is kept for the terminator. "Payroll" has 7 characters: a length of 8 takes it
    // whole, while a length of 5 gives n = 4, "Payr" and SQL_SUCCESS_WITH_INFO, with 7 in used.
    const size_t n = size < size_t(length) ? size : size_t(length) - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return n < size ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

} // namespace

extern "C" {

// C linkage keeps the name plain, so that dlsym() finds it as "fakeState".
FakeOdbcState *fakeState()
{
    return &state;
}

#ifdef FAKE_DRIVER_MANAGER

__attribute__((destructor)) static void unloaded()
{
    // Written when the library is unloaded or the process ends. write() goes straight to standard
    // output without stdio buffers, and the -1 leaves out the terminator.
    static const char text[] = "unloaded libodbc\n";
    (void)!write(1, text, sizeof text - 1);
}

SQLRETURN SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output)
{
    // Logged before any check, here and in the other entry points, so refused calls appear as
    // well.
    logLine("SQLAllocHandle %d %s", type, envName(input));
    for (int i = 0; !state.allocFails && i < 16; ++i) {
        // A freed slot is not handed out again, as its environments element stays 1. A stale env1
        // therefore cannot turn into a new live handle, and after 16 allocations the next one
        // fails unless a test resets the state.
        if (!live[i] && !environments[i]) {
            live[i] = true;
            environments[i] = 1;
            *output = &environments[i];
            return SQL_SUCCESS;
        }
    }
    *output = SQL_NULL_HANDLE;
    return SQL_ERROR;
}

SQLRETURN SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    // The attribute's value is an integer carried in the pointer argument, so it is logged as a
    // number and not followed.
    logLine("SQLSetEnvAttr %s %d %ld %d", envName(env), int(attribute), long(SQLLEN(value)),
            int(length));
    if (!isLive(env))
        return SQL_INVALID_HANDLE;
    return state.setEnvAttrResult;
}

SQLRETURN SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    logLine("SQLFreeHandle %d %s", type, envName(handle));
    if (!isLive(handle))
        return SQL_INVALID_HANDLE;
    // The check above guarantees a number of at least 1. A second free of the same handle finds it
    // no longer live and gets SQL_INVALID_HANDLE.
    live[envNumber(handle) - 1] = false;
    return SQL_SUCCESS;
}

#ifndef FAKE_LACKING
SQLRETURN SQLDataSources(SQLHENV env, SQLUSMALLINT direction, SQLCHAR *name, SQLSMALLINT nameLength,
                         SQLSMALLINT *nameUsed, SQLCHAR *description, SQLSMALLINT descriptionLength,
                         SQLSMALLINT *descriptionUsed)
{
    logLine("SQLDataSources %s %d %d %d", envName(env), direction, nameLength, descriptionLength);
    if (!isLive(env))
        return SQL_INVALID_HANDLE;
    // Counts from 0 over all calls with a live handle, across enumerations: failAtFetch = 2 fails
    // the third call. A failing call leaves fetchIndex where it was.
    if (fetchCalls++ == state.failAtFetch)
        return SQL_ERROR;
    // SQL_FETCH_FIRST restarts the list; every other direction moves on by one.
    fetchIndex = direction == SQL_FETCH_FIRST ? 0 : fetchIndex + 1;
    if (fetchIndex >= state.sourceCount)
        return SQL_NO_DATA;
    const SQLRETURN a = copyOut(state.names[fetchIndex], name, nameLength, nameUsed);
    const SQLRETURN b
        = copyOut(state.descriptions[fetchIndex], description, descriptionLength, descriptionUsed);
    // Both texts are copied before the results are combined, so a cut name does not keep the
    // description from being filled in.
    return a == SQL_SUCCESS && b == SQL_SUCCESS ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR *state6,
                        SQLINTEGER *native, SQLCHAR *message, SQLSMALLINT length, SQLSMALLINT *used)
{
    logLine("SQLGetDiagRec %d %s %d %d", type, envName(handle), record, length);
    if (!isLive(handle))
        return SQL_INVALID_HANDLE;
    // Records count from 1: with diagCount = 2, records 1 and 2 are delivered and record 3 ends
    // the caller's loop with SQL_NO_DATA.
    if (record < 1 || record > state.diagCount)
        return SQL_NO_DATA;
    // Six bytes are the five characters of the SQLSTATE and the terminator, so the caller's buffer
    // must hold at least 6.
    std::memcpy(state6, "HY000", 6);
    *native = 1000 + record;
    return copyOut(state.diag[record - 1], message, length, used);
}
#endif

// Bound by the program and never called by it.
#define UNUSED_ENTRY(name, ...)                                                                    \
    SQLRETURN name(__VA_ARGS__)                                                                    \
    {                                                                                              \
        logLine(#name);                                                                            \
        return SQL_ERROR;                                                                          \
    }

// The parameters are types without names, so a call would be logged by function name alone and
// fail.
UNUSED_ENTRY(SQLDriverConnect, SQLHDBC, SQLHWND, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
             SQLSMALLINT *, SQLUSMALLINT)
UNUSED_ENTRY(SQLTables, SQLHSTMT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
             SQLSMALLINT, SQLCHAR *, SQLSMALLINT)
UNUSED_ENTRY(SQLForeignKeys, SQLHSTMT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
             SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT)
#ifndef FAKE_LACKING
UNUSED_ENTRY(SQLColumns, SQLHSTMT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
             SQLSMALLINT, SQLCHAR *, SQLSMALLINT)
#endif
UNUSED_ENTRY(SQLPrimaryKeys, SQLHSTMT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
             SQLSMALLINT)
UNUSED_ENTRY(SQLConnect, SQLHDBC, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
             SQLSMALLINT)
UNUSED_ENTRY(SQLDisconnect, SQLHDBC)
UNUSED_ENTRY(SQLNumResultCols, SQLHSTMT, SQLSMALLINT *)
UNUSED_ENTRY(SQLRowCount, SQLHSTMT, SQLLEN *)
UNUSED_ENTRY(SQLFetch, SQLHSTMT)
UNUSED_ENTRY(SQLGetData, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *)
UNUSED_ENTRY(SQLPrepare, SQLHSTMT, SQLCHAR *, SQLINTEGER)
UNUSED_ENTRY(SQLExecute, SQLHSTMT)
UNUSED_ENTRY(SQLExecDirect, SQLHSTMT, SQLCHAR *, SQLINTEGER)
UNUSED_ENTRY(SQLBindCol, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *)
UNUSED_ENTRY(SQLGetFunctions, SQLHDBC, SQLUSMALLINT, SQLUSMALLINT *)
UNUSED_ENTRY(SQLStatistics, SQLHSTMT, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
             SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT)
#ifndef FAKE_LACKING
UNUSED_ENTRY(SQLDescribeCol, SQLHSTMT, SQLUSMALLINT, SQLCHAR *, SQLSMALLINT, SQLSMALLINT *,
             SQLSMALLINT *, SQLULEN *, SQLSMALLINT *, SQLSMALLINT *)
#endif

#endif // FAKE_DRIVER_MANAGER

#ifdef FAKE_INSTALLER

__attribute__((destructor)) static void unloaded()
{
    // The text differs from the driver manager's, so the output tells which library was unloaded
    // and in what order.
    static const char text[] = "unloaded libodbcinst\n";
    (void)!write(1, text, sizeof text - 1);
}

#ifndef FAKE_LACKING
BOOL SQLManageDataSources(HWND window)
{
    const auto *w = static_cast<const ODBCINSTWND *>(window);
    // Kept so that a test can compare it with its own window handle; a null argument is accepted
    // and stored as null.
    state.lastWindow = w ? w->hWnd : nullptr;
    logLine("SQLManageDataSources %s", w ? w->szUI : "null");
    return 1;
}
#endif

BOOL SQLCreateDataSource(HWND, LPCSTR)
{
    // Logs the call and returns 0, which in the installer API means failure.
    logLine("SQLCreateDataSource");
    return 0;
}

BOOL SQLConfigDataSource(HWND, WORD, LPCSTR, LPCSTR)
{
    logLine("SQLConfigDataSource");
    return 0;
}

#endif // FAKE_INSTALLER

} // extern "C"
