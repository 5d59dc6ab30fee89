#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL server of one test's own (tests/support/pgserver.sh), on a port that was free
// when it started, with the role "tarnix" and the password given. Stopping it disturbs no
// other test.
class PrivateServer
{
public:
    explicit PrivateServer(const QString &password) : m_password(password) { }
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool start();
    bool halt() { return run({QStringLiteral("halt"), state()}); }
    bool resume() { return run({QStringLiteral("resume"), state()}); }

    int port() const { return m_port; }
    // The keys of a data source on the server.
    QByteArray dataSource() const;

private:
    QString state() const { return m_dir.filePath(QStringLiteral("pg.state")); }
    bool run(const QStringList &args) const;

    QString m_password;
    QTemporaryDir m_dir;
    int m_port = 0;
};
