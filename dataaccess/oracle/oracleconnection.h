#pragma once

#include "dataaccess/clientconnection.h"

#include <memory>

namespace Oci {
class LogonHandles;
}

// A logged-on connection of the Oracle kind: OCI, bound at run time.
class OracleConnection : public ClientConnection
{
public:
    explicit OracleConnection(std::shared_ptr<Oci::LogonHandles> handles);

    VersionInfo version() override;
    std::unique_ptr<ClientCursor> openCursor(const QByteArray &sql) override;
    void execute(const QByteArray &sql) override;

private:
    std::shared_ptr<Oci::LogonHandles> m_logon;
};
