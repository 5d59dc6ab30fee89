#include "odbc.h"

// Placeholder until the binding lands.
void LoadOdbcLibraries() { }
void FreeOdbcLibraries() { }
void ShowOdbcDiagnostics(SQLSMALLINT, SQLHANDLE) { }
