/*
 * Opens and closes one Oracle session and runs statements inside it. logon() builds the
 * environment and error handle, then the server, context and session handles, attaches, sets the
 * credentials and begins the session, noting in m_attached and m_begun how far it came. The
 * destructor undoes just that much. Each Statement shares ownership of the logon, and failed calls
 * become exceptions carrying the client's own messages.
 */
#include "dataaccess/oracle/ocilogonhandles.h"

#include "platform/exception.h"

#include <QStringList>

namespace Oci {

QString errorText(const Api &api, void *handle, ub4 type, sword rc)
{
    // An invalid handle has no records to ask for. A null handle skips the loop below and ends in
    // the fallback text.
    if (rc == INVALID_HANDLE)
        return QStringLiteral("Invalid Oracle client handle");
    QStringList lines;
    // A bound on the records read, in case a client keeps answering.
    for (ub4 record = 1; handle && record <= 64; ++record) {
        // The client is told one byte less than the buffer holds, so the zeroed last byte always
        // ends the text.
        OraText buffer[3072] = {};
        sb4 code = 0;
        if (api.ErrorGet(handle, record, nullptr, &code, buffer, sizeof buffer - 1, type)
            != SUCCESS)
            break;
        QString line = QString::fromUtf8(reinterpret_cast<const char *>(buffer));
        // Client messages end in a line break, which would leave blank lines once they are joined.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return QStringLiteral("Oracle client call failed with code %1").arg(rc);
    return lines.join(QLatin1Char('\n'));
}

LogonHandles::~LogonHandles()
{
    // Failures on the way out cannot be reported anywhere; the handles go in any case.
    if (m_begun)
        m_api.SessionEnd(m_context, m_error, m_logon, DEFAULT);
    // The session ends while the server is still attached, and both calls need the error handle,
    // so freeing starts only afterwards. The environment goes last because the other handles were
    // allocated from it. This also runs after a logon() that threw halfway, hence a test before
    // each step.
    if (m_attached)
        m_api.ServerDetach(m_server, m_error, DEFAULT);
    if (m_logon)
        m_api.HandleFree(m_logon, HTYPE_SESSION);
    if (m_context)
        m_api.HandleFree(m_context, HTYPE_SVCCTX);
    if (m_server)
        m_api.HandleFree(m_server, HTYPE_SERVER);
    if (m_error)
        m_api.HandleFree(m_error, HTYPE_ERROR);
    if (m_env)
        m_api.HandleFree(m_env, HTYPE_ENV);
}

// The records come from m_error, so a call checked here must have been given that handle, and no
// other call may use it in between.
void LogonHandles::check(sword rc) const
{
    if (rc != SUCCESS && rc != SUCCESS_WITH_INFO)
        throw Exception(errorText(m_api, m_error, HTYPE_ERROR, rc));
}

void LogonHandles::createEnvironment()
{
    // Text goes to and from the server as UTF-8, the program's own encoding.
    const sword rc = m_api.EnvNlsCreate(&m_env, DEFAULT, nullptr, nullptr, nullptr, nullptr, 0,
                                        nullptr, CHARSET_AL32UTF8, CHARSET_AL32UTF8);
    // No error handle exists yet, so the records are read from the environment handle, here and
    // for the allocation below.
    if (rc != SUCCESS && rc != SUCCESS_WITH_INFO)
        throw Exception(errorText(m_api, m_env, HTYPE_ENV, rc));
    void *handle = nullptr;
    const sword errorRc = m_api.HandleAlloc(m_env, &handle, HTYPE_ERROR, 0, nullptr);
    if (errorRc != SUCCESS)
        throw Exception(errorText(m_api, m_env, HTYPE_ENV, errorRc));
    m_error = static_cast<OCIError *>(handle);
}

// HandleAlloc takes no error handle, so its failures are read from the environment. The caller
// stores the result in a member at once, which is what gets it freed.
void *LogonHandles::allocate(ub4 type)
{
    void *handle = nullptr;
    const sword rc = m_api.HandleAlloc(m_env, &handle, type, 0, nullptr);
    if (rc != SUCCESS)
        throw Exception(errorText(m_api, m_env, HTYPE_ENV, rc));
    return handle;
}

void LogonHandles::setText(void *handle, ub4 type, const QByteArray &value, ub4 attribute)
{
    // The client copies the value; nothing of ours keeps it.
    check(m_api.AttrSet(handle, type, const_cast<char *>(value.constData()), ub4(value.size()),
                        attribute, m_error));
}

// To be called once per object: a second call would overwrite the handles without freeing them.
void LogonHandles::logon(const QByteArray &target, const QByteArray &user,
                         const QByteArray &password)
{
    createEnvironment();
    m_server = static_cast<OCIServer *>(allocate(HTYPE_SERVER));
    m_context = static_cast<OCISvcCtx *>(allocate(HTYPE_SVCCTX));
    m_logon = static_cast<OCISession *>(allocate(HTYPE_SESSION));

    check(m_api.ServerAttach(m_server, m_error,
                             reinterpret_cast<const OraText *>(target.constData()),
                             sb4(target.size()), DEFAULT));
    m_attached = true;
    // The context has to know its server before SessionBegin can log on through it.
    check(m_api.AttrSet(m_context, HTYPE_SVCCTX, m_server, 0, ATTR_SERVER, m_error));
    setText(m_logon, HTYPE_SESSION, user, ATTR_USERNAME);
    setText(m_logon, HTYPE_SESSION, password, ATTR_PASSWORD);
    check(m_api.SessionBegin(m_context, m_error, m_logon, CRED_RDBMS, DEFAULT));
    m_begun = true;
    // Statements run through the context, so it needs the begun session as well.
    check(m_api.AttrSet(m_context, HTYPE_SVCCTX, m_logon, 0, ATTR_SESSION, m_error));
}

Statement::Statement(std::shared_ptr<const LogonHandles> handles, const QByteArray &sql)
    : m_logon(std::move(handles))
{
    const Api &api = m_logon->api();
    const sword rc = api.StmtPrepare2(m_logon->context(), &m_stmt, m_logon->error(),
                                      reinterpret_cast<const OraText *>(sql.constData()),
                                      ub4(sql.size()), nullptr, 0, NTV_SYNTAX, DEFAULT);
    // A constructor that throws gets no destructor call, so the statement is released here. The
    // message is built first because the release uses the same error handle.
    if (rc != SUCCESS && rc != SUCCESS_WITH_INFO) {
        const QString message = errorText(api, m_logon->error(), HTYPE_ERROR, rc);
        if (m_stmt)
            api.StmtRelease(m_stmt, m_logon->error(), nullptr, 0, DEFAULT);
        throw Exception(message);
    }
}

Statement::~Statement()
{
    // This runs before the m_logon member lets go of its share, so the session is still open even
    // if this statement was its last holder.
    if (m_stmt)
        m_logon->api().StmtRelease(m_stmt, m_logon->error(), nullptr, 0, DEFAULT);
}

// The client writes a ub2 for this attribute, which is why it does not go through attribute().
ub2 Statement::type() const
{
    ub2 type = 0;
    m_logon->check(m_logon->api().AttrGet(m_stmt, HTYPE_STMT, &type, nullptr, ATTR_STMT_TYPE,
                                          m_logon->error()));
    return type;
}

// With 0 iterations a query is executed without fetching a row; other statements need 1 to run
// once.
void Statement::execute(ub4 iterations, ub4 mode)
{
    const sword rc = m_logon->api().StmtExecute(m_logon->context(), m_stmt, m_logon->error(),
                                                iterations, 0, nullptr, nullptr, mode);
    // No rows to process is no failure of the statement.
    if (rc != NO_DATA)
        m_logon->check(rc);
}

ub4 Statement::attribute(ub4 attribute) const
{
    ub4 value = 0;
    m_logon->check(
        m_logon->api().AttrGet(m_stmt, HTYPE_STMT, &value, nullptr, attribute, m_logon->error()));
    return value;
}

} // namespace Oci
