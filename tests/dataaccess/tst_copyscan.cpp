/*
 * Tests the search for COPY statements that stream through the client, first on plain text and
 * then against real databases. The scan rows call needsClientDataStream alone and need no
 * connection. The other tests open a data source registered in initTestCase, send the text with
 * run(), which returns the error message or a null string, and compare that message. Rows for
 * PostgreSQL are skipped when no server is available.
 */
#include "dataaccess/copyscan.h"
#include "dataaccess/resultmodel.h"
#include "dataaccess/sdquery.h"
#include "platform/exception.h"
#include "tests/dataaccess/logins.h"
#include "tests/dataaccess/statements.h"
#include "tests/support/odbcfixture.h"

#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <unistd.h>

// COPY that streams its data through the client: found in a text, and refused on PostgreSQL
// before anything of the text runs. psqlodbc waits for ever on such a statement, growing by
// hundreds of megabytes a second: a guard ends the test when that happens, and CMakeLists.txt
// gives it a short time limit.
namespace {

// Takes the second figure of /proc/self/statm, the resident pages, times the page size: 25600
// pages of 4096 bytes give 104857600. If the file cannot be opened or parsed, the result is 0 and
// no error is reported.
qint64 residentBytes()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// Aborts the process once it has grown by more than the given bytes while the guard lives.
class GrowthGuard
{
public:
    explicit GrowthGuard(qint64 limit) : m_start(residentBytes()), m_limit(limit)
    {
        // Started in the body, when the mutex, the condition variable and the flag that watch()
        // uses have all been constructed.
        m_thread = std::thread([this] { watch(); });
    }
    // Sets the flag under the mutex, so that watch() cannot miss it between testing it and going
    // to sleep. The lock is released before the join, because watch() has to take the mutex again
    // to leave its wait. Destroying a thread that was not joined would terminate the program.
    ~GrowthGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    // Measures about every 50 ms: wait_for returns false when the time runs out with m_done still
    // unset, and true once it is set, which ends the loop at once. The mutex is free during the
    // wait.
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            // The thread that runs the test is stuck inside the driver by then and cannot report a
            // failure, so the whole process is ended from here. The difference is signed: memory
            // given back makes it negative and does not trip the limit.
            if (residentBytes() - m_start > m_limit)
                qFatal("the driver went on reading a COPY stream");
        }
    }

    // Resident bytes when the guard was made; growth is counted from here, so the size of the test
    // program itself plays no part.
    const qint64 m_start;
    const qint64 m_limit;
    // Guards m_done, which both threads use.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// The head of a plain-format dump, as pg_dump writes it.
const QByteArray dumpHead = "--\n"
                            "-- PostgreSQL database dump\n"
                            "--\n"
                            "\n"
                            "SET statement_timeout = 0;\n"
                            "SET client_encoding = 'UTF8';\n"
                            "SET standard_conforming_strings = on;\n"
                            "SELECT pg_catalog.set_config('search_path', '', false);\n"
                            "\n"
                            "CREATE FUNCTION public.touch() RETURNS trigger\n"
                            "    LANGUAGE plpgsql\n"
                            "    AS $$BEGIN NEW.seen := now(); RETURN NEW; END;$$;\n"
                            "\n"
                            "CREATE TABLE public.dumped (\n"
                            "    id integer NOT NULL,\n"
                            "    name text\n"
                            ");\n"
                            "\n"
                            "--\n"
                            "-- Data for Name: dumped; Type: TABLE DATA; Schema: public\n"
                            "--\n"
                            "\n";

} // namespace

class TestCopyScan : public QObject
{
    Q_OBJECT

    OdbcFixture m_odbc;

private slots:
    // Runs once before the other slots and registers the names "Pg" and "Lite", by which the tests
    // below open their databases.
    void initTestCase()
    {
        m_odbc.addPostgres(QStringLiteral("Pg"));
        m_odbc.addSqlite(QStringLiteral("Lite"), m_odbc.dir() + QStringLiteral("/copy.db"));
    }

    void scan_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("stream");
        QTest::newRow("from stdin") << QByteArray("COPY t FROM STDIN") << true;
        QTest::newRow("to stdout, lower case") << QByteArray("copy t to stdout;") << true;
        // The lines after the COPY are data, not SQL. The lone quote in 'two opens a string that
        // never ends, and this must not hide the COPY before it.
        QTest::newRow("dump with data")
            << dumpHead + "COPY public.dumped (id, name) FROM stdin;\n1\tone\n2\t'two\n\\.\n\n"
            << true;
        // The quoted parenthesis must not close the query, and the FROM inside it is not that of
        // the COPY. What decides is the TO after the real closing parenthesis.
        QTest::newRow("query to stdout")
            << QByteArray("COPY (SELECT a FROM t WHERE b = ')') To StdOut WITH CSV HEADER") << true;
        QTest::newRow("old form") << QByteArray("COPY BINARY t FROM STDIN") << true;
        // In an E string the backslash keeps the next quote inside, so the string ends after the s
        // and COPY starts a new statement.
        QTest::newRow("after a backslash escape")
            << QByteArray("SELECT E'it\\'s'; COPY t FROM stdin") << true;
        // Only the same tag closes a dollar quote, so the $$ in the body leaves $body$ open.
        QTest::newRow("after a tagged dollar quote")
            << QByteArray("DO $body$ BEGIN PERFORM '$$'; END $body$; COPY t TO stdout") << true;
        // A dollar sign within a name opens no quote. Taken as one, $b$ would swallow the rest of
        // the text and the COPY with it.
        QTest::newRow("after a dollar in a name")
            << QByteArray("SELECT a$b$ FROM t; COPY t FROM stdin") << true;
        // The semicolon ends the statement even with a parenthesis still open.
        QTest::newRow("after an unbalanced parenthesis")
            << QByteArray("SELECT (1;\nCOPY t FROM stdin") << true;

        // From here on no row needs a stream: the server handles files and programs itself, or the
        // words are not a COPY statement at all.
        QTest::newRow("from a file") << QByteArray("COPY t FROM '/tmp/t.csv'") << false;
        QTest::newRow("to a file") << QByteArray("COPY t TO '/tmp/t.csv' (FORMAT csv)") << false;
        QTest::newRow("from a program") << QByteArray("COPY t FROM PROGRAM 'cat t'") << false;
        // stdin counts only after the FROM of the COPY itself; here it is the name of the table.
        QTest::newRow("table named stdin") << QByteArray("COPY stdin FROM '/tmp/t'") << false;
        QTest::newRow("from inside the query")
            << QByteArray("COPY (SELECT * FROM stdin) TO '/tmp/t'") << false;
        QTest::newRow("in a string") << QByteArray("SELECT 'x; COPY t FROM stdin'") << false;
        // Both the doubled quote and the quote after the backslash stay inside, so the string runs
        // on to the last quote and covers the COPY.
        QTest::newRow("in an escape string")
            << QByteArray("SELECT E'x''\\'; COPY t FROM stdin'") << false;
        QTest::newRow("in a quoted name")
            << QByteArray("SELECT 1 AS \"; COPY t TO stdout\"") << false;
        QTest::newRow("in a dollar quote") << QByteArray("SELECT $$;COPY t FROM stdin$$") << false;
        QTest::newRow("in a line comment") << QByteArray("-- COPY t FROM stdin\nSELECT 1") << false;
        // PostgreSQL nests block comments: the first end mark closes only the inner one, and the
        // COPY is still commented out.
        QTest::newRow("in nested comments")
            << QByteArray("/* a /* b */ ; COPY t FROM stdin; */ SELECT 1") << false;
        // COPY has to be the first word of its statement, and copy_log is a different word.
        QTest::newRow("not first in the statement")
            << QByteArray("SELECT stdin FROM copy; CREATE TABLE copy_log (a int)") << false;
        QTest::newRow("dump without data") << dumpHead << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void scan()
    {
        QFETCH(QByteArray, sql);
        QFETCH(bool, stream);
        QCOMPARE(needsClientDataStream(sql), stream);
    }

    void refusedOnPostgresBeforeItRuns_data()
    {
        // The flag open picks the way the text is run: true goes through Open(), false through
        // execSql().
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("open");
        const QByteArray copyIn = "COPY public.dumped (id, name) FROM stdin;\n";
        QTest::newRow("dump, execute") << dumpHead + copyIn + "1\tone\n\\.\n" << false;
        QTest::newRow("dump, open cursor") << dumpHead + copyIn + "1\tone\n\\.\n" << true;
        QTest::newRow("copy in last, execute") << dumpHead + copyIn << false;
        QTest::newRow("copy out, execute") << QByteArray("COPY (SELECT 1) TO STDOUT") << false;
        QTest::newRow("copy out, open cursor") << QByteArray("copy (select 1) to stdout") << true;
    }
    void refusedOnPostgresBeforeItRuns()
    {
        QFETCH(QByteArray, sql);
        QFETCH(bool, open);
        if (!OdbcFixture::postgresAvailable())
            QSKIP("no PostgreSQL server (run through ctest)");
        auto db = openDatabase(QStringLiteral("1"), "Pg");
        TSDQuery q;
        q.setDatabaseName(db->DatabaseName());
        // Leftovers of an earlier run go first; otherwise the check at the end would find an old
        // table and blame the refused text.
        QCOMPARE(run(q, "DROP TABLE IF EXISTS public.dumped", false), QString());
        QCOMPARE(run(q, "DROP FUNCTION IF EXISTS public.touch()", false), QString());
        // Allows 1 GiB of growth. The guard lives to the end of the slot, so it also covers the
        // SELECT that follows the refused text.
        const GrowthGuard guard(qint64(1) << 30);
        QCOMPARE(run(q, sql, open),
                 QStringLiteral("COPY FROM STDIN and COPY TO STDOUT need a data stream to or from "
                                "the client, which the PostgreSQL driver cannot carry; nothing "
                                "was run"));
        // Nothing of the text ran, and the connection is free for the next statement.
        QCOMPARE(run(q, "SELECT to_regclass('public.dumped') IS NULL", true), QString());
        // to_regclass gives null for a table that does not exist, so "1" means true: the CREATE
        // TABLE at the head of the dump had no effect.
        QCOMPARE(q.model()->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    // Only a stream through the client is refused; the server deals with the other forms.
    void otherFormsReachTheServer_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("message"); // a part of the error, or empty for none
        // This error is the server's own, which shows that the statement got that far.
        QTest::newRow("PostgreSQL, from a missing file")
            << QByteArray("Pg") << QByteArray("COPY copied FROM '/nonexistent/t.csv'")
            << "could not open file";
        QTest::newRow("PostgreSQL, mentioned only")
            << QByteArray("Pg") << QByteArray("SELECT 'COPY t FROM stdin' -- COPY t TO stdout")
            << "";
        // SQLite knows no COPY, so its parser rejects the word; the message about the PostgreSQL
        // driver must not appear here.
        QTest::newRow("SQLite") << QByteArray("Lite") << QByteArray("COPY t FROM stdin")
                                << "syntax error";
    }
    void otherFormsReachTheServer()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, sql);
        QFETCH(QString, message);
        // Only the PostgreSQL rows depend on a server; the SQLite row runs in any case.
        if (target == "Pg" && !OdbcFixture::postgresAvailable())
            QSKIP("no PostgreSQL server (run through ctest)");
        auto db = openDatabase(QStringLiteral("2"), target);
        TSDQuery q;
        q.setDatabaseName(db->DatabaseName());
        // A table of this test's own: other tests run beside it on the same server.
        QCOMPARE(run(q, "CREATE TABLE IF NOT EXISTS copied (a integer)", false), QString());
        const QString error = run(q, sql, false);
        if (message.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(message), qPrintable(error));
    }
};

QTEST_MAIN(TestCopyScan)
#include "tst_copyscan.moc"
