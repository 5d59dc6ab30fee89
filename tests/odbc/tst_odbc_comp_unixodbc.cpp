/*
 * Runs the environment component against the real unixODBC, with SQLite sources written to a
 * private configuration. The configuration comes first, then the libraries are mapped and bound;
 * the cases start from emptied files, add the sources they need and open the environment to
 * compare both lists. Release goes the other way round, libraries before configuration.
 */
#include "odbc/odbc.h"
#include "odbc/odbc_comp.h"
#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"

#include <QTest>

#include <memory>

// unixODBC reads ODBCSYSINI once per process, so the test keeps one private configuration and
// rewrites its files between cases.
class TestOdbcCompUnixOdbc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to precede the first use of unixODBC, which would otherwise settle on another
        // configuration for the rest of the process.
        m_odbc = std::make_unique<OdbcFixture>();
        QVERIFY(keepOdbcMapped());
        DialogScript dialogs;
        LoadOdbcLibraries();
        QCOMPARE(dialogs.texts(), QStringList());
        for (const OdbcBinding::EntryPoint *slot : OdbcBinding::bindingTable())
            QVERIFY2(slot->bound(), slot->name());
    }
    void cleanupTestCase()
    {
        FreeOdbcLibraries();
        m_odbc.reset();
    }
    void init() { m_odbc->removeAll(); }

    void listsUserAndSystemSources_data()
    {
        QTest::addColumn<TOdbcVerze>("verze");
        QTest::newRow("ODBC 2") << OdbcVer2;
        QTest::newRow("ODBC 3") << OdbcVer3;
    }
    void listsUserAndSystemSources()
    {
        QFETCH(TOdbcVerze, verze);
        const QString dir = m_odbc->dir();
        m_odbc->addSqlite("Ucty", dir + "/ucty.db");
        m_odbc->addSqlite("Sklad", dir + "/sklad.db");
        m_odbc->addSqlite("Mzdy", dir + "/mzdy.db", true);

        DialogScript dialogs;
        TOdbcEnv env;
        env.setVerze(verze);
        env.Open();
        QVERIFY(env.Active());
        QVERIFY(env.handle() != SQL_NULL_HENV);
        QCOMPARE(dialogs.texts(), QStringList());
        // The two user sources come before Mzdy, the system one added with true, and the
        // description is the driver's name.
        QCOMPARE(env.dataSources(), (QByteArrayList{"Ucty", "Sklad", "Mzdy"}));
        QCOMPARE(env.descriptions(), (QByteArrayList{"SQLite3", "SQLite3", "SQLite3"}));

        // Read afresh at the next activation, never appended to.
        m_odbc->removeAll();
        // With Ucty, Sklad and Mzdy gone, one name must remain; a list that was appended to would
        // hold four.
        m_odbc->addSqlite("Nove", dir + "/nove.db", true);
        env.Close();
        QVERIFY(!env.Active());
        env.Open();
        QCOMPARE(env.dataSources(), QByteArrayList{"Nove"});
        QCOMPARE(env.descriptions(), QByteArrayList{"SQLite3"});
    }

    void noSourcesConfigured()
    {
        TOdbcEnv env;
        env.Open();
        QVERIFY(env.Active());
        QVERIFY(env.dataSources().isEmpty());
        QVERIFY(env.descriptions().isEmpty());
    }

private:
    std::unique_ptr<OdbcFixture> m_odbc;
};

QTEST_MAIN(TestOdbcCompUnixOdbc)
#include "tst_odbc_comp_unixodbc.moc"
