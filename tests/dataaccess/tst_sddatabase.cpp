/*
 * Checks the life of a connection: settings, login dialog, opening, closing, the versions it
 * reports and the errors of a refused logon. The dialog is answered by a script: a DialogScript
 * has to exist and answerLogin be called before an Open that gets as far as asking. The first
 * confirmed login of a target is offered to later connections too, so several tests have data
 * sources of their own. Since a refused Open throws, tests that expect one go through openError
 * and compare its text.
 */
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "platform/exception.h"
#include "tests/dataaccess/logins.h"
#include "tests/support/odbcfixture.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

// Opens the connection and returns the message it failed with, or a null string.
QString openError(TSDDatabase &db)
{
    try {
        db.Open();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// The first cell of a one-value query on the connection.
QString scalar(TSDDatabase &db, const QByteArray &sql)
{
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL(sql);
    q.Open();
    return q.model()->index(0, 0).data().toString();
}

// Packs a version as the connection reports it, major in the upper 16 bits and minor in the lower:
// 15.0 gives 15 * 65536 = 983040.
quint32 number(int major, int minor)
{
    return quint32(major) << 16 | quint32(minor);
}

} // namespace

class TestSDDatabase : public QObject
{
    Q_OBJECT

    OdbcFixture m_odbc;
    // Connection names must be unique, so each call of database() takes the next number;
    // duplicateName uses 777 to 779, which this counter does not come near.
    int m_nextName = 1;

    // Returns a closed connection, as the setters refuse a change while it is open.
    std::unique_ptr<TSDDatabase> database(const QByteArray &target, TSDServerType type = stODBC)
    {
        auto db = std::make_unique<TSDDatabase>();
        db->setDatabaseName(QString::number(m_nextName++));
        db->setServerType(type);
        db->setRemoteDatabase(target);
        return db;
    }
    void needPostgres()
    {
        if (!OdbcFixture::postgresAvailable())
            QSKIP("no PostgreSQL server (run through ctest)");
    }

private slots:
    void initTestCase()
    {
        // Separate names for the same kind of source keep the logins remembered for one test out
        // of another.
        for (const char *name : {"Lite", "Lite2", "LiteCancel", "LiteTwo"})
            m_odbc.addSqlite(QString::fromLatin1(name),
                             m_odbc.dir() + QStringLiteral("/%1.db").arg(QLatin1String(name)));
        // SQLite creates a missing file but not a missing folder, so connecting to this source
        // fails.
        m_odbc.addRaw(QStringLiteral("Unopenable"),
                      "Driver = SQLite3\nDatabase = " + QFile::encodeName(m_odbc.dir())
                          + "/no/such/folder/x.db\n");
        for (const char *name : {"Pg", "PgWrong", "PgTwo", "PgSecret"})
            m_odbc.addPostgres(QString::fromLatin1(name));
    }

    void defaults()
    {
        TSDDatabase db;
        QCOMPARE(db.SessionName(), QStringLiteral("Default"));
        QVERIFY(db.LoginPrompt());
        QVERIFY(db.KeepConnection());
        QVERIFY(!db.Connected());
        QCOMPARE(db.ServerType(), stODBC);
        QVERIFY(db.serverVersion().isEmpty());
        QCOMPARE(db.serverVersionNumber(), 0u);
    }

    void emptyTargetFailsBeforeTheDialog_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("ODBC") << int(stODBC);
        QTest::newRow("MS SQL") << int(stSQLServer);
        QTest::newRow("Oracle") << int(stOracle);
    }
    void emptyTargetFailsBeforeTheDialog()
    {
        QFETCH(int, type);
        // No answer is prepared: the check of the target has to come before the dialog.
        DialogScript script;
        auto db = database({}, TSDServerType(type));
        QCOMPARE(openError(*db), QStringLiteral("Name of remote database missing"));
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!db->Connected());
    }

    void loginShowsAliasAndConnects()
    {
        DialogScript script;
        auto db = database("Lite");
        SeenLogin seen;
        // SQLite asks for no login, so any name and password get through; the name typed still
        // becomes userName. What the dialog shows as database is the connection's name, not the
        // target Lite.
        answerLogin(script, QStringLiteral("alice"), QStringLiteral("pw"), &seen);
        db->Open();
        QVERIFY(db->Connected());
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).title, QStringLiteral("Database Login"));
        QCOMPARE(seen.database, db->DatabaseName());
        QCOMPARE(db->userName(), QStringLiteral("alice"));
        db->Open(); // open already: no second dialog
        QCOMPARE(script.shown().size(), 1);
    }

    void cancelKeepsTheRememberedName()
    {
        DialogScript script;
        auto db = database("LiteCancel");
        answerLogin(script, QStringLiteral("first"), QString());
        db->Open();
        db->Close();
        SeenLogin seen;
        // The false at the end cancels the dialog. What was typed must then be forgotten: the
        // dialog offers the name of the earlier login, and userName keeps it.
        answerLogin(script, QStringLiteral("typed then cancelled"), QStringLiteral("x"), &seen,
                    false);
        QCOMPARE(openError(*db),
                 QStringLiteral("Cannot connect to database '%1'").arg(db->DatabaseName()));
        QVERIFY(!db->Connected());
        QCOMPARE(seen.user, QStringLiteral("first"));
        QVERIFY(seen.focusInPassword);
        QVERIFY(seen.passwordEmpty);
        QCOMPARE(db->userName(), QStringLiteral("first"));
    }

    void sqliteVersion()
    {
        DialogScript script;
        auto db = database("Lite");
        answerLogin(script, QString(), QString());
        db->Open();
        // sqliteodbc reports the SQLite version it was built against (3.39.3 here, while the
        // library loaded may be newer), so only the form and the major number are fixed.
        const quint32 server = db->serverVersionNumber();
        // Major 3 is in the upper half and the minor in the lower: 3.39.3 gives 3 * 65536 + 39 =
        // 196647 and the text "SQLite Release 3.39", without the last part.
        QCOMPARE(server >> 16, 3u);
        QVERIFY(server & 0xffff);
        QCOMPARE(db->serverVersion(), QStringLiteral("SQLite Release 3.%1").arg(server & 0xffff));
        const int loadedMajor
            = scalar(*db, "select sqlite_version()").section(QLatin1Char('.'), 0, 0).toInt();
        QCOMPARE(loadedMajor, 3);
        QVERIFY(db->clientVersionNumber() != 0); // sqliteodbc reports 0.9998 and the like
        // The versions belong to the open connection and go back to empty and zero when it closes.
        db->Close();
        QVERIFY(db->serverVersion().isEmpty());
        QCOMPARE(db->serverVersionNumber(), 0u);
        QCOMPARE(db->clientVersionNumber(), 0u);
    }

    void reconnectToAnotherDataSourceReadsItsVersion()
    {
        needPostgres();
        DialogScript script;
        auto db = database("Lite");
        answerLogin(script, pgUser(), pgPassword());
        db->Open();
        QVERIFY(db->serverVersion().startsWith(QStringLiteral("SQLite Release ")));
        db->Close();
        // Allowed because the connection is closed; the versions read for SQLite must not survive
        // the change of target.
        db->setRemoteDatabase("Pg");
        SeenLogin seen;
        answerLogin(script, pgUser(), pgPassword(), &seen);
        db->Open();
        QCOMPARE(seen.user, pgUser()); // the window's own memory, whatever the target
        // psqlodbc gives the server as "15.0.18": major, a zero, then the server's minor.
        const int serverNumber
            = scalar(*db, "select current_setting('server_version_num')").toInt();
        // server_version_num is major * 10000 + minor: 150018 gives 15, and the expected number is
        // that of 15.0, since the second part of the driver's version is the zero.
        QCOMPARE(db->serverVersionNumber(), number(serverNumber / 10000, 0));
        QCOMPARE(db->serverVersion(),
                 QStringLiteral("PostgreSQL Release %1.0").arg(serverNumber / 10000));
        QVERIFY(db->clientVersionNumber() >> 16 >= 9); // psqlodbc's own version, "13.02.0000"
    }

    void wrongPasswordIsRefusedAndTheUserRemembered()
    {
        needPostgres();
        DialogScript script;
        auto db = database("PgWrong");
        // The name is remembered although the server refuses the login, the password is not: the
        // next dialog offers an empty password field with the focus in it.
        answerLogin(script, pgUser(), QStringLiteral("not-the-password"));
        const QString error = openError(*db);
        QVERIFY2(error.contains(QStringLiteral("password authentication failed")),
                 qPrintable(error));
        QVERIFY(!db->Connected());
        SeenLogin seen;
        answerLogin(script, pgUser(), pgPassword(), &seen);
        db->Open();
        QCOMPARE(seen.user, pgUser());
        QVERIFY(seen.focusInPassword);
        QVERIFY(seen.passwordEmpty);
    }

    void secondConnectionOffersTheFirstLoginOfTheTarget()
    {
        needPostgres();
        DialogScript script;
        auto first = database("PgTwo");
        answerLogin(script, pgUser(), pgPassword());
        first->Open();
        auto second = database("PgTwo");
        // A refused login does not take the place of the confirmed one.
        answerLogin(script, QStringLiteral("someone else"), QStringLiteral("x"));
        QVERIFY(!openError(*second).isEmpty());

        SeenLogin seen;
        auto third = database("pgtwo"); // the same target in other capitals
        answerLogin(script, pgUser(), pgPassword(), &seen);
        third->Open();
        QCOMPARE(seen.user, pgUser()); // the first confirmed login, not the latest
        QVERIFY(seen.focusInPassword);

        SeenLogin fresh;
        // A new connection to a target without an earlier login has no name to offer, so the focus
        // is not in the password.
        auto other = database("LiteTwo");
        answerLogin(script, QString(), QString(), &fresh);
        other->Open();
        QVERIFY(fresh.user.isEmpty());
        QVERIFY(!fresh.focusInPassword);
    }

    void refusedLogons_data()
    {
        QTest::addColumn<QByteArray>("target");
        // A fragment of the message is enough, since the rest comes from the driver or the driver
        // manager and may differ; case is ignored too.
        QTest::addColumn<QString>("part");
        QTest::newRow("database file cannot be opened")
            << QByteArray("Unopenable") << QStringLiteral("[SQLite]connect failed");
        QTest::newRow("unknown data source")
            << QByteArray("NoSuchSource") << QStringLiteral("Data source name not found");
    }
    void refusedLogons()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, part);
        DialogScript script;
        auto db = database(target);
        // An answer is prepared, since these targets fail at the logon itself, after the dialog.
        answerLogin(script, QString(), QString());
        const QString error = openError(*db);
        QVERIFY2(error.contains(part, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(!db->Connected());
        QVERIFY(db->serverVersion().isEmpty());
    }

    void duplicateName()
    {
        TSDDatabase a, b;
        a.setDatabaseName(QStringLiteral("777"));
        b.setDatabaseName(QStringLiteral("778"));
        b.setDatabaseName(QStringLiteral("778")); // its own name again
        try {
            b.setDatabaseName(QStringLiteral("777"));
            QFAIL("duplicate accepted");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), QStringLiteral("Duplicate database name '777'"));
        }
        QCOMPARE(b.DatabaseName(), QStringLiteral("778"));
        {
            TSDDatabase gone;
            gone.setDatabaseName(QStringLiteral("779"));
        }
        b.setDatabaseName(QStringLiteral("779")); // free again once its holder is gone
    }

    void settingsRefusedWhileOpen()
    {
        DialogScript script;
        auto db = database("Lite");
        answerLogin(script, QString(), QString());
        db->Open();
        db->setRemoteDatabase("Lite"); // the same text changes nothing
        db->setServerType(stODBC);
        const QString refusal = QStringLiteral("Cannot perform this operation on an open database");
        // Tells a refusal with exactly this message from a change that goes through or fails
        // otherwise. The lambda is generic because each change passed in has a type of its own.
        auto refused = [&](auto change) {
            try {
                change();
            } catch (const Exception &e) {
                return e.message() == refusal;
            }
            return false;
        };
        QVERIFY(refused([&] { db->setRemoteDatabase("Lite2"); }));
        QVERIFY(refused([&] { db->setServerType(stOracle); }));
        QVERIFY(refused([&] { db->setDatabaseName(QStringLiteral("renamed")); }));
        QCOMPARE(db->RemoteDatabase(), QByteArray("Lite"));
        QCOMPARE(db->ServerType(), stODBC);
        db->Close();
        db->setRemoteDatabase("Lite2");
        QCOMPARE(db->RemoteDatabase(), QByteArray("Lite2"));
    }

    void closeClosesTheQueriesFirst()
    {
        DialogScript script;
        auto db = database("Lite");
        answerLogin(script, QString(), QString());
        db->Open();
        TSDQuery q;
        q.setDatabaseName(db->DatabaseName());
        q.setSQL("select 1 union all select 2");
        q.Open();
        QCOMPARE(q.model()->rowCount(), 2);
        // The query is closed along with its connection and its model is emptied, though the test
        // does not touch q.
        db->Close();
        QVERIFY(!q.Active());
        QCOMPARE(q.model()->rowCount(), 0);
        QCOMPARE(q.model()->columnCount(), 0);
        db->Close(); // closed already: nothing happens

        answerLogin(script, QString(), QString());
        db->Open();
        // q still has its connection name and SQL, so reopening it takes no more than Open.
        q.Open();
        db.reset(); // destroying an open connection closes it
        QVERIFY(!q.Active());
        QCOMPARE(q.model()->rowCount(), 0);
    }

    void passwordReachesNoMessageOrOutput()
    {
        needPostgres();
        const QString secret = pgPassword();
        const QString wrong = QStringLiteral("Wr0ng-%1-Secret").arg(secret);
        QStringList messages;
        // Installing null returns the handler in use, which is put back at the end.
        QtMessageHandler previous = qInstallMessageHandler(nullptr);
        // qInstallMessageHandler takes a plain function pointer, so the lambda can capture nothing
        // and reaches the list through a static.
        static QStringList *qtMessages = nullptr;
        qtMessages = &messages;
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { *qtMessages << m; });

        // The process's own output goes to a file while the logons run.
        QTemporaryFile output;
        QVERIFY(output.open());
        // Text still in the stdio buffers is flushed before each switch, so that it lands on the
        // side where it was written.
        fflush(stdout);
        fflush(stderr);
        // Copies of descriptors 1 and 2 let the real output be restored once the file has taken
        // their place.
        const int savedOut = dup(1), savedErr = dup(2);
        dup2(output.handle(), 1);
        dup2(output.handle(), 2);
        {
            // The block ends while output is still redirected, so what the destructors print is
            // caught too.
            DialogScript script;
            auto db = database("PgSecret");
            answerLogin(script, pgUser(), wrong);
            messages << openError(*db);
            auto lite = database("NoSuchSource");
            answerLogin(script, QStringLiteral("u"), wrong);
            messages << openError(*lite);
            answerLogin(script, pgUser(), secret);
            messages << openError(*db);
            QVERIFY(db->Connected());
            messages << db->serverVersion() << script.texts();
        }
        fflush(stdout);
        fflush(stderr);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
        qInstallMessageHandler(previous);

        // The redirected descriptors share the file's offset, which stands at the end after the
        // writing.
        output.seek(0);
        messages << QString::fromUtf8(output.readAll());
        // The driver's own communication logs, where it keeps them.
        for (const QFileInfo &log :
             QDir(QDir::tempPath()).entryInfoList({QStringLiteral("psqlodbc_*.log")})) {
            QFile f(log.filePath());
            if (f.open(QIODevice::ReadOnly))
                messages << QString::fromUtf8(f.readAll());
        }
        // Guards against a loop that passes because nothing was collected.
        QVERIFY(messages.size() >= 4);
        for (const QString &m : messages) {
            QVERIFY2(!m.contains(secret), qPrintable(m.left(200)));
            QVERIFY2(!m.contains(wrong), qPrintable(m.left(200)));
        }
    }
};

// The login dialog needs an application object, which QTEST_MAIN creates before the tests.
QTEST_MAIN(TestSDDatabase)
#include "tst_sddatabase.moc"
