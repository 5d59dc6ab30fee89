#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

// A loopback port that answers the first connection like a server far enough to read the
// client's login record (protocol 7), then hangs up. Shows what the driver sent as the login.
class TdsListener
{
public:
    struct Login
    {
        QString user, password, server, database;
        bool received = false;
    };

    // answer false: only listens, so that a connection attempt stays pending for untouched().
    explicit TdsListener(bool answer = true);
    ~TdsListener();

    quint16 port() const { return m_port; }
    // Waits for the connection to end; then holds what arrived.
    const Login &login();
    // True when no client has tried to connect (does not wait); only without answering.
    bool untouched() const;

private:
    void serve();

    int m_socket = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    Login m_login;
};

// A loopback port on which nothing listens (it was free a moment ago).
quint16 closedPort();
