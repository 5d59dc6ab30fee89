/*
 * Manages one ODBC environment: activating allocates the handle, sets its version and fills the
 * two parallel lists of data sources, and deactivating frees it. Open, Close and the public setter
 * all go through SetActive, whose flag tells the destructor whether a handle is left to free. The
 * version is read only on activation, so a change made while active waits for the next one.
 */
#include "odbc/odbc_comp.h"

#include "odbc/odbc.h"
#include "platform/libraries.h"

#include <QWidget>

#include <cstring>

TOdbcEnv::TOdbcEnv(QObject *owner) : QObject(owner) { }

TOdbcEnv::~TOdbcEnv()
{
    if (FActive)
        FreeEnv();
}

void TOdbcEnv::Open()
{
    SetActive(true);
}

void TOdbcEnv::Close()
{
    SetActive(false);
}

void TOdbcEnv::ManageDataSources(QWidget *parent)
{
#ifdef _WIN32
    OdbcBinding::SQLManageDataSources(parent ? reinterpret_cast<HWND>(parent->winId()) : nullptr);
#else
    // unixODBC hands the dialog to the UI plugin named here, with our widget as its parent.
    ODBCINSTWND window;
    // Zeroing comes first because strncpy adds no terminator when the name fills the space; the
    // last byte of szUI then stays zero.
    std::memset(&window, 0, sizeof window);
    std::strncpy(window.szUI, Libraries::odbcAdminPlugin, sizeof window.szUI - 1);
    window.hWnd = parent;
    OdbcBinding::SQLManageDataSources(reinterpret_cast<HWND>(&window));
#endif
    if (!FActive && FHandle != SQL_NULL_HENV) {
        // The handle was freed and names no environment any more: nothing to read with it.
        FDataSources.clear();
        FDescriptions.clear();
        return;
    }
    ReadDataSources();
}

void TOdbcEnv::SetActive(bool value)
{
    // Without this check a second Close would free the same handle twice, and a second Open would
    // lose the first handle.
    if (value == FActive)
        return;
    if (value) {
        AllocEnv();
        // The version must come before the listing, since the driver manager refuses to list data
        // sources on an environment without one.
        SetOdbcVersion();
        ReadDataSources();
    } else {
        FreeEnv();
    }
    FActive = value;
}

void TOdbcEnv::AllocEnv()
{
    SQLHANDLE output = SQL_NULL_HANDLE;
    OdbcBinding::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &output);
    FHandle = static_cast<SQLHENV>(output);
}

void TOdbcEnv::SetOdbcVersion()
{
    const SQLULEN version = FVerze == OdbcVer3 ? SQL_OV_ODBC3 : SQL_OV_ODBC2;
    // The number itself travels in the pointer argument; it is not the address of a variable.
    const SQLRETURN rc = OdbcBinding::SQLSetEnvAttr(FHandle, SQL_ATTR_ODBC_VERSION,
                                                    reinterpret_cast<SQLPOINTER>(version), 0);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        ShowOdbcDiagnostics(SQL_HANDLE_ENV, FHandle);
}

void TOdbcEnv::ReadDataSources()
{
    FDataSources.clear();
    FDescriptions.clear();
    // Length 500 of 1001 bytes: a text arrives with at most 499 characters, and a cut one is
    // taken as cut.
    SQLCHAR name[1001] = {};
    SQLCHAR description[1001] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        const SQLRETURN rc = OdbcBinding::SQLDataSources(FHandle, direction, name, 500, &nameLength,
                                                         description, 500, &descriptionLength);
        // SQL_NO_DATA ends the list normally; an error ends it too, and the entries read so far
        // stay.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        name[1000] = description[1000] = 0;
        FDataSources.append(QByteArray(reinterpret_cast<const char *>(name)));
        FDescriptions.append(QByteArray(reinterpret_cast<const char *>(description)));
        direction = SQL_FETCH_NEXT;
    }
}

void TOdbcEnv::FreeEnv()
{
    OdbcBinding::SQLFreeHandle(SQL_HANDLE_ENV, FHandle);
}
