#pragma once

#include "dataaccess/clientconnection.h"

#include <memory>

namespace Oci {
class Session;
}

// A logged-on connection of the Oracle kind: OCI, bound at run time.
class OracleConnection : public ClientConnection
{
public:
    explicit OracleConnection(std::shared_ptr<Oci::Session> session);

    VersionInfo version() override;
    std::unique_ptr<ClientCursor> openCursor(const QByteArray &sql) override;
    void execute(const QByteArray &sql) override;

private:
    std::shared_ptr<Oci::Session> m_session;
};
