/*
 * Drives the Oracle connection and its cursors, and finally the database and query components on
 * top of them, against a scripted client library, then checks both the results and the library's
 * log of calls. A case scripts columns, rows or failures through fake(), logs on, runs statements
 * and reads the log back with calls() or callNames(). Script and log belong to the loaded library
 * and are shared by all cases, so init() resets them before each one. cleanup() runs once a case's
 * local objects are gone and demands that no handle is left allocated.
 */
#include "dataaccess/clientconnection.h"
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "platform/exception.h"
#include "tests/dataaccess/oracle/fakeoci/fakeocicontrol.h"
#include "tests/support/dialogscript.h"
#include "tests/support/loginanswer.h"

#include <QTest>

#include <vector>

// The Oracle kind against the stand-in client library that this folder builds.
namespace {

const FakeOci &fake()
{
    return fakeOciControl();
}

QStringList calls()
{
    // Dropping empty parts makes an empty log an empty list instead of a list of one empty string,
    // so sizes and mid() count real calls.
    return QString::fromUtf8(fake().log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The call names alone, without their details.
QStringList callNames()
{
    // Cuts each line at its first space: "HandleFree 9" becomes "HandleFree". Used where the order
    // of calls matters but their arguments do not.
    QStringList names;
    for (const QString &line : calls())
        names << line.section(QLatin1Char(' '), 0, 0);
    return names;
}

QString thrown(const std::function<void()> &action)
{
    // Catches only Exception; anything else escapes and fails the test by itself. When the action
    // succeeds, the marker text below differs from any message a case expects, so the comparison
    // fails with a readable reason.
    try {
        action();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("(nothing thrown)");
}

std::unique_ptr<ClientConnection> logon()
{
    return connectOracle("ORCL", "scott", "tiger");
}

// A result of `rows` rows: ID NUMBER(10), NAME VARCHAR2(20) with a NULL in every seventh row,
// and DATA RAW(4) holding a zero byte.
void scriptResult(int rows)
{
    const FakeOciColumn columns[]
        = {{"ID", 2, 22, 10, 0}, {"NAME", 1, 20, 0, 0}, {"DATA", 23, 4, 0, 0}};
    fake().setColumns(columns, 3);
    // The values follow from the row number, so fetchInBlocks() can work out what each row must
    // hold. Rows 3, 10, 17 and so on get the null name.
    for (int i = 0; i < rows; ++i) {
        const QByteArray id = QByteArray::number(i), name = "name " + id;
        // The first byte is zero, so the length 4 has to be passed along; measured as a C string
        // the value would be empty.
        const char raw[] = {'\x00', char(i & 0xFF), '\xfe', '\xff'};
        const char *cells[] = {id.constData(), i % 7 == 3 ? nullptr : name.constData(), raw};
        const int sizes[] = {int(id.size()), int(name.size()), 4};
        fake().addRow(cells, sizes);
    }
}

std::vector<RowBlock> fetchAll(ClientCursor &cursor, int maxRows)
{
    // Each pass fills a new block. A fetch that returns false has reached the end but may still
    // have delivered rows in that same call, so its block is kept like the others.
    std::vector<RowBlock> blocks;
    bool more = true;
    while (more) {
        blocks.emplace_back(int(cursor.columns().size()));
        more = cursor.fetch(blocks.back(), maxRows);
    }
    return blocks;
}

} // namespace

class TestOracle : public QObject
{
    Q_OBJECT

private slots:
    void init() { fake().reset(); }
    void cleanup()
    {
        QCOMPARE(fake().liveHandles(), 0);
        QVERIFY2(!fake().log() || !QByteArray(fake().log()).contains("INVALID"), fake().log());
    }

    void logonAndLogoff()
    {
        auto connection = logon();
        // This snapshot marks where the logon ends; mid(log.size()) below then yields the logoff's
        // calls alone.
        const QStringList log = calls();
        QVERIFY(log.contains("EnvNlsCreate mode=0 charset=873/873"));
        QVERIFY(log.contains("ServerAttach ORCL mode=0"));
        QVERIFY(log.contains("SessionBegin scott/tiger cred=1 mode=0"));
        QCOMPARE(log.last(), QStringLiteral("AttrSet 3 7")); // the session joins the context
        connection.reset();
        // The comparison is exact: the session ends before the server is detached, the handles go
        // after both, and no other call may slip in.
        QCOMPARE(calls().mid(log.size()),
                 (QStringList{"SessionEnd", "ServerDetach", "HandleFree 9", "HandleFree 3",
                              "HandleFree 8", "HandleFree 2", "HandleFree 1"}));
    }

    void logonRefused_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QStringList>("afterwards");
        // The attach itself failed, so there is nothing to detach and only the five handles are
        // freed.
        QTest::newRow("unknown service")
            << "ServerAttach"
            << "ORA-12154: TNS:could not resolve the connect identifier specified"
            << QStringList{"HandleFree", "HandleFree", "HandleFree", "HandleFree", "HandleFree"};
        // Here the attach succeeded before the session was refused, so a ServerDetach comes first.
        // The session never began, so no SessionEnd may appear. The two records must come back as
        // one message of two lines.
        QTest::newRow("wrong password, two records")
            << "SessionBegin"
            << "ORA-01017: invalid username/password; logon denied\nORA-02063: preceding line"
            << QStringList{"ServerDetach", "HandleFree", "HandleFree",
                           "HandleFree",   "HandleFree", "HandleFree"};
    }
    void logonRefused()
    {
        QFETCH(QString, call);
        QFETCH(QString, messages);
        QFETCH(QStringList, afterwards);
        // The failure has to be set before the logon; a skip of 0 hits the first such call.
        fake().fail(call.toUtf8(), messages.toUtf8(), 0);
        QCOMPARE(thrown([] { logon(); }), messages);
        const QStringList names = callNames();
        const int failed = int(names.indexOf("FAILED"));
        // indexOf() gives -1 when nothing failed, and 0 would mean that no call was logged ahead
        // of the failure.
        QVERIFY(failed > 0);
        QCOMPARE(names.mid(failed + 1), afterwards);
    }

    void version_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<uint>("release");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("server");
        // The expected text is the first line of the report. The server number holds the major
        // version in the upper 16 bits and the minor in the lower: 19.0 is 0x00130000.
        QTest::newRow("19c banner")
            << QByteArray("Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - "
                          "Production\nVersion 19.3.0.0.0")
            << 0x13000000u
            << "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production"
            << 0x00130000u;
        // The release number is packed differently from the result: 0x0B200400 has 11 in its top
        // byte and 2 in the next four bits, which must come out as 0x000B0002.
        QTest::newRow("11.2.0.4, several lines")
            << QByteArray("Oracle Database 11g Release 11.2.0.4.0 - 64bit Production\nPL/SQL "
                          "Release 11.2.0.4.0 - Production\nCORE 11.2.0.4.0 Production")
            << 0x0B200400u << "Oracle Database 11g Release 11.2.0.4.0 - 64bit Production"
            << 0x000B0002u;
        QTest::newRow("one line") << QByteArray("Oracle9i Release 9.2.0.1.0 - Production")
                                  << 0x09200100u << "Oracle9i Release 9.2.0.1.0 - Production"
                                  << 0x00090002u;
    }
    void version()
    {
        QFETCH(QByteArray, report);
        QFETCH(uint, release);
        QFETCH(QString, text);
        QFETCH(uint, server);
        fake().setVersion(report, release, 21, 13);
        const VersionInfo info = logon()->version();
        QCOMPARE(info.text, text);
        QCOMPARE(info.server, server);
        // Client 21.13, set above, in the same layout: 21 is 0x15 in the upper half and 13 is 0x0D
        // in the lower.
        QCOMPARE(info.client, 0x0015000Du);
    }

    void versionRefused()
    {
        fake().fail("ServerVersion", "ORA-03114: not connected to ORACLE", 0);
        // This logon stands outside thrown(), so it has to succeed although the version call is
        // set to fail.
        auto connection = logon();
        QCOMPARE(thrown([&] { connection->version(); }),
                 QStringLiteral("ORA-03114: not connected to ORACLE"));
    }

    void openCursorRefusesNonQuery_data()
    {
        QTest::addColumn<QByteArray>("sql");
        // The list mixes upper and lower case, and a block with data definition, since the refusal
        // must not hang on one spelling or one kind of statement.
        QTest::newRow("insert") << QByteArray("INSERT INTO t VALUES (1)");
        QTest::newRow("update") << QByteArray("update t set a = 2");
        QTest::newRow("block") << QByteArray("BEGIN NULL; END;");
        QTest::newRow("create") << QByteArray("CREATE TABLE t (a NUMBER)");
    }
    void openCursorRefusesNonQuery()
    {
        QFETCH(QByteArray, sql);
        auto connection = logon();
        // A trap: should the statement be executed after all, this message would come back in
        // place of the expected one.
        fake().fail("StmtExecute", "ORA-99999: the statement ran", 0);
        QCOMPARE(thrown([&] { connection->openCursor(sql); }),
                 QStringLiteral("Error creating cursor handle"));
        // The refusal comes after the prepare and before the execute, and the prepared statement
        // is still released as the last call.
        const QStringList names = callNames();
        QVERIFY(names.contains("StmtPrepare2"));
        QVERIFY(!names.contains("StmtExecute"));
        QCOMPARE(names.last(), QStringLiteral("StmtRelease"));
    }

    void fetchInBlocks_data()
    {
        // The sizes are chosen around the 256 rows that one array fetch brings (see fetchFails()):
        // 600 rows take arrays of 256, 256 and 88, while 256 rows end exactly on an array's edge.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("maxRows");
        QTest::newRow("empty result") << 0 << 100;
        QTest::newRow("one row") << 1 << 100;
        QTest::newRow("blocks smaller than the array") << 600 << 100;
        QTest::newRow("blocks larger than the array") << 600 << 1000;
        QTest::newRow("exactly one array") << 256 << 256;
        QTest::newRow("one row a block") << 5 << 1;
    }
    void fetchInBlocks()
    {
        QFETCH(int, rows);
        QFETCH(int, maxRows);
        scriptResult(rows);
        auto connection = logon();
        auto cursor = connection->openCursor("SELECT id, name, data FROM t");
        const QList<ColumnInfo> columns = cursor->columns();
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns[0].name, QByteArray("ID"));
        QCOMPARE(columns[0].kind, ColumnInfo::Integer);
        QCOMPARE(columns[1].kind, ColumnInfo::Text);
        QCOMPARE(columns[2].kind, ColumnInfo::Binary);

        // Counts on across blocks, so a row lost or repeated at a block's edge shifts all later
        // values and the comparisons fail.
        int row = 0;
        for (const RowBlock &block : fetchAll(*cursor, maxRows)) {
            QVERIFY(block.rows() <= maxRows);
            for (int r = 0; r < block.rows(); ++r, ++row) {
                QCOMPARE(block.cell(r, 0).toByteArray(), QByteArray::number(row));
                QCOMPARE(block.isNull(r, 1), row % 7 == 3);
                if (row % 7 != 3)
                    QCOMPARE(block.cell(r, 1).toByteArray(), "name " + QByteArray::number(row));
                const char raw[] = {'\x00', char(row & 0xFF), '\xfe', '\xff'};
                QCOMPARE(block.cell(r, 2).toByteArray(), QByteArray(raw, 4));
            }
        }
        QCOMPARE(row, rows);
        // A query is executed with iters=0, so the execute itself brings no rows; they come
        // through the fetches.
        QVERIFY(calls().contains("StmtExecute iters=0 mode=0"));
        QVERIFY(calls().contains("DefineByPos 3 type=23 mode=0")); // raw bytes, not hex text
        // Ended: a further fetch neither adds rows nor asks the client again.
        fake().fail("StmtFetch2", "ORA-01002: fetch out of sequence", 0);
        RowBlock more(3);
        QVERIFY(!cursor->fetch(more, maxRows));
        QCOMPARE(more.rows(), 0);
    }

    void columnKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("defineType"); // 0: not fetched
        QTest::newRow("NUMBER(10)") << 2 << 10 << 0 << int(ColumnInfo::Integer) << 1;
        // A scale above zero makes a NUMBER a Decimal; with scale 0 and a precision, as in the row
        // before, it is an Integer.
        QTest::newRow("NUMBER(10,2)") << 2 << 10 << 2 << int(ColumnInfo::Decimal) << 1;
        // A NUMBER declared without precision is described with precision 0 and scale -127. It may
        // hold fractions, so it must not be taken for an Integer.
        QTest::newRow("NUMBER") << 2 << 0 << -127 << int(ColumnInfo::Decimal) << 1;
        QTest::newRow("BINARY_DOUBLE") << 101 << 0 << 0 << int(ColumnInfo::Real) << 1;
        QTest::newRow("CHAR") << 96 << 0 << 0 << int(ColumnInfo::Text) << 1;
        QTest::newRow("DATE") << 12 << 0 << 0 << int(ColumnInfo::Date) << 1;
        QTest::newRow("TIMESTAMP") << 187 << 0 << 6 << int(ColumnInfo::Timestamp) << 1;
        QTest::newRow("CLOB") << 112 << 0 << 0 << int(ColumnInfo::Text) << 1;
        // Unlike the CLOB, which is fetched as text, a BLOB is defined with type 23, the one that
        // also carries the RAW column in fetchInBlocks().
        QTest::newRow("BLOB") << 113 << 0 << 0 << int(ColumnInfo::Binary) << 23;
        QTest::newRow("ROWID") << 104 << 0 << 0 << int(ColumnInfo::Text) << 1;
        QTest::newRow("object type") << 108 << 0 << 0 << int(ColumnInfo::Other) << 0;
    }
    void columnKinds()
    {
        QFETCH(int, type);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(int, kind);
        QFETCH(int, defineType);
        // The second column shows that the cells stay aligned: K must arrive in column 1 even when
        // the first column is not fetched and yields a null.
        const FakeOciColumn columns[]
            = {{"C", ushort(type), 16, short(precision), static_cast<signed char>(scale)},
               {"K", 1, 4, 0, 0}};
        fake().setColumns(columns, 2);
        const char *cells[] = {"value", "k"};
        const int sizes[] = {5, 1};
        fake().addRow(cells, sizes);
        // The connection is a temporary that is gone after this statement; the cursor alone keeps
        // the session open, as cursorOutlivesConnection() checks.
        auto cursor = logon()->openCursor("SELECT c, k FROM t");
        QCOMPARE(int(cursor->columns().at(0).kind), kind);
        const QString define = QStringLiteral("DefineByPos 1 type=%1 mode=0").arg(defineType);
        QCOMPARE(calls().contains(define), defineType != 0);
        RowBlock block(2);
        // One row is fewer than the ten asked for, so this fetch already reports the end while
        // still delivering the row.
        QVERIFY(!cursor->fetch(block, 10));
        QCOMPARE(block.rows(), 1);
        QCOMPARE(block.isNull(0, 0), defineType == 0);
        QCOMPARE(block.cell(0, 1).toByteArray(), QByteArray("k"));
    }

    void longValueIsCutNotRefused()
    {
        const FakeOciColumn columns[] = {{"S", 1, 2, 0, 0}}; // VARCHAR2(2): 8 bytes of UTF-8
        fake().setColumns(columns, 1);
        const char *cells[] = {"0123456789"};
        const int sizes[] = {10};
        fake().addRow(cells, sizes);
        auto cursor = logon()->openCursor("SELECT s FROM t");
        RowBlock block(1);
        QVERIFY(!cursor->fetch(block, 10));
        // Two characters at four bytes each give a buffer of 8 bytes, so of the ten bytes sent the
        // last two are lost and no error is raised.
        QCOMPARE(block.cell(0, 0).toByteArray(), QByteArray("01234567"));
    }

    void fetchFails()
    {
        scriptResult(600);
        // With a skip of 1 the first array arrives and the second fails. Asking for 1000 rows
        // below puts both into a single fetch().
        fake().fail("StmtFetch2", "ORA-01476: divisor is equal to zero", 1);
        auto cursor = logon()->openCursor("SELECT id, name, data FROM t");
        RowBlock block(3);
        QCOMPARE(thrown([&] { cursor->fetch(block, 1000); }),
                 QStringLiteral("ORA-01476: divisor is equal to zero"));
        QCOMPARE(block.rows(), 256); // the rows of the array that arrived stay
    }

    void statementFails_data()
    {
        // Each failing call is tried through openCursor() and through execute(). cleanup() then
        // checks that neither path leaves a handle behind.
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("cursor");
        QTest::newRow("prepare, open") << "StmtPrepare2" << true;
        QTest::newRow("execute, open") << "StmtExecute" << true;
        QTest::newRow("prepare, execute") << "StmtPrepare2" << false;
        QTest::newRow("execute, execute") << "StmtExecute" << false;
    }
    void statementFails()
    {
        QFETCH(QString, call);
        QFETCH(bool, cursor);
        scriptResult(1);
        auto connection = logon();
        fake().fail(call.toUtf8(), "ORA-00942: table or view does not exist", 0);
        QCOMPARE(thrown([&] {
                     if (cursor)
                         connection->openCursor("SELECT * FROM missing");
                     else
                         connection->execute("DELETE FROM missing");
                 }),
                 QStringLiteral("ORA-00942: table or view does not exist"));
    }

    void executeCommitsAndDiscardsRows()
    {
        // 300 rows exceed one array of 256, so reading to the end takes at least two fetch calls.
        scriptResult(300);
        auto connection = logon();
        connection->execute("INSERT INTO t VALUES (1)");
        QVERIFY(calls().contains("StmtExecute iters=1 mode=32"));
        const qsizetype before = calls().size();
        // execute() also accepts a query: it runs it with iters=0, reads all rows without handing
        // them out, and releases the statement.
        connection->execute("SELECT id, name, data FROM t");
        const QStringList log = calls().mid(before);
        QVERIFY(log.contains("StmtExecute iters=0 mode=0"));
        QVERIFY(log.filter("StmtFetch2").size() >= 2); // read to the end
        QCOMPARE(callNames().last(), QStringLiteral("StmtRelease"));
    }

    void cursorOutlivesConnection()
    {
        scriptResult(10);
        auto connection = logon();
        auto cursor = connection->openCursor("SELECT id, name, data FROM t");
        connection.reset();
        // Dropping the connection object must not end the session while a cursor still reads from
        // it; the session ends when the cursor goes, as checked below.
        QVERIFY(!callNames().contains("SessionEnd"));
        RowBlock block(3);
        QVERIFY(!cursor->fetch(block, 100));
        QCOMPARE(block.rows(), 10);
        cursor.reset();
        QVERIFY(callNames().contains("SessionEnd"));
    }

    // The kind as the SQL window reaches it: login dialog, version data, grid, refusal.
    void throughConnectionComponent()
    {
        scriptResult(300);
        DialogScript dialogs;
        // The answer has to be in place before Open(), which asks for the login and would
        // otherwise find no one to reply.
        answerLogin(dialogs, QStringLiteral("scott"), QStringLiteral("tiger"));
        TSDDatabase db;
        db.setDatabaseName(QStringLiteral("4711"));
        db.setServerType(stOracle);
        db.setRemoteDatabase("ORCL");
        db.Open();
        QVERIFY(calls().contains("SessionBegin scott/tiger cred=1 mode=0"));
        QCOMPARE(db.serverVersion(),
                 QStringLiteral("Oracle Database 19c Enterprise Edition "
                                "Release 19.0.0.0.0 - Production"));
        QCOMPARE(db.serverVersionNumber(), 0x00130000u);
        // No case-specific version is set here, so these are the library's defaults after reset():
        // client 19.3 is 0x00130003.
        QCOMPARE(db.clientVersionNumber(), 0x00130003u);

        TSDQuery query;
        query.setDatabaseName(db.DatabaseName());
        query.setSQL("SELECT id, name, data FROM t");
        query.Open();
        ResultModel *model = query.model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
        // The model takes in the result piece by piece, so the row count is complete only once it
        // has nothing more to fetch.
        while (model->canFetchMore())
            model->fetchMore();
        QCOMPARE(model->rowCount(), 300);
        // 299 % 7 is 5, so this last row has a name and not a null.
        QCOMPARE(model->index(299, 1).data().toString(), QStringLiteral("name 299"));

        query.setSQL("INSERT INTO t VALUES (1)");
        QCOMPARE(thrown([&] { query.Open(); }), QStringLiteral("Error creating cursor handle"));
        // A refused statement must leave the query inactive, not still showing the earlier result.
        QVERIFY(!query.Active());
        db.Close();
        // Checked while query and db still exist: Close() itself has to end the session, not their
        // destructors.
        QVERIFY(callNames().contains("SessionEnd"));
    }
};

QTEST_MAIN(TestOracle)
#include "tst_oracle.moc"
