/*
 * Checks how the ODBC slots are bound, called, released and reported on, with fake libraries in
 * place of the driver manager and the installer. The tests inside this process load the fakes at
 * the start, script them through the state each library exposes, and compare the calls it logged.
 * Loading with a library or a name absent depends on the loader's search path, so those cases
 * start a probe program and compare its printed lines. The state pointers lead into the loaded
 * libraries, so they have to be fetched again after a release and reload.
 */
#include "odbc/odbc.h"
#include "tests/odbc/fakes/fakeaccess.h"
#include "tests/support/dialogscript.h"

#include <QProcess>
#include <QTest>

namespace {

// The order of both lists matters: they are compared as sequences with the binding table and with
// the probe's line, installer names first.
const QByteArrayList installerNames
    = {"SQLCreateDataSource", "SQLManageDataSources", "SQLConfigDataSource"};
const QByteArrayList driverManagerNames
    = {"SQLAllocHandle",  "SQLSetEnvAttr", "SQLFreeHandle",    "SQLDriverConnect", "SQLDataSources",
       "SQLGetDiagRec",   "SQLTables",     "SQLForeignKeys",   "SQLColumns",       "SQLPrimaryKeys",
       "SQLConnect",      "SQLDisconnect", "SQLNumResultCols", "SQLRowCount",      "SQLFetch",
       "SQLGetData",      "SQLPrepare",    "SQLExecute",       "SQLExecDirect",    "SQLBindCol",
       "SQLGetFunctions", "SQLStatistics", "SQLDescribeCol"};

// Builds the line the probe prints for its bound slots. With no names it has to be the bare word,
// since a join would leave a space after it.
QByteArray boundLine(const QByteArrayList &names)
{
    return names.isEmpty() ? QByteArray("bound") : "bound " + names.join(' ');
}

} // namespace

class TestOdbc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DialogScript dialogs;
        LoadOdbcLibraries();
        QCOMPARE(dialogs.texts(), QStringList());
        m_dm = fakeStateOf("libodbc.so.2");
        m_inst = fakeStateOf("libodbcinst.so.2");
        QVERIFY(m_dm && m_inst);
    }
    void cleanupTestCase() { FreeOdbcLibraries(); }

    // A fresh state also restarts the fake's environment numbering, which is why the first handle
    // of a test can be expected as env1.
    void init()
    {
        *m_dm = FakeOdbcState();
        *m_inst = FakeOdbcState();
    }

    void tableInBindingOrder()
    {
        QByteArrayList names;
        for (const OdbcBinding::EntryPoint *slot : OdbcBinding::bindingTable()) {
            names << slot->name();
            QVERIFY2(slot->bound(), slot->name());
            // The name is already appended here, so sizes 1 to 3 are the installer's slots and the
            // driver manager's start at 4.
            const bool installer = names.size() <= 3;
            QCOMPARE(slot->library(),
                     installer ? OdbcBinding::Library::Installer
                               : OdbcBinding::Library::DriverManager);
        }
        QCOMPARE(names, installerNames + driverManagerNames);
    }

    void boundSlotsReachTheLibraries()
    {
        // SQL_ERROR and 0 are also what released slots return, so the return values alone would
        // not prove that a call arrived; the logs checked below do.
        QCOMPARE(OdbcBinding::SQLTables(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
                 SQLRETURN(SQL_ERROR));
        QCOMPARE(OdbcBinding::SQLConfigDataSource(nullptr, 0, "x", "y"), BOOL(0));
        QCOMPARE(takeCalls(m_dm), QByteArrayList{"SQLTables"});
        QCOMPARE(takeCalls(m_inst), QByteArrayList{"SQLConfigDataSource"});
    }

    // The reader asks for record 1, 2 and so on until a call yields none, so n records on a valid
    // handle cost n + 1 calls: three records take 4. An invalid handle ends it at the first call.
    void diagnostics_data()
    {
        QTest::addColumn<QByteArrayList>("records");
        QTest::addColumn<SQLSMALLINT>("handleType");
        QTest::addColumn<bool>("validHandle");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("calls");

        // Longer than the 1000-byte buffer the reader passes but within the fake's 1300, so the
        // cut happens on the way out: 999 characters and the terminating null remain.
        const QByteArray long1200(1200, 'x');
        const QByteArray exactly999(999, 'y');
        QTest::newRow("no records")
            << QByteArrayList{} << SQLSMALLINT(SQL_HANDLE_ENV) << true << QStringList{} << 1;
        QTest::newRow("three in record order")
            << QByteArrayList{"first", "second", "third"} << SQLSMALLINT(SQL_HANDLE_ENV) << true
            << QStringList{"first", "second", "third"} << 4;
        QTest::newRow("long message cut, the next still shown")
            << QByteArrayList{long1200, "next"} << SQLSMALLINT(SQL_HANDLE_ENV) << true
            << QStringList{QString(999, 'x'), "next"} << 3;
        QTest::newRow("999 characters shown whole")
            << QByteArrayList{exactly999} << SQLSMALLINT(SQL_HANDLE_ENV) << true
            << QStringList{QString::fromLatin1(exactly999)} << 2;
        QTest::newRow("non-ASCII text")
            << QByteArrayList{"Chyba: tabulka \xc5\xa1\xc3\xa9"} << SQLSMALLINT(SQL_HANDLE_ENV)
            << true << QStringList{QString::fromUtf8("Chyba: tabulka šé")} << 2;
        QTest::newRow("handle type passed through")
            << QByteArrayList{"on a connection"} << SQLSMALLINT(SQL_HANDLE_DBC) << true
            << QStringList{"on a connection"} << 2;
        QTest::newRow("invalid handle") << QByteArrayList{"never"} << SQLSMALLINT(SQL_HANDLE_ENV)
                                        << false << QStringList{} << 1;
    }
    void diagnostics()
    {
        QFETCH(QByteArrayList, records);
        QFETCH(SQLSMALLINT, handleType);
        QFETCH(bool, validHandle);
        QFETCH(QStringList, boxes);
        QFETCH(int, calls);

        SQLHANDLE env = SQL_NULL_HANDLE;
        if (validHandle)
            OdbcBinding::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        m_dm->diagCount = int(records.size());
        for (int i = 0; i < records.size(); ++i)
            setText(m_dm->diag[i], sizeof m_dm->diag[i], records[i]);
        takeCalls(m_dm);

        DialogScript dialogs;
        ShowOdbcDiagnostics(handleType, env);
        QCOMPARE(dialogs.texts(), boxes);
        for (const DialogScript::Shown &s : dialogs.shown()) {
            QCOMPARE(s.title, QStringLiteral("Warning"));
            QCOMPARE(s.icon, QMessageBox::Warning);
            QCOMPARE(s.buttons, QStringList{"OK"});
        }

        QByteArrayList expected;
        const QByteArray handleName = validHandle ? "env1" : "null";
        for (int record = 1; record <= calls; ++record)
            expected << "SQLGetDiagRec " + QByteArray::number(handleType) + " " + handleName + " "
                    + QByteArray::number(record) + " 1000";
        const QByteArrayList got = takeCalls(m_dm);
        QCOMPARE(got, expected);
    }

    // After the release no slot points into a library: a call fails and shows nothing.
    void releasedSlotsActAsFailedCalls()
    {
        DialogScript dialogs;
        FreeOdbcLibraries();
        for (const OdbcBinding::EntryPoint *slot : OdbcBinding::bindingTable())
            QVERIFY2(!slot->bound(), slot->name());
        // Starts as null and must still be null afterwards: the unbound call reports SQL_ERROR
        // without producing a handle.
        SQLHANDLE out = SQL_NULL_HANDLE;
        QCOMPARE(OdbcBinding::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &out),
                 SQLRETURN(SQL_ERROR));
        QCOMPARE(out, SQLHANDLE(SQL_NULL_HANDLE));
        QCOMPARE(OdbcBinding::SQLManageDataSources(nullptr), BOOL(0));
        ShowOdbcDiagnostics(SQL_HANDLE_ENV, nullptr);
        FreeOdbcLibraries();
        QCOMPARE(dialogs.texts(), QStringList());

        // init() writes through the state pointers before the next test, and the old ones led into
        // the released libraries, so both are fetched again.
        LoadOdbcLibraries();
        m_dm = fakeStateOf("libodbc.so.2");
        m_inst = fakeStateOf("libodbcinst.so.2");
        QVERIFY(m_dm && m_inst);
        QVERIFY(OdbcBinding::SQLManageDataSources.bound());
    }

    // Each scenario runs in a process of its own, which finds the libraries that
    // LD_LIBRARY_PATH leads it to.
    void loading_data()
    {
        // The path lists directories in search order, so a broken one placed before full is found
        // first for its library. The installer is tried before the driver manager: its box lacks
        // the suffix the probe adds once the driver manager is loaded, even where full provides
        // one.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArrayList>("lines");

        const QByteArrayList all = installerNames + driverManagerNames;
        // The installer goes before the driver manager, and both unload lines must fall between
        // the probe's own two, that is, inside FreeOdbcLibraries().
        const QByteArrayList releases
            = {"freeing", "unloaded libodbcinst", "unloaded libodbc", "freed"};
        QTest::newRow("both present")
            << "full" << QByteArrayList{boundLine(all), "active 1 sources 0"} + releases;
        QTest::newRow("installer missing") << "broken-inst:full"
                                           << QByteArrayList{"box Nenactena libodbcinst.so.2",
                                                             boundLine(driverManagerNames),
                                                             "active 1 sources 0",
                                                             "freeing",
                                                             "unloaded libodbc",
                                                             "freed"};
        // The environment still counts as active although its driver manager calls fail, and the
        // list stays empty.
        QTest::newRow("driver manager missing")
            << "broken-dm:full"
            << QByteArrayList{"box Nenactena libodbc.so.2", boundLine(installerNames),
                              "active 1 sources 0",         "freeing",
                              "unloaded libodbcinst",       "freed"};
        QTest::newRow("both missing") << "broken-inst:broken-dm"
                                      << QByteArrayList{"box Nenactena libodbcinst.so.2",
                                                        "box Nenactena libodbc.so.2",
                                                        boundLine({}),
                                                        "active 1 sources 0",
                                                        "freeing",
                                                        "freed"};
        // Absent names leave their slots unbound without a box: 5 of the 26 are taken out and the
        // other 21 still bind.
        QByteArrayList lacking = all;
        for (const char *name : {"SQLManageDataSources", "SQLDataSources", "SQLGetDiagRec",
                                 "SQLColumns", "SQLDescribeCol"})
            lacking.removeAll(name);
        QTest::newRow("names lacking")
            << "lacking" << QByteArrayList{boundLine(lacking), "active 1 sources 0"} + releases;
    }
    void loading()
    {
        QFETCH(QString, path);
        QFETCH(QByteArrayList, lines);

        // Turns a:b into the two full directories under ODBC_FAKES, with a colon between them and
        // none in front.
        QString dirs;
        for (const QString &dir : path.split(':'))
            dirs += (dirs.isEmpty() ? "" : ":") + QStringLiteral(ODBC_FAKES "/") + dir;
        QProcess probe;
        // The loader reads LD_LIBRARY_PATH when a process starts, so it is set for the child;
        // setting it here would come too late for this process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), dirs);
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(ODBC_PROBE), {});
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QByteArrayList got = probe.readAllStandardOutput().split('\n');
        got.removeAll(QByteArray());
        QCOMPARE(got, lines);
    }

private:
    FakeOdbcState *m_dm = nullptr;
    FakeOdbcState *m_inst = nullptr;
};

QTEST_MAIN(TestOdbc)
#include "tst_odbc.moc"
