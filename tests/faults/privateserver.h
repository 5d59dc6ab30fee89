/*
 * Runs an outside shell script once per action, handing it a verb, the path of a state file and,
 * to start, a port. start() comes first: it picks the port that port() and dataSource() give out,
 * which is 0 until then. The later verbs pass the same state file, and the destructor ends with
 * "stop".
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A PostgreSQL server of one test's own (tests/support/pgserver.sh), on a port that was free
// when it started, with the role "tarnix" and the password given. Stopping it disturbs no
// other test.
class PrivateServer
{
public:
    explicit PrivateServer(const QString &password) : m_password(password) { }
    ~PrivateServer()
    {
        // Port 0 means start() never ran or got no port; a start that failed in the script still
        // leads to "stop". m_dir goes only after this body, so its folder still exists here.
        if (m_port)
            run({QStringLiteral("stop"), state()});
    }
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool start()
    {
        m_port = freePort();
        return m_port && run({QStringLiteral("start"), state(), QString::number(m_port)});
    }
    bool halt() { return run({QStringLiteral("halt"), state()}); }
    bool resume() { return run({QStringLiteral("resume"), state()}); }

    int port() const { return m_port; }
    // The keys of a data source on the server.
    QByteArray dataSource() const
    {
        return "Driver = PostgreSQL ANSI\nServername = 127.0.0.1\nPort = "
            + QByteArray::number(m_port) + "\nDatabase = tarnix\n";
    }

private:
    QString state() const { return m_dir.filePath(QStringLiteral("pg.state")); }
    bool run(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNIX_PG_USER"), QStringLiteral("tarnix"));
        env.insert(QStringLiteral("TARNIX_PG_PASSWORD"), m_password);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(TARNIX_PGSERVER), args);
        // False if the script cannot be started, runs past 120000 ms (two minutes), crashes or
        // exits with a code other than 0.
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit
            && p.exitCode() == 0;
    }
    static int freePort()
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        int port = 0;
        // sin_port is still 0, so the system picks a free port and getsockname reads it back. A
        // failure leaves 0, which makes start() return false.
        if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && getsockname(s, reinterpret_cast<sockaddr *>(&a), &length) == 0)
            port = ntohs(a.sin_port);
        close(s);
        return port;
    }

    QString m_password;
    QTemporaryDir m_dir;
    int m_port = 0;
};
