/*
 * Opens MS SQL connections through the FreeTDS driver to a TdsListener on a loopback port and
 * checks the error texts, the login record, the result grid and the batches that reached the
 * server. openError() makes one logon attempt, and the listener's mode decides how far it gets:
 * cut off at once, cut off after the login record, or served. Cases that must fail before any
 * logon ask untouched() afterwards. An OdbcFixture is set up before a case connects, and the case
 * that rewrites the driver list reruns itself in a child process.
 */
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "platform/exception.h"
#include "tests/dataaccess/sqlserver/tdslistener.h"
#include "tests/support/dialogscript.h"
#include "tests/support/loginanswer.h"
#include "tests/support/odbcfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

// The MS SQL kind with the FreeTDS driver installed on this machine, through the connection
// component as the SQL window uses it.
namespace {

// Opens a connection of kind MS SQL to the target, answering the login; returns the message
// it failed with, or a null string.
QString openError(const QByteArray &target, const QString &user = QStringLiteral("sa"),
                  const QString &password = QStringLiteral("secret"))
{
    // The counter gives each attempt a database name of its own within the process.
    static int names = 0;
    DialogScript dialogs;
    answerLogin(dialogs, user, password);
    TSDDatabase db;
    db.setDatabaseName(QString::number(++names));
    db.setServerType(stSQLServer);
    db.setRemoteDatabase(target);
    try {
        db.Open();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

QByteArray loopback(quint16 port, const QByteArray &database = {})
{
    QByteArray target = "127.0.0.1," + QByteArray::number(port);
    if (!database.isNull())
        target += ":" + database;
    return target;
}

void writeDrivers(const OdbcFixture &odbc, const QByteArray &text)
{
    // Replaces the fixture's driver list. This has to happen before the process opens its first
    // connection, since the list is read once.
    QFile file(odbc.dir() + QStringLiteral("/odbcinst.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// The driver manager keeps the driver registry it has read for the rest of the process, so a
// case that changes the registry runs in a process of its own.
bool inChild()
{
    return qEnvironmentVariableIsSet("TARNIX_TEST_CHILD");
}

// Runs the current case again in a child process and checks that it passed there.
void runInChild()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable set, inChild() is true in the new process, so the case does its real work
    // there instead of starting yet another child.
    env.insert(QStringLiteral("TARNIX_TEST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument has the form "function:row", for example "driverNotInstalled:file missing", and
    // selects just that data row. It is passed as one list element, so the space in the row's name
    // does no harm.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                             QLatin1String(QTest::currentDataTag()))});
    QVERIFY(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    // A crash and a failed check both count as failure, and the child's whole output becomes the
    // message, as its details would otherwise be lost.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
}

} // namespace

class TestSqlServer : public QObject
{
    Q_OBJECT

private slots:
    void nothingListens()
    {
        OdbcFixture odbc;
        const QString message = openError(loopback(closedPort()));
        // The prefix shows that the message comes from the driver and not from a check made before
        // the driver was asked.
        QVERIFY2(message.startsWith(QLatin1String("[FreeTDS]")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("Unable to connect")), qPrintable(message));
    }

    // What the driver sends as the login: every value whole, none adding an attribute.
    void loginArrivesWhole_data()
    {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QByteArray("Payroll") << "sa"
                               << "secret";
        // A null database adds nothing to the target, and the login record's database field must
        // then be empty.
        QTest::newRow("no database") << QByteArray() << "sa"
                                     << "secret";
        // These values look like further attributes of a connection string. They must arrive as
        // plain text and neither change the user nor pick another database.
        QTest::newRow("attributes inside values") << QByteArray("Pay;UID=admin") << "us;er=x"
                                                  << "pw;DATABASE={master";
        QTest::newRow("opening braces and equals") << QByteArray("{db") << "{sa"
                                                   << "=a{b=";
        QTest::newRow("closing braces") << QByteArray("d}b}") << "}s}a"
                                        << "p}w}}";
        // Semicolons and closing braces pass in this order; the reverse pair "};" is refused for a
        // password, see valueRefusedBeforeLogon_data().
        QTest::newRow("closing brace and semicolon") << QByteArray("d;}b") << "s;}a"
                                                     << "{p}w}";
        // Spaces at either end belong to the value and must not be trimmed.
        QTest::newRow("spaces and backslashes") << QByteArray(" d\\b ") << " sa "
                                                << " p\\ w ";
        // The password ends in U+00FF, the last Latin-1 character; anything higher is refused
        // before the logon.
        QTest::newRow("Latin-1") << QByteArray("Caf\xc3\xa9s") << "M\u00fcller"
                                 << "h\u00e9sl\u00f3\u00ff";
    }
    void loginArrivesWhole()
    {
        QFETCH(QByteArray, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        OdbcFixture odbc;
        // The default mode, ReadLogin, hangs up after the login record, so a failed logon is the
        // expected outcome here.
        TdsListener server;
        // The driver's own failure once the listener hangs up: the login went out.
        const QString error = openError(loopback(server.port(), database), user, password);
        QVERIFY2(error.startsWith(QLatin1String("[FreeTDS]")), qPrintable(error));
        // Waits for the listener's thread to end, so the record is complete when it is compared.
        const TdsListener::Login &login = server.login();
        QVERIFY(login.received);
        QCOMPARE(login.user, user);
        QCOMPARE(login.password, password);
        QCOMPARE(login.database, QString::fromUtf8(database));
    }

    // A session with a server that accepts the login: version data, grid, refusal and errors.
    void session()
    {
        OdbcFixture odbc;
        TdsListener server(TdsListener::Serve);
        DialogScript dialogs;
        answerLogin(dialogs, QStringLiteral("sa"), QStringLiteral("secret"));
        TSDDatabase db;
        db.setDatabaseName(QStringLiteral("815"));
        db.setServerType(stSQLServer);
        db.setRemoteDatabase(loopback(server.port(), "Payroll"));
        db.Open();
        // The server's report has three lines; only the first is kept, without the space at its
        // end.
        QCOMPARE(db.serverVersion(),
                 QStringLiteral("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)"));
        QCOMPARE(db.serverVersionNumber(), 15u << 16); // SQL_DBMS_VER "15.00.2000"
        QVERIFY(db.clientVersionNumber() != 0);        // the driver's own version

        TSDQuery query;
        query.setDatabaseName(db.DatabaseName());
        query.setSQL("SELECT id, name FROM t");
        query.Open();
        const ResultModel *model = query.model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("one"));

        // Runs a statement on the same query object, so each call also shows that the query still
        // works after the failure before it. A null string means the open succeeded.
        auto failure = [&](const QByteArray &sql) {
            query.setSQL(sql);
            try {
                query.Open();
            } catch (const Exception &e) {
                return e.message();
            }
            return QString();
        };
        // The driver tells a statement without a result set only once it has run.
        QCOMPARE(failure("INSERT INTO t VALUES (3)"),
                 QStringLiteral("Error creating cursor handle"));
        QCOMPARE(failure("SELECT * FROM missing"),
                 QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'missing'."));
        // The bytes are UTF-8 and must reach the server as the characters themselves. The euro
        // sign lies beyond Latin-1, so statement texts are not bound by the limit on passwords.
        query.setSQL("UPDATE t SET name = 'M\xc3\xbcller \xe2\x82\xac'");
        query.execSql();
        // mid(1) skips the version query sent while connecting. The INSERT is in the list, so it
        // did reach the server although opening it reported an error.
        QCOMPARE(
            server.batches().mid(1),
            (QStringList{"SELECT id, name FROM t", "INSERT INTO t VALUES (3)",
                         "SELECT * FROM missing", "UPDATE t SET name = 'M\u00fcller \u20ac'"}));
        // Closing comes first because login() waits for the connection to end; with the client
        // still connected it would not return.
        db.Close();
        QCOMPARE(server.login().database, QStringLiteral("Payroll"));
    }

    void driverNotInstalled_data()
    {
        QTest::addColumn<QByteArray>("drivers");
        QTest::addColumn<QString>("message");
        // Without a FreeTDS section the message names the plain library file; with one, as in the
        // next row, it names the registered path.
        QTest::newRow("not registered") << QByteArray("[SQLite3]\nDriver = libsqlite3odbc.so\n")
                                        << "Error loading library 'libtdsodbc.so'";
        QTest::newRow("file missing")
            << QByteArray("[FreeTDS]\nDriver = /nonexistent/odbc/libtdsodbc.so\n")
            << "Error loading library '/nonexistent/odbc/libtdsodbc.so'";
    }
    void driverNotInstalled()
    {
        QFETCH(QByteArray, drivers);
        QFETCH(QString, message);
        // The parent only starts the child and takes over its verdict; everything below runs in
        // the child, before it has read any driver list.
        if (!inChild()) {
            runInChild();
            return;
        }
        OdbcFixture odbc;
        writeDrivers(odbc, drivers);
        // Were a logon tried, HangUp would end it at once and record the visit, so the case cannot
        // hang and untouched() would tell.
        TdsListener server(TdsListener::HangUp);
        QCOMPARE(openError(loopback(server.port(), "Payroll")), message);
        QVERIFY(server.untouched()); // no logon was tried
    }

    void valueRefusedBeforeLogon_data()
    {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Inside a braced value "};" reads as the end of the value, and what follows would pass
        // for a new attribute.
        QTest::newRow("closing brace and semicolon")
            << QByteArray() << "x};UID={admin"
            << "The password holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("beyond Latin-1") << QByteArray() << "h\u010d\u20ac"
                                        << "The password holds a character beyond Latin-1, which "
                                           "the FreeTDS driver cannot take";
        // 129 characters are one more than the limit of 128.
        QTest::newRow("too long for the login record")
            << QByteArray(129, 'd') << "secret"
            << "The database name is longer than 128 characters, which the FreeTDS driver "
               "cannot take";
    }
    void valueRefusedBeforeLogon()
    {
        QFETCH(QByteArray, database);
        QFETCH(QString, password);
        QFETCH(QString, message);
        OdbcFixture odbc;
        TdsListener server(TdsListener::HangUp);
        QCOMPARE(openError(loopback(server.port(), database), QStringLiteral("sa"), password),
                 message);
        // The message alone would not show when the refusal came; this shows that no client had
        // connected by then.
        QVERIFY(server.untouched());
    }
};

QTEST_MAIN(TestSqlServer)
#include "tst_sqlserver.moc"
