/*
 * Checks how sqlServerConnectionString turns a target, a user name and a password into a FreeTDS
 * connection string, and which values it refuses with an exception. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name without the suffix once for each row. One
 * table pairs the inputs with the exact bytes expected, the other with the exact message of the
 * exception.
 */
#include "dataaccess/sqlserver/sqlserverlogin.h"
#include "platform/exception.h"

#include <QTest>

class TestSqlServerLogin : public QObject
{
    Q_OBJECT

private slots:
    void connectionString_data()
    {
        // The target is a server name, with a database after a colon if one is wanted. Inputs are
        // UTF-8, the expected string is Latin-1. The names given here must match the QFETCH
        // variables in the test slot.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "DRIVER=FreeTDS;ClientCharset=UTF-8;";
        QTest::newRow("server") << QByteArray("SRV01") << QByteArray("sa") << QByteArray("pw")
                                << head + "SERVER=SRV01;UID=sa;PWD=pw;";
        QTest::newRow("server and database")
            << QByteArray("SRV01:Payroll") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER=SRV01;DATABASE=Payroll;UID=sa;PWD=pw;";
        // With nothing after the colon the DATABASE attribute is left out, just as for a target
        // without a colon.
        QTest::newRow("empty database") << QByteArray("SRV01:") << QByteArray("sa")
                                        << QByteArray("pw") << head + "SERVER=SRV01;UID=sa;PWD=pw;";
        QTest::newRow("database after the first colon")
            << QByteArray("SRV01:Pay:roll") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER=SRV01;DATABASE=Pay:roll;UID=sa;PWD=pw;";
        // The port belongs to the server value and follows a comma, so the colon stays free to
        // mark the database.
        QTest::newRow("host and port")
            << QByteArray("10.0.0.5,1433") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER=10.0.0.5,1433;UID=sa;PWD=pw;";
        // A semicolon would end the attribute, so the whole value goes into braces. The inner
        // UID=admin then stays part of the server name, and UID=sa is the login.
        QTest::newRow("attribute in the server name")
            << QByteArray("SRV01;UID=admin") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER={SRV01;UID=admin};UID=sa;PWD=pw;";
        QTest::newRow("attribute in the database name")
            << QByteArray("SRV01:x;DRIVER=/tmp/evil.so") << QByteArray("sa") << QByteArray("pw")
            << head + "SERVER=SRV01;DATABASE={x;DRIVER=/tmp/evil.so};UID=sa;PWD=pw;";
        QTest::newRow("equals and semicolon in the password")
            << QByteArray("SRV01") << QByteArray("sa") << QByteArray("a=b;DATABASE=master")
            << head + "SERVER=SRV01;UID=sa;PWD={a=b;DATABASE=master};";
        // A value that starts with an opening brace would itself read as a braced one, so it is
        // wrapped too. The brace inside is not doubled: {sa becomes {{sa} and {{pw becomes {{{pw}.
        QTest::newRow("opening brace")
            << QByteArray("SRV01") << QByteArray("{sa") << QByteArray("{{pw")
            << head + "SERVER=SRV01;UID={{sa};PWD={{{pw};";
        // The driver does not undo doubled braces: a closing brace goes as typed.
        QTest::newRow("closing braces")
            << QByteArray("SRV}01") << QByteArray("s}a}") << QByteArray("{pw}}")
            << head + "SERVER=SRV}01;UID=s}a};PWD={{pw}}};";
        // Empty credentials keep their attributes with nothing after the equals sign, whereas an
        // empty database drops its attribute.
        QTest::newRow("empty credentials") << QByteArray("SRV01") << QByteArray() << QByteArray()
                                           << head + "SERVER=SRV01;UID=;PWD=;";
        // The driver takes the string for Latin-1 until it has logged on.
        QTest::newRow("Latin-1") << QByteArray("SRV01:Caf\xc3\xa9s") << QByteArray("M\xc3\xbcller")
                                 << QByteArray("h\xc3\xa9sl\xc3\xb3\xc3\xbf")
                                 << head
                + "SERVER=SRV01;DATABASE=Caf\xe9s;UID=M\xfcller;PWD=h\xe9sl\xf3\xff;";
        // The limit counts characters, not bytes: 128 times a two-byte character is 256 bytes of
        // UTF-8, yet it is accepted and comes out as 128 bytes of Latin-1.
        const QByteArray longest = QByteArray("\xc3\xa9").repeated(128);
        QTest::newRow("longest value")
            << QByteArray("SRV01") << QByteArray("sa") << longest
            << head + "SERVER=SRV01;UID=sa;PWD=" + QByteArray("\xe9").repeated(128) + ";";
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
        // Inside braces, "};" would end the value early: PWD={x};UID={admin} would read as two
        // attributes. As no escape exists for it, the value is refused.
        QTest::newRow("password")
            << QByteArray("SRV01") << QByteArray("sa") << QByteArray("x};UID={admin")
            << "The password holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("user") << QByteArray("SRV01") << QByteArray("sa};") << QByteArray("pw")
                              << "The user name holds \"};\", which the FreeTDS driver cannot take";
        // The target is split at the colon first, so the message names the server part and not the
        // database.
        QTest::newRow("server")
            << QByteArray("S};PORT=1:db") << QByteArray("sa") << QByteArray("pw")
            << "The server name holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("database")
            << QByteArray("SRV01:db};") << QByteArray("sa") << QByteArray("pw")
            << "The database name holds \"};\", which the FreeTDS driver cannot take";
        QTest::newRow("password beyond Latin-1")
            << QByteArray("SRV01") << QByteArray("sa") << QByteArray("h\xc4\x8d\xe2\x82\xac")
            << "The password holds a character beyond Latin-1, which the FreeTDS driver cannot "
               "take";
        QTest::newRow("server beyond Latin-1")
            << QByteArray("\xe6\x9c\x8d:db") << QByteArray("sa") << QByteArray("pw")
            << "The server name holds a character beyond Latin-1, which the FreeTDS driver "
               "cannot take";
        QTest::newRow("user name too long")
            << QByteArray("SRV01") << QByteArray(129, 'u') << QByteArray("pw")
            << "The user name is longer than 128 characters, which the FreeTDS driver cannot take";
        // One character more than the limit. The "SRV01:" in front does not count, as the length
        // is that of the database name alone.
        QTest::newRow("database name too long")
            << "SRV01:" + QByteArray("\xc3\xa9").repeated(129) << QByteArray("sa")
            << QByteArray("pw")
            << "The database name is longer than 128 characters, which the FreeTDS driver cannot "
               "take";
    }
    void valueTheDriverCannotTake()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(QString, message);
        try {
            sqlServerConnectionString(target, user, password);
            // Reached only when the call returned without throwing.
            QFAIL("the value went into the connection string");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), message);
            // A new row needs a password that is not empty and does not occur in the message by
            // chance, since contains() is true for an empty string.
            QVERIFY(!e.message().contains(QString::fromUtf8(password))); // never shown
        }
    }
};

QTEST_APPLESS_MAIN(TestSqlServerLogin)
#include "tst_sqlserverlogin.moc"
