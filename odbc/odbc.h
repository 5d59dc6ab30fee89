#pragma once

#include <sql.h>
#include <sqlext.h>

// Binds the ODBC installer and driver manager at run time and reports ODBC diagnostics.
// Each entry point of the binding table is either bound or absent; calling an absent one
// acts as a failed call and shows nothing.

void LoadOdbcLibraries();
void FreeOdbcLibraries();
void ShowOdbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
