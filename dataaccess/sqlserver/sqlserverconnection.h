#pragma once

#include "dataaccess/odbc/odbcconnection.h"

// A logged-on connection of the MS SQL kind: the FreeTDS ODBC driver, reached through the
// driver manager.
class SqlServerConnection : public OdbcConnection
{
public:
    explicit SqlServerConnection(SQLHDBC connection);

    // The numbers as for ODBC, the text from the server's own version report.
    VersionInfo version() override;
};
