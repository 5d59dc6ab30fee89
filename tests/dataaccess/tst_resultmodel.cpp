/*
 * Runs queries through ODBC on SQLite and, where a server is available, PostgreSQL, and checks
 * what the model of an open query shows. initTestCase registers the data sources and opens the
 * connections, which the tests then share; a query finds its connection by name. Opening a query
 * puts the first block of rows in its model, fetchMore adds a block and fetchAll the rest. Display
 * text may be cut, while ResultModel::ValueRole gives the value whole. Tests that make a table
 * drop it at the end, because the next data row may create the same name again.
 */
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "platform/exception.h"
#include "tests/dataaccess/logins.h"
#include "tests/support/odbcfixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

void exec(TSDDatabase &db, const QByteArray &sql)
{
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL(sql);
    q.execSql();
}

// A query on the connection, opened on the statement.
std::unique_ptr<TSDQuery> opened(TSDDatabase &db, const QByteArray &sql)
{
    auto q = std::make_unique<TSDQuery>();
    q->setDatabaseName(db.DatabaseName());
    q->setSQL(sql);
    q->Open();
    return q;
}

} // namespace

class TestResultModel : public QObject
{
    Q_OBJECT

    OdbcFixture m_odbc;
    // Declared after m_odbc, so they are destroyed, and thereby closed, before the fixture that
    // holds their data sources. The two PostgreSQL pointers stay null when no server is available.
    std::unique_ptr<TSDDatabase> m_lite;
    std::unique_ptr<TSDDatabase> m_pg;
    std::unique_ptr<TSDDatabase> m_pgStream;

    // Finds the connection for the driver text of a data row. Text other than the two names
    // compared here ends at m_pg, so a misspelt name would be taken for plain PostgreSQL.
    TSDDatabase &database(const QString &driver)
    {
        TSDDatabase *db = driver == QLatin1String("SQLite")    ? m_lite.get()
            : driver == QLatin1String("PostgreSQL, streaming") ? m_pgStream.get()
                                                               : m_pg.get();
        if (!db)
            QTest::qSkip("no PostgreSQL server (run through ctest)", __FILE__, __LINE__);
        return *db;
    }
    // Rows shared by the tests that expect the same from both drivers. Several tests also compare
    // this text with "SQLite" to pick their SQL, so the spelling must stay the same in those
    // places.
    static void drivers()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("SQLite") << "SQLite";
        QTest::newRow("PostgreSQL") << "PostgreSQL";
    }

private slots:
    void initTestCase()
    {
        m_odbc.addSqlite(QStringLiteral("Lite"), m_odbc.dir() + QStringLiteral("/m.db"));
        m_lite = openDatabase(QStringLiteral("1"), "Lite");
        exec(*m_lite,
             "create table d (i integer, r real, n numeric(10,2), txt varchar(10), "
             "dt date, ts timestamp, b blob, nul varchar(5))");
        // The blob starts with a zero byte, so reading it as zero-terminated text would lose all
        // of it.
        exec(*m_lite,
             "insert into d values (42, 1.5, 3.25, 'hello', '2024-03-01', "
             "'2024-03-01 10:20:30', x'00ff10', null)");
        if (OdbcFixture::postgresAvailable()) {
            m_odbc.addPostgres(QStringLiteral("Pg"));
            // With UseDeclareFetch psqlodbc reads through a server cursor, here 100 rows at a
            // time, instead of taking in the whole result at once. Rows are therefore still being
            // computed while the model fetches, which fetchFailureStopsFetching needs.
            m_odbc.addPostgres(QStringLiteral("PgStream"), "UseDeclareFetch = 1\nFetch = 100\n");
            m_pg = openDatabase(QStringLiteral("2"), "Pg");
            m_pgStream = openDatabase(QStringLiteral("3"), "PgStream");
            exec(*m_pg,
                 "create table d (i integer, r real, n numeric(10,2), txt varchar(10), "
                 "dt date, ts timestamp, b bytea, nul varchar(5))");
            // The doubled backslash reaches the server as \x00ff10, PostgreSQL's hex form for
            // bytea, and gives the same three bytes as x'00ff10' does in SQLite.
            exec(*m_pg,
                 "insert into d values (42, 1.5, 3.25, 'hello', '2024-03-01', "
                 "'2024-03-01 10:20:30', '\\x00ff10', null)");
        }
    }

    void showsTheResult_data() { drivers(); }
    void showsTheResult()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        const auto q = opened(db, "select i, r, n, txt, dt, ts, b, nul from d");
        const ResultModel *m = q->model();
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->columnCount(), 8);
        const QStringList titles{"i", "r", "n", "txt", "dt", "ts", "b", "nul"};
        // Both drivers must give the same text: dates in ISO order, bytes as lower-case hex
        // digits, null as empty text.
        const QStringList cells{
            "42", "1.5", "3.25", "hello", "2024-03-01", "2024-03-01 10:20:30", "00ff10", ""};
        const QList<bool> right{true, true, true, false, false, false, false, false};
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(m->index(0, c).data().toString(), cells[c]);
            const auto align = m->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            QCOMPARE(bool(align & Qt::AlignRight), right[c]);
            QVERIFY(!(m->index(0, c).flags() & Qt::ItemIsEditable));
        }
        QVERIFY(!q->model()->setData(m->index(0, 0), 7));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("42"));
        QVERIFY(!m->index(1, 0).data().isValid()); // past the rows read
    }

    void nonAsciiText_data() { drivers(); }
    void nonAsciiText()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        // Twenty characters, nine of them outside ASCII and two bytes long in UTF-8: the text just
        // fits varchar(20) yet takes 29 bytes, so a buffer of one byte per declared character
        // would cut it.
        const QString text = QString::fromUtf8(
            "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148");
        exec(db, "create table u (s varchar(20))");
        exec(db, "insert into u values ('" + text.toUtf8() + "')");
        const auto q = opened(db, "select s from u");
        QCOMPARE(q->model()->index(0, 0).data().toString(), text);
        // Closed first, since SQLite refuses to drop a table that a statement is still reading.
        q->Close();
        exec(db, "drop table u");
    }

    void oneModelResetPerRun_data() { drivers(); }
    void oneModelResetPerRun()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        TSDQuery q;
        q.setDatabaseName(db.DatabaseName());
        // The model exists before the first Open and stays the same object through later runs, so
        // a view can keep its pointer.
        ResultModel *m = q.model();
        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        q.setSQL("select 1 as a");
        q.Open();
        q.Close();
        q.setSQL("select 'x' as b, 'y' as c");
        q.Open();
        QCOMPARE(q.model(), m);
        QVERIFY(resets.size() >= 2);
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("c"));
        q.Close();
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(m->columnCount(), 0);
        QVERIFY(!m->canFetchMore());
    }

    void fetchesBlockByBlock_data() { drivers(); }
    void fetchesBlockByBlock()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        const auto q
            = opened(db, OdbcFixture::numbersQuery(driver == QLatin1String("SQLite"), 2500));
        ResultModel *m = q->model();
        // The first 1000 of the 2500 rows are read by Open itself, before the spy is made, which
        // is why two insertions are expected and not three.
        QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
        // The passes see 1000, 2000 and 2500 rows; the third fetchMore adds none. At 2500
        // canFetchMore may still be true, because the end need not be known until a further fetch
        // comes back empty.
        for (int expected : {1000, 2000, 2500}) {
            QCOMPARE(m->rowCount(), expected);
            QVERIFY(m->canFetchMore() || expected == 2500);
            m->fetchMore();
        }
        QCOMPARE(m->rowCount(), 2500);
        QVERIFY(!m->canFetchMore());
        QCOMPARE(inserted.size(), 2);
        // rowsInserted carries the parent, the first row and the last: the second signal covers
        // rows 2000 to 2499, the final 500.
        QCOMPARE(inserted.at(1).at(1).toInt(), 2000);
        QCOMPARE(inserted.at(1).at(2).toInt(), 2499);
        QCOMPARE(m->index(2499, 0).data().toInt(), 2500);
    }

    void valuesLongerThanTheirBuffer_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("create");
        QTest::addColumn<QByteArray>("binary");
        QTest::newRow("SQLite") << "SQLite"
                                << QByteArray("create table l (id integer, s varchar(3), "
                                              "t text, n varchar(10), b blob)")
                                << QByteArray("randomblob(3000)");
        QTest::newRow("PostgreSQL") << "PostgreSQL"
                                    << QByteArray("create table l (id integer, s varchar(3), "
                                                  "t text, n numeric, b bytea)")
                                    << QByteArray("decode(repeat('ab', 3000), 'hex')");
        QTest::newRow("PostgreSQL, streaming")
            << "PostgreSQL, streaming"
            << QByteArray("create table l (id integer, s varchar(3), t text, n numeric, b bytea)")
            << QByteArray("decode(repeat('ab', 3000), 'hex')");
    }
    void valuesLongerThanTheirBuffer()
    {
        QFETCH(QString, driver);
        QFETCH(QByteArray, create);
        QFETCH(QByteArray, binary);
        TSDDatabase &db = database(driver);
        exec(db, create);
        // Long values between short ones, so that some rows of a block need reading again.
        const QByteArray digits(1200, '7');
        for (int id = 1; id <= 6; ++id) {
            // Ids 3 and 6 get the long values, which makes them rows 2 and 5 of the result.
            const bool longRow = id % 3 == 0;
            const QByteArray text = longRow ? "repeat('x', 5000)" : "'short'";
            // PostgreSQL enforces the length of varchar(3), so six letters can be stored under it
            // in SQLite alone.
            const QByteArray s
                = driver == QLatin1String("SQLite") && longRow ? "'abcdef'" : "'abc'";
            // SQLite has no built-in repeat(): the hex form of 2500 zero bytes is 5000 zeros,
            // which replace turns into the same text that repeat('x', 5000) gives.
            exec(db,
                 "insert into l values (" + QByteArray::number(id) + ", " + s + ", "
                     + (driver == QLatin1String("SQLite") && longRow
                            ? "replace(hex(zeroblob(2500)), '0', 'x')"
                            : text)
                     + ", " + (longRow ? "'" + digits + "'" : QByteArray("1")) + ", "
                     + (longRow ? binary : "null") + ")");
        }
        const auto q = opened(db, "select id, s, t, n, b from l order by id");
        const ResultModel *m = q->model();
        QCOMPARE(m->rowCount(), 6);
        const int whole = ResultModel::ValueRole;
        for (int row = 0; row < 6; ++row) {
            const bool longRow = (row + 1) % 3 == 0;
            QCOMPARE(m->index(row, 0).data().toInt(), row + 1);
            QCOMPARE(m->index(row, 2).data(whole).toString().size(), longRow ? 5000 : 5);
            if (longRow) {
                QCOMPARE(m->index(row, 3).data(whole).toString().left(1200),
                         QString::fromLatin1(digits));
                // two hex digits a byte
                QCOMPARE(m->index(row, 4).data(whole).toString().size(), 6000);
            } else {
                QCOMPARE(m->index(row, 4).data().toString(), QString());
            }
        }
        if (driver == QLatin1String("SQLite"))
            QCOMPARE(m->index(2, 1).data().toString(), QStringLiteral("abcdef"));
        exec(db, "drop table l");
    }

    void declaredTypesHoldLongerValues_data()
    {
        // SQLite keeps any value in any column: the buffer its declared type suggests can be
        // too short, in a result without a single text column.
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("value");
        // A date takes 10 characters and this value 19, so a buffer sized for the declared type
        // would hold about half of it.
        QTest::newRow("date holding a timestamp")
            << QByteArray("date") << QByteArray("2024-03-01 10:20:30");
        QTest::newRow("integer holding text") << QByteArray("integer") << QByteArray(100, 'z');
        QTest::newRow("real holding text") << QByteArray("real") << QByteArray(300, 'r');
        QTest::newRow("timestamp holding text") << QByteArray("timestamp") << QByteArray(60, 't');
    }
    void declaredTypesHoldLongerValues()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, value);
        TSDDatabase &db = database(QStringLiteral("SQLite"));
        exec(db, "create table k (id integer, v " + type + ")");
        // The one long value is in row 2 of rows 0 to 3, with nulls around it. The row after it is
        // checked as well, because reading the long value must not disturb the position in the
        // result.
        for (int id = 1; id <= 4; ++id)
            exec(db,
                 "insert into k values (" + QByteArray::number(id) + ", "
                     + (id == 3 ? "'" + value + "'" : QByteArray("null")) + ")");
        const auto q = opened(db, "select id, v from k order by id");
        const ResultModel *m = q->model();
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(m->index(2, 1).data().toString(), QString::fromLatin1(value));
        QCOMPARE(m->index(3, 0).data().toString(), QStringLiteral("4"));
        q->Close();
        exec(db, "drop table k");
    }

    void fetchAllReadsTheRest_data()
    {
        drivers();
        QTest::newRow("PostgreSQL, streaming") << "PostgreSQL, streaming";
    }
    void fetchAllReadsTheRest()
    {
        QFETCH(QString, driver);
        TSDDatabase &db = database(driver);
        const auto q
            = opened(db, OdbcFixture::numbersQuery(driver == QLatin1String("SQLite"), 5500));
        ResultModel *m = q->model();
        // The signal's first argument is the number of rows read so far; it must grow from one
        // report to the next and end at 5500.
        QSignalSpy progress(m, &ResultModel::fetchProgress);
        QSignalSpy failed(m, &ResultModel::fetchFailed);
        m->fetchAll();
        QCOMPARE(m->rowCount(), 5500);
        QVERIFY(!m->canFetchMore());
        QCOMPARE(m->index(5499, 0).data().toInt(), 5500);
        // Row 1000 is the first that fetchAll reads, so 1001 there shows that no row was lost or
        // repeated after the first block.
        QCOMPARE(m->index(1000, 0).data().toInt(), 1001);
        QCOMPARE(failed.size(), 0);
        QVERIFY(progress.size() >= 2);
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i).at(0).toInt() > progress.at(i - 1).at(0).toInt());
        QCOMPARE(progress.constLast().at(0).toInt(), 5500);
        m->fetchAll(); // at the end: nothing more happens
        QCOMPARE(m->rowCount(), 5500);
        QCOMPARE(failed.size(), 0);
    }

    void displaysTheBeginningOfLongValues_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("whole");
        const QString x = QString(1000000, u'x') + QStringLiteral("END");
        const QString z = QString(150000, QChar(0x17e));
        // An odd number of units before the pairs, so that the display's end falls in one.
        const QString faces = u'a' + QString::fromUtf8("\U0001F600").repeated(5000);
        const QString hex = QStringLiteral("ab").repeated(100000);
        QTest::newRow("SQLite, 1 MB of text")
            << "SQLite" << QByteArray("replace(hex(zeroblob(500000)), '0', 'x') || 'END'") << x;
        QTest::newRow("SQLite, two bytes a character")
            << "SQLite" << QByteArray("replace(hex(zeroblob(75000)), '0', '\xc5\xbe')") << z;
        QTest::newRow("SQLite, blob") << "SQLite" << QByteArray("x'" + hex.toLatin1() + "'") << hex;
        QTest::newRow("PostgreSQL, 1 MB of text")
            << "PostgreSQL" << QByteArray("repeat('x', 1000000) || 'END'") << x;
        QTest::newRow("PostgreSQL, two bytes a character")
            << "PostgreSQL" << QByteArray("repeat('\xc5\xbe', 150000)") << z;
        // One unit for the a and two for each face make 10,001. The pairs start at odd positions,
        // so a cut after an even number of units would leave half a pair.
        QTest::newRow("PostgreSQL, surrogate pairs")
            << "PostgreSQL" << QByteArray("'a' || repeat('\xf0\x9f\x98\x80', 5000)") << faces;
        QTest::newRow("PostgreSQL, bytea")
            << "PostgreSQL" << QByteArray("decode(repeat('ab', 100000), 'hex')") << hex;
    }
    void displaysTheBeginningOfLongValues()
    {
        QFETCH(QString, driver);
        QFETCH(QByteArray, value);
        QFETCH(QString, whole);
        TSDDatabase &db = database(driver);
        // The long value stands between two short columns, so what follows it in the row is
        // checked too.
        const auto q = opened(db, "select 1, " + value + ", 'short'");
        const ResultModel *m = q->model();
        QCOMPARE(m->rowCount(), 1);
        const QString shown = m->index(0, 1).data().toString();
        // A display one short of displayChars is right when the last unit would have been the
        // first half of a surrogate pair.
        QVERIFY2(shown.size() <= ResultModel::displayChars
                     && shown.size() >= ResultModel::displayChars - 1,
                 qPrintable(QString::number(shown.size())));
        QVERIFY(!shown.back().isHighSurrogate());
        QCOMPARE(shown, whole.left(shown.size()));
        QCOMPARE(m->index(0, 1).data(ResultModel::ValueRole).toString(), whole);
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("short"));
        QCOMPARE(m->index(0, 2).data(ResultModel::ValueRole).toString(), QStringLiteral("short"));
    }

    void fetchFailureStopsFetching_data()
    {
        QTest::addColumn<bool>("readAll");
        QTest::newRow("fetch more") << false;
        QTest::newRow("fetch all") << true;
    }
    void fetchFailureStopsFetching()
    {
        QFETCH(bool, readAll);
        if (!m_pgStream)
            QSKIP("no PostgreSQL server (run through ctest)");
        TSDQuery q;
        q.setDatabaseName(m_pgStream->DatabaseName());
        // The server meets the division by zero only when the streaming cursor gets there.
        q.setSQL("select 1 / (1500 - x) from generate_series(1, 3000) x");
        q.Open();
        ResultModel *m = q.model();
        QCOMPARE(m->rowCount(), 1000);
        QSignalSpy failed(&q, &TSDQuery::fetchFailed);
        if (readAll)
            m->fetchAll();
        else
            m->fetchMore();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("division by zero")),
                 qPrintable(failed.at(0).at(0).toString()));
        // How many of the 499 good rows in the second block are kept is left open.
        QVERIFY(m->rowCount() >= 1000 && m->rowCount() < 1500);
        // Views call fetchMore while canFetchMore is true, so it must turn false or they would ask
        // again and again.
        QVERIFY(!m->canFetchMore());
        m->fetchMore(); // stopped: nothing more happens
        m->fetchAll();
        QCOMPARE(failed.size(), 1);
        // The error ends the fetching, not the query, which stays open with the rows it has until
        // Close.
        QVERIFY(q.Active());
        // The connection goes on.
        q.Close();
        q.setSQL("select 2");
        q.Open();
        QCOMPARE(m->index(0, 0).data().toInt(), 2);
    }
};

QTEST_MAIN(TestResultModel)
#include "tst_resultmodel.moc"
