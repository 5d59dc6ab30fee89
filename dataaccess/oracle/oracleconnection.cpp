/*
 * Carries the generic connection interface over to the Oracle client. connectOracle() logs on and
 * gives the connection the shared handles; openCursor() and execute() each prepare a statement on
 * them and ask for its type first, since queries and other statements are executed differently.
 */
#include "dataaccess/oracle/oracleconnection.h"

#include "dataaccess/oracle/ocilogonhandles.h"
#include "dataaccess/oracle/oraclecursor.h"
#include "platform/exception.h"

using namespace Oci;

OracleConnection::OracleConnection(std::shared_ptr<LogonHandles> handles)
    : m_logon(std::move(handles))
{ }

VersionInfo OracleConnection::version()
{
    const Api &api = m_logon->api();
    OraText buffer[1024] = {};
    m_logon->check(api.ServerVersion(m_logon->context(), m_logon->error(), buffer,
                                     sizeof buffer - 1, ub1(HTYPE_SVCCTX)));
    VersionInfo info;
    const QByteArray report(reinterpret_cast<const char *>(buffer));
    info.text = QString::fromUtf8(report.split('\n').first()).trimmed();

    ub4 release = 0;
    OraText banner[1024] = {};
    m_logon->check(api.ServerRelease(m_logon->context(), m_logon->error(), banner,
                                     sizeof banner - 1, ub1(HTYPE_SVCCTX), &release));
    // The top byte holds the major number and the next four bits the minor one: 0x0B200400 gives
    // 11 and 2, packed as 0x000B0002.
    info.server = (((release >> 24) & 0xFF) << 16) | ((release >> 20) & 0x0F);

    sword major = 0, minor = 0, update = 0, patch = 0, portUpdate = 0;
    api.ClientVersion(&major, &minor, &update, &patch, &portUpdate);
    info.client = (quint32(major & 0xFFFF) << 16) | quint32(minor & 0xFFFF);
    return info;
}

std::unique_ptr<ClientCursor> OracleConnection::openCursor(const QByteArray &sql)
{
    auto stmt = std::make_unique<Statement>(m_logon, sql);
    // Refused before it is executed, so a statement that changes data has no effect here.
    if (stmt->type() != STMT_SELECT)
        throw Exception(QStringLiteral("Error creating cursor handle"));
    stmt->execute(0, DEFAULT);
    return std::make_unique<OracleCursor>(std::move(stmt));
}

void OracleConnection::execute(const QByteArray &sql)
{
    auto stmt = std::make_unique<Statement>(m_logon, sql);
    if (stmt->type() != STMT_SELECT) {
        // Like an ODBC connection in its default mode, each statement commits on success.
        stmt->execute(1, COMMIT_ON_SUCCESS);
        return;
    }
    // A query is read to its end and its rows are dropped. Each round gets a fresh block, because
    // a full one would stop fetch() from reading on.
    stmt->execute(0, DEFAULT);
    OracleCursor cursor(std::move(stmt));
    RowBlock scratch(int(cursor.columns().size()));
    while (cursor.fetch(scratch, OracleCursor::maxArrayRows))
        scratch = RowBlock(int(cursor.columns().size()));
}

std::unique_ptr<ClientConnection> connectOracle(const QByteArray &target, const QByteArray &user,
                                                const QByteArray &password)
{
    // If the logon throws, this pointer is the only owner and its destructor clears up.
    auto handles = std::make_shared<LogonHandles>(Oci::api());
    handles->logon(target, user, password);
    return std::make_unique<OracleConnection>(std::move(handles));
}
