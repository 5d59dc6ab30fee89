/*
 * Runs a test's own PostgreSQL server through an external script. start picks a port, and run
 * passes each command with the state file's path and sets the role and password in the
 * environment.
 */
#include "tests/support/privateserver.h"

#include <QProcess>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is closed so that the server can bind it; 0 means failure.
int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

} // namespace

PrivateServer::~PrivateServer()
{
    // start sets m_port before running the script, so a start that failed halfway is stopped too.
    if (m_port)
        run({QStringLiteral("stop"), state()});
}

bool PrivateServer::start()
{
    m_port = freePort();
    return m_port && run({QStringLiteral("start"), state(), QString::number(m_port)});
}

QByteArray PrivateServer::dataSource() const
{
    return "Driver = PostgreSQL ANSI\nServername = 127.0.0.1\nPort = " + QByteArray::number(m_port)
        + "\nDatabase = tarnix\n";
}

bool PrivateServer::run(const QStringList &args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNIX_PG_USER"), QStringLiteral("tarnix"));
    env.insert(QStringLiteral("TARNIX_PG_PASSWORD"), m_password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(TARNIX_PGSERVER), args);
    // A script still running after two minutes counts as failed.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
