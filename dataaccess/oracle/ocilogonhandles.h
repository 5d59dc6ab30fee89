#pragma once

#include "dataaccess/oracle/ociapi.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Oci {

// The handles of one logon. The connection and each of its cursors hold it shared, so a
// statement never outlives the session it runs in.
class LogonHandles
{
public:
    explicit LogonHandles(const Api &api) : m_api(api) { }
    ~LogonHandles(); // ends the session, detaches from the server and frees every handle
    LogonHandles(const LogonHandles &) = delete;
    LogonHandles &operator=(const LogonHandles &) = delete;

    // Throws with the client's message texts; the destructor cleans up what was set up.
    void logon(const QByteArray &target, const QByteArray &user, const QByteArray &password);

    const Api &api() const { return m_api; }
    OCIError *error() const { return m_error; }
    OCISvcCtx *context() const { return m_context; }

    // Throws the error records of the error handle unless rc is a success.
    void check(sword rc) const;

private:
    void createEnvironment();
    void *allocate(ub4 type);
    void setText(void *handle, ub4 type, const QByteArray &value, ub4 attribute);

    const Api &m_api;
    OCIEnv *m_env = nullptr;
    OCIError *m_error = nullptr;
    OCIServer *m_server = nullptr;
    OCISvcCtx *m_context = nullptr;
    OCISession *m_logon = nullptr;
    bool m_attached = false;
    bool m_begun = false;
};

// A prepared statement of a logon, released with this object.
class Statement
{
public:
    Statement(std::shared_ptr<const LogonHandles> handles, const QByteArray &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const LogonHandles &logon() const { return *m_logon; }
    OCIStmt *handle() const { return m_stmt; }

    ub2 type() const; // STMT_SELECT for a query
    void execute(ub4 iterations, ub4 mode);
    ub4 attribute(ub4 attribute) const; // a ub4 attribute of the statement

private:
    std::shared_ptr<const LogonHandles> m_logon;
    OCIStmt *m_stmt = nullptr;
};

// The error records of a handle, one per line; a fallback text when there are none.
QString errorText(const Api &api, void *handle, ub4 type, sword rc);

} // namespace Oci
