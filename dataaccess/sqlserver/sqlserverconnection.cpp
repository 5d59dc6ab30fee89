#include "dataaccess/sqlserver/sqlserverconnection.h"

#include "dataaccess/sqlserver/sqlserverlogin.h"
#include "platform/exception.h"
#include "platform/libraries.h"
#include "platform/text.h"

namespace {

// The driver manager's report of a driver library it could not load, unixODBC's
// "[Driver Manager]Can't open lib 'NAME' : file not found". Gives the file to name in the
// loading message, or an empty text for any other failure.
QString missingDriverFile(const QString &message)
{
    static const QString marker = QStringLiteral("[Driver Manager]Can't open lib '");
    const qsizetype at = message.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const QString named = message.mid(start, message.indexOf(QLatin1Char('\''), start) - start);
    // A driver that is not registered at all is tried under its bare name.
    if (named.isEmpty() || named == QLatin1String(sqlServerDriverName))
        return QString::fromLatin1(Libraries::sqlServerDriver);
    return named;
}

// The first cell of a result, read to its end so that the connection is free afterwards.
QByteArray firstCell(ClientCursor &cursor)
{
    QByteArray first;
    bool found = false;
    for (bool more = true; more;) {
        RowBlock block(int(cursor.columns().size()));
        more = cursor.fetch(block, 16);
        if (!found && block.rows() > 0 && block.columns() > 0) {
            first = block.cell(0, 0).toByteArray();
            found = true;
        }
    }
    return first;
}

} // namespace

SqlServerConnection::SqlServerConnection(SQLHDBC connection) : OdbcConnection(connection)
{
    // Run first, then look for result columns: the text reaches the server as one batch,
    // exactly as typed, and is not prepared apart.
    setDescribeBeforeExecute(false);
}

VersionInfo SqlServerConnection::version()
{
    VersionInfo info = OdbcConnection::version();
    auto cursor = openCursor("SELECT @@VERSION");
    const QByteArray report = firstCell(*cursor);
    info.text = QString::fromLocal8Bit(report.split('\n').first()).trimmed();
    return info;
}

std::unique_ptr<ClientConnection> connectSqlServer(const QByteArray &target, const QByteArray &user,
                                                   const QByteArray &password)
{
    const Text::Secret connectionString(sqlServerConnectionString(target, user, password));
    SQLHDBC handle = SQL_NULL_HDBC;
    try {
        handle = OdbcConnection::driverConnect(connectionString.bytes);
    } catch (const Exception &e) {
        const QString file = missingDriverFile(e.message());
        if (!file.isEmpty())
            throw Exception(QStringLiteral("Error loading library '%1'").arg(file));
        throw;
    }
    return std::make_unique<SqlServerConnection>(handle);
}
