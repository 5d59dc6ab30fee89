#include "exception.h"
#include "sqlserverlogin.h"

#include <QTest>

class TestSqlServerLogin : public QObject
{
    Q_OBJECT

private slots:
    void connectionString_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "DRIVER={FreeTDS};";
        QTest::newRow("server") << QByteArray("SRV01") << QByteArray("sa") << QByteArray("pw")
                                << head + "SERVER={SRV01};UID={sa};PWD={pw};";
        QTest::newRow("server and database")
            << QByteArray("SRV01:Payroll") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={SRV01};DATABASE={Payroll};UID={sa};PWD={pw};";
        QTest::newRow("empty database")
            << QByteArray("SRV01:") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={SRV01};UID={sa};PWD={pw};";
        QTest::newRow("database after the first colon")
            << QByteArray("SRV01:Pay:roll") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={SRV01};DATABASE={Pay:roll};UID={sa};PWD={pw};";
        QTest::newRow("host and port")
            << QByteArray("10.0.0.5,1433") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={10.0.0.5,1433};UID={sa};PWD={pw};";
        QTest::newRow("attribute in the server name")
            << QByteArray("SRV01;UID=admin") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={SRV01;UID=admin};UID={sa};PWD={pw};";
        QTest::newRow("attribute in the database name")
            << QByteArray("SRV01:x;DRIVER=/tmp/evil.so") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={SRV01};DATABASE={x;DRIVER=/tmp/evil.so};UID={sa};PWD={pw};";
        QTest::newRow("equals and semicolon in the password")
            << QByteArray("SRV01") << QByteArray("sa") << QByteArray("a=b;DATABASE=master")
            << head + "SERVER={SRV01};UID={sa};PWD={a=b;DATABASE=master};";
        QTest::newRow("opening brace")
            << QByteArray("SRV01") << QByteArray("{sa") << QByteArray("{{pw")
            << head + "SERVER={SRV01};UID={{sa};PWD={{{pw};";
        QTest::newRow("closing braces doubled")
            << QByteArray("SRV}01") << QByteArray("s}a}") << QByteArray("}pw}}")
            << head + "SERVER={SRV}}01};UID={s}}a}}};PWD={}}pw}}}}};";
        QTest::newRow("empty credentials") << QByteArray("SRV01") << QByteArray() << QByteArray()
                                           << head + "SERVER={SRV01};UID={};PWD={};";
        QTest::newRow("bytes beyond ASCII")
            << QByteArray("SRV01:Mzdy\xc4\x8d") << QByteArray("M\xc3\xbcller")
            << QByteArray("\xe2\x82\xac")
            << head
                + "SERVER={SRV01};DATABASE={Mzdy\xc4\x8d};UID={M\xc3\xbcller};PWD={\xe2\x82\xac};";
    }
    void connectionString()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, expected);
        QCOMPARE(sqlServerConnectionString(target, user, password), expected);
    }

    void valueTheDriverCannotTake_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("password")
            << QByteArray("SRV01") << QByteArray("sa") << QByteArray("x};UID={admin")
            << "The password holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("user") << QByteArray("SRV01") << QByteArray("sa};") << QByteArray("pw")
                              << "The user name holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("server")
            << QByteArray("S};PORT=1:db") << QByteArray("sa") << QByteArray("pw")
            << "The server name holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("database")
            << QByteArray("SRV01:db};") << QByteArray("sa") << QByteArray("pw")
            << "The database name holds \"};\", which the FreeTDS driver cannot take";
    }
    void valueTheDriverCannotTake()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(QString, message);
        try {
            sqlServerConnectionString(target, user, password);
            QFAIL("the value went into the connection string");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), message);
            QVERIFY(!e.message().contains(QString::fromUtf8(password))); // never shown
        }
    }
};

QTEST_APPLESS_MAIN(TestSqlServerLogin)
#include "tst_sqlserverlogin.moc"
