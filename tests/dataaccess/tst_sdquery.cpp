/*
 * Runs statements through TSDQuery on live SQLite and PostgreSQL connections over ODBC and checks
 * the error text, the query's state, its model and the contents of the table. initTestCase opens
 * the connections once and the tests share them; database() picks one by the driver name in the
 * data row and recreates table t, so a test that asks for it starts with an empty table.
 * Statements under test go through run(), whose last argument chooses between opening and
 * executing and whose result is a null string on success.
 */
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "platform/exception.h"
#include "tests/dataaccess/logins.h"
#include "tests/dataaccess/statements.h"
#include "tests/support/odbcfixture.h"

#include <QGuiApplication>
#include <QTest>

// QTest calls the private slots in the order they are declared, and a slot whose name ends in
// _data fills the rows for the test of the same name. A test runs once for each of its rows.
class TestSDQuery : public QObject
{
    Q_OBJECT

    OdbcFixture m_odbc;
    // Declared after m_odbc, so both connections are destroyed before the fixture that set up
    // their data sources.
    std::unique_ptr<TSDDatabase> m_lite;
    // Stays null when initTestCase finds no PostgreSQL server.
    std::unique_ptr<TSDDatabase> m_pg;

    // The connection of the row's driver, with a fresh table t(id, name).
    TSDDatabase &database(const QString &driver)
    {
        TSDDatabase *db = driver == QLatin1String("SQLite") ? m_lite.get() : m_pg.get();
        if (!db)
            QTest::qSkip("no PostgreSQL server (run through ctest)", __FILE__, __LINE__);
        TSDQuery q;
        q.setDatabaseName(db ? db->DatabaseName() : QString());
        if (db) {
            // The result is ignored, since the drop fails as long as t does not exist, as on the
            // first call for a new database file.
            run(q, "drop table t", false);
            // Unlike the drop, this has to succeed: the inserts and row counts of the tests rely
            // on t being there and empty.
            const QString e = run(q, "create table t (id integer, name varchar(20))", false);
            if (!e.isNull())
                qFatal("%s", qPrintable(e));
        }
        return *db;
    }
    // Counts the rows of t with a query of its own, so the SQL text, state and model of the query
    // under test stay as they were and can still be checked afterwards.
    static int rows(TSDDatabase &db)
    {
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        q.setSQL("select count(*) from t");
        q.Open();
        return q.model()->index(0, 0).data().toInt();
    }
    // The first column of the driver-based tests. Data functions must call this before they add
    // rows, because the values of a row are matched to the columns in order.
    static void drivers() { QTest::addColumn<QString>("driver"); }

private slots:
    void initTestCase()
    {
        m_odbc.addSqlite(QStringLiteral("Lite"), m_odbc.dir() + QStringLiteral("/q.db"));
        m_lite = openDatabase(QStringLiteral("1"), "Lite");
        if (OdbcFixture::postgresAvailable()) {
            m_odbc.addPostgres(QStringLiteral("Pg"));
            m_pg = openDatabase(QStringLiteral("2"), "Pg");
        }
    }

    void openAndExecute_data()
    {
        drivers();
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("PostgreSQL") << "PostgreSQL";
    }
    void openAndExecute()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        // The line break at the end is there to show that SQL() hands the text back without
        // trimming it.
        const QByteArray insert = "insert into t values (1, 'one');\n";
        QCOMPARE(run(q, insert, false), QString());
        QCOMPARE(q.SQL(), insert); // unchanged, line break and all
        QVERIFY(!q.Active());
        // Asks the table itself, since an executed insert leaves nothing in the model to look at.
        QCOMPARE(rows(db), 1);

        QCOMPARE(run(q, "select id, name from t", true), QString());
        QVERIFY(q.Active());
        QCOMPARE(q.model()->rowCount(), 1);
        QCOMPARE(q.model()->index(0, 1).data().toString(), QStringLiteral("one"));
        q.Open(); // open already: nothing happens
        QCOMPARE(q.model()->rowCount(), 1);

        // Execute on a statement with rows discards them; the model stays empty.
        QCOMPARE(run(q, "select id, name from t", false), QString());
        // The query was active from the Open above, so this also shows that executing closes an
        // open result first.
        QVERIFY(!q.Active());
        QCOMPARE(q.model()->rowCount(), 0);
        // No columns either: the old result's headers must not survive in an empty model.
        QCOMPARE(q.model()->columnCount(), 0);
        // The connection is free for the next statement.
        QCOMPARE(run(q, "select id from t", true), QString());
        QCOMPARE(q.model()->rowCount(), 1);
    }

    void failures_data()
    {
        drivers();
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message"); // the whole message, or a part after "~"
        const QString noStatement = QStringLiteral("No SQL statement available");
        for (const char *driver : {"SQLite", "PostgreSQL"}) {
            const bool lite = QLatin1String(driver) == QLatin1String("SQLite");
            // Starts a row tagged "driver: name" and fills its first column. std::ref is needed
            // because a lambda's deduced return type drops the reference, and QTestData cannot be
            // copied; the wrapper converts back, so the caller can go on with << for the other
            // three columns.
            auto row = [&](const char *name) {
                const QByteArray tag = QByteArray(driver) + ": " + name;
                return std::ref(QTest::newRow(tag.constData()) << QString::fromLatin1(driver));
            };
            row("empty, open") << QByteArray() << true << noStatement;
            row("empty, execute") << QByteArray() << false << noStatement;
            // Text made only of white space counts as no statement, just like empty text.
            row("blank") << QByteArray(" \n\t\r ") << true << noStatement;
            row("syntax error") << QByteArray("selec 1") << false
                                << QStringLiteral("~syntax error");
            // sqliteodbc compiles only what starts like a query when preparing: it describes
            // the text as one without a result set, so it is refused as such.
            row("syntax error, open") << QByteArray("selec 1") << true
                                      << (lite ? QStringLiteral("Error creating cursor handle")
                                               : QStringLiteral("~syntax error"));
            row("missing table") << QByteArray("select * from nosuch") << false
                                 << (lite ? QStringLiteral("~no such table: nosuch")
                                          : QStringLiteral("~relation \"nosuch\" does not exist"));
            // A marker without a value is refused before the statement runs. The message names it
            // without the colon, so ":id" is reported as 'id'.
            row("parameter marker") << QByteArray("select * from t where id = :id") << true
                                    << QStringLiteral("No value for parameter 'id'");
            // The name keeps its capitals: ":newName" must not come back as 'newname'. Executing
            // is refused just as opening is.
            row("marker in execute") << QByteArray("update t set name = :newName") << false
                                     << QStringLiteral("No value for parameter 'newName'");
            // An insert has no result set to open. The row count at the end of failures() also
            // proves that the 9 was not inserted on the way to the error.
            row("open on insert") << QByteArray("insert into t values (9, 'nine')") << true
                                  << QStringLiteral("Error creating cursor handle");
        }
        // SQLite's driver takes one statement a text.
        QTest::newRow("SQLite: two statements")
            << "SQLite"
            << QByteArray("insert into t values (1, 'a'); insert into t values (2, 'b')") << false
            << QStringLiteral("~only one SQL statement allowed");
    }
    void failures()
    {
        QFETCH(QString, driver);
        QFETCH(QByteArray, sql);
        QFETCH(bool, open);
        QFETCH(QString, message);
        TSDDatabase &db = database(driver);
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        const QString error = run(q, sql, open);
        // "~syntax error" passes when the error contains "syntax error" anywhere, which allows for
        // text the drivers put around it. Without the "~" the whole message must match.
        if (message.startsWith(QLatin1Char('~')))
            QVERIFY2(error.contains(message.mid(1)), qPrintable(error));
        else
            QCOMPARE(error, message);
        QVERIFY(!q.Active());
        QCOMPARE(q.model()->rowCount(), 0);
        QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor went with the failure
        // A failed statement must not cost the connection; rows() below still needs it.
        QVERIFY(db.Connected());
        // Nothing ran: both drivers describe a statement before it executes.
        QCOMPARE(rows(db), 0);
    }

    void colonInQuotesIsText_data()
    {
        drivers();
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("PostgreSQL") << "PostgreSQL";
    }
    void colonInQuotesIsText()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        // The colons stand in a string, in a quoted column name and in a comment. If one were
        // taken for a parameter, the run would fail with "No value for parameter". The line break
        // ends the comment.
        QCOMPARE(run(q, "select ':id' as \"a:b\" -- :c\n", true), QString());
        QCOMPARE(q.model()->index(0, 0).data().toString(), QStringLiteral(":id"));
        QCOMPARE(q.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("a:b"));
    }

    void postgresTakesTwoStatementsInOneText()
    {
        TSDDatabase &db = database(QStringLiteral("PostgreSQL"));
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        QCOMPARE(run(q, "insert into t values (1, 'a'); insert into t values (2, 'b')", false),
                 QString());
        // Two rows prove that the second insert ran as well, not just the first.
        QCOMPARE(rows(db), 2);
        // Open shows the first result of the text.
        QCOMPARE(run(q, "select 'first' as a; select 'second' as b", true), QString());
        QCOMPARE(q.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("a"));
        QCOMPARE(q.model()->index(0, 0).data().toString(), QStringLiteral("first"));
        // A later statement of an executed text that fails is reported.
        QVERIFY(!run(q, "insert into t values (3, 'c'); select * from nosuch", false).isNull());
    }

    void failingRunEmptiesTheModel_data()
    {
        drivers();
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("PostgreSQL") << "PostgreSQL";
    }
    // Fills the model with two rows first, so that the zero counts after the failure can only come
    // from clearing the old result.
    void failingRunEmptiesTheModel()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        QCOMPARE(run(q, "select 1 as x union all select 2", true), QString());
        QCOMPARE(q.model()->rowCount(), 2);
        QVERIFY(!run(q, "select * from nosuch", true).isNull());
        QVERIFY(!q.Active());
        QCOMPARE(q.model()->rowCount(), 0);
        QCOMPARE(q.model()->columnCount(), 0);
        // The query keeps the text that failed, not the last one that worked.
        QCOMPARE(q.SQL(), QByteArray("select * from nosuch"));
    }

    void terminatedBackendIsAnErrorLikeAnyOther()
    {
        TSDDatabase &db = database(QStringLiteral("PostgreSQL"));
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        QCOMPARE(run(q, "select pg_backend_pid()", true), QString());
        // The number of the server process behind db's own connection, read while that connection
        // still works.
        const QByteArray pid = q.model()->index(0, 0).data().toString().toLatin1();
        {
            // A second connection does the killing, so that the kill statement itself can return
            // its result normally. It lives only for this block.
            auto other = openDatabase(QStringLiteral("killer"), "Pg");
            TSDQuery kill;
            kill.setDatabaseName(other->DatabaseName());
            QCOMPARE(run(kill, "select pg_terminate_backend(" + pid + ")", true), QString());
        }
        // The first statement after the kill is where the lost connection comes to light, as an
        // ordinary error text.
        const QString error = run(q, "select 1", true);
        QVERIFY(!error.isEmpty());
        QVERIFY(db.Connected()); // no handling of its own: still connected
        QVERIFY(!q.Active());
        // Connected() is still true here, so the connection has to be closed before it can be
        // opened anew.
        db.Close();
        DialogScript script;
        // The answers for the login must be in place before Open, which asks for the user and
        // password again. Since m_pg is shared, reconnecting also leaves it usable for the tests
        // that follow.
        answerLogin(script, pgUser(), pgPassword());
        db.Open();
        QCOMPARE(run(q, "select 1", true), QString());
        QCOMPARE(q.model()->index(0, 0).data().toInt(), 1);
    }

    void unknownDatabaseName()
    {
        TSDQuery q;
        q.setDatabaseName(QStringLiteral("no such alias"));
        // The name is resolved when the statement runs, not when it is set, so the error comes
        // back from run() like the others.
        QCOMPARE(run(q, "select 1", true), QStringLiteral("Unknown database 'no such alias'"));
    }

    void hundredThousandRowsToTheEnd_data()
    {
        drivers();
        QTest::addColumn<QByteArray>("sql");
        // The recursion adds 1 while x is below 100000: the row 99999 still yields 100000, and
        // that one yields nothing more, which makes exactly 100000 rows.
        QTest::newRow("SQLite") << "SQLite"
                                << QByteArray("with recursive c(x) as (select 1 union all select "
                                              "x + 1 from c where x < 100000) "
                                              "select x, 'row ' || x from c");
        QTest::newRow("PostgreSQL")
            << "PostgreSQL"
            << QByteArray("select x, 'row ' || x from generate_series(1, 100000) x");
    }
    void hundredThousandRowsToTheEnd()
    {
        QFETCH(QString, driver);
        QFETCH(QByteArray, sql);
        TSDDatabase &db = database(driver);
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        QCOMPARE(run(q, sql, true), QString());
        ResultModel *m = q.model();
        QCOMPARE(m->rowCount(), ResultModel::blockRows); // the first block only
        // Fetches block by block, as a view does while it is scrolled, until the model reports the
        // end of the result.
        while (m->canFetchMore())
            m->fetchMore();
        QCOMPARE(m->rowCount(), 100000);
        // Model rows count from 0 and x from 1, so row 54321 must hold 54322 and "row 54322". A
        // block lost, repeated or out of order would shift these values.
        for (int row : {0, 999, 1000, 54321, 99999}) {
            QCOMPARE(m->index(row, 0).data().toInt(), row + 1);
            QCOMPARE(m->index(row, 1).data().toString(), QStringLiteral("row %1").arg(row + 1));
        }
    }
};

// An application with a GUI is needed here, for the override cursor that failures() looks at among
// other things.
QTEST_MAIN(TestSDQuery)
#include "tst_sdquery.moc"
