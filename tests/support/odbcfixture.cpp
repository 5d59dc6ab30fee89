/*
 * Builds a throwaway ODBC configuration in a temporary folder and writes data sources into it. The
 * constructor saves two environment variables, copies the machine's driver list, creates both ini
 * files empty and then points the variables at the folder; the destructor puts the old values
 * back. The add functions compose a section that ends up in append, where the system flag picks
 * the file.
 */
#include "tests/support/odbcfixture.h"

#include <QFile>

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
QByteArray env(const char *name, const char *fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QByteArray(fallback) : v;
}

} // namespace

OdbcFixture::OdbcFixture()
{
    m_oldOdbcIni = qgetenv("ODBCINI");
    m_oldOdbcSysIni = qgetenv("ODBCSYSINI");

    QFile drivers(QStringLiteral("/etc/odbcinst.ini"));
    QByteArray installed;
    if (drivers.open(QIODevice::ReadOnly))
        installed = drivers.readAll();
    QFile out(m_dir.filePath(QStringLiteral("odbcinst.ini")));
    if (out.open(QIODevice::WriteOnly))
        out.write(installed);
    removeAll();

    qputenv("ODBCSYSINI", QFile::encodeName(m_dir.path()));
    qputenv("ODBCINI", QFile::encodeName(userIniPath()));
}

OdbcFixture::~OdbcFixture()
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing. Testing isNull keeps the two apart, so an unset variable does not come back as an
    // empty one.
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("ODBCINI", m_oldOdbcIni);
    restore("ODBCSYSINI", m_oldOdbcSysIni);
}

QString OdbcFixture::userIniPath() const
{
    return m_dir.filePath(QStringLiteral("user-odbc.ini"));
}

QString OdbcFixture::systemIniPath() const
{
    return m_dir.filePath(QStringLiteral("odbc.ini"));
}

void OdbcFixture::addSqlite(const QString &name, const QString &databaseFile, bool system)
{
    QFile db(databaseFile);
    // Only a missing file is created, so existing data stays; SQLite accepts a file of zero length
    // as an empty database.
    if (!db.exists() && db.open(QIODevice::WriteOnly))
        db.close();
    addRaw(name,
           "Description = SQLite test database\nDriver = SQLite3\nDatabase = "
               + QFile::encodeName(databaseFile) + "\n",
           system);
}

void OdbcFixture::addPostgres(const QString &name, const QByteArray &extraKeys, bool system)
{
    QByteArray body = "Description = PostgreSQL test database\nDriver = PostgreSQL ANSI\n"
                      "Servername = 127.0.0.1\nPort = "
        + env("TARNIX_PG_PORT", "55432") + "\nDatabase = " + env("TARNIX_PG_DATABASE", "tarnix")
        + "\n" + extraKeys;
    // extraKeys may lack a final line break; without it the blank line that addRaw adds would only
    // end the last key.
    if (!body.endsWith('\n'))
        body += '\n';
    addRaw(name, body, system);
}

void OdbcFixture::addRaw(const QString &name, const QByteArray &body, bool system)
{
    append(system, "[" + name.toUtf8() + "]\n" + body + "\n");
}

void OdbcFixture::removeAll()
{
    for (const QString &path : {userIniPath(), systemIniPath()}) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
    }
}

bool OdbcFixture::postgresAvailable()
{
    // Asks for the variable itself, not through env, whose fallback port would make a server seem
    // present.
    return !qgetenv("TARNIX_PG_PORT").isEmpty();
}

QByteArray OdbcFixture::postgresUser()
{
    return env("TARNIX_PG_USER", "tarnix");
}

QByteArray OdbcFixture::postgresPassword()
{
    return env("TARNIX_PG_PASSWORD", "tarnix-test-pw");
}

void OdbcFixture::append(bool system, const QByteArray &text)
{
    QFile f(system ? systemIniPath() : userIniPath());
    if (f.open(QIODevice::Append))
        f.write(text);
}

// With a count of 3 the SQLite form starts at 1 and adds 2 and 3, then stops as 3 < 3 fails. count
// should be at least 1: for 0 SQLite still returns the row 1, while generate_series returns none.
QByteArray OdbcFixture::numbersQuery(bool sqlite, qint64 count, const QByteArray &columns)
{
    const QByteArray n = QByteArray::number(count);
    if (sqlite)
        return "with recursive c(x) as (select 1 union all select x + 1 from c where x < " + n
            + ") select " + columns + " from c";
    return "select " + columns + " from generate_series(1, " + n + ") x";
}
