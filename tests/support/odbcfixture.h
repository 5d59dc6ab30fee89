#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private ODBC configuration for one test: ODBCSYSINI and ODBCINI point into a temporary
// folder, so the machine's and the user's own files are never read or changed. The drivers
// installed on the machine are registered there too. unixODBC reads ODBCSYSINI only once per
// process, so a test process that lists system data sources keeps one fixture throughout.
class OdbcFixture
{
public:
    OdbcFixture();
    ~OdbcFixture();

    QString dir() const { return m_dir.path(); }
    QString userIniPath() const;   // ODBCINI
    QString systemIniPath() const; // $ODBCSYSINI/odbc.ini

    // Adds a data source of the SQLite3 driver on the database file (made empty if missing).
    void addSqlite(const QString &name, const QString &databaseFile, bool system = false);
    // Adds a data source of "PostgreSQL ANSI" on the server that the tests start.
    void addPostgres(const QString &name, const QByteArray &extraKeys = {}, bool system = false);
    // Adds a section with the given key = value lines as they stand.
    void addRaw(const QString &name, const QByteArray &body, bool system = false);
    void removeAll();

    // A result of the whole numbers 1 to count in a column x, in SQLite's or PostgreSQL's SQL;
    // columns names what the query selects of them.
    static QByteArray numbersQuery(bool sqlite, qint64 count, const QByteArray &columns = "x");

    static bool postgresAvailable();
    static QByteArray postgresUser();
    static QByteArray postgresPassword();

private:
    void append(bool system, const QByteArray &text);

    QTemporaryDir m_dir;
    QByteArray m_oldOdbcIni;
    QByteArray m_oldOdbcSysIni;
};
