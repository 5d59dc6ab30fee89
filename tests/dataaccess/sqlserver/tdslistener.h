#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

// A loopback port that speaks enough of the server side of protocol 7 for the FreeTDS driver:
// it reads the client's login record and, when asked to, accepts the login and answers
// statement batches from a fixed script (see tdslistener.cpp). One connection only.
class TdsListener
{
public:
    enum Mode {
        HangUp,    // hangs up on every client at once, so that a logon fails without waiting
        ReadLogin, // hangs up once the login record has arrived
        Serve      // accepts the login and answers batches until the client leaves
    };
    struct Login
    {
        QString user, password, server, database;
        bool received = false;
    };

    explicit TdsListener(Mode mode = ReadLogin);
    ~TdsListener();

    quint16 port() const { return m_port; }
    // Waits for the connection to end; then holds what arrived.
    const Login &login();
    QStringList batches() const; // the statement texts received so far
    // True when no client has connected so far (does not wait); HangUp only.
    bool untouched() const { return !m_touched; }

private:
    void serve(bool answer);
    void hangUp();
    bool answerBatch(int client, const QByteArray &payload);

    int m_socket = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_touched = false;
    Login m_login;
    mutable std::mutex m_mutex;
    QStringList m_batches;
};

// A loopback port on which nothing listens (it was free a moment ago).
quint16 closedPort();
