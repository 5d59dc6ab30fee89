/*
 * Checks how versionNumber() turns version text into one 32-bit number, with the major part in the
 * upper 16 bits and the minor part in the lower 16. Each row gives a text and the two parts
 * expected from it.
 */
#include "dataaccess/versionnumber.h"

#include <QTest>

class TestVersionNumber : public QObject
{
    Q_OBJECT

private slots:
    void parses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("driver manager form") << QByteArray("03.40.0001") << 3 << 40;
        // Whatever follows the second number is ignored, here the 18.
        QTest::newRow("psqlodbc server") << QByteArray("15.0.18") << 15 << 0;
        QTest::newRow("sqlite") << QByteArray("3.40.1") << 3 << 40;
        QTest::newRow("psqlodbc driver") << QByteArray("13.02.0000") << 13 << 2;
        QTest::newRow("sqliteodbc driver") << QByteArray("0.9998") << 0 << 9998;
        QTest::newRow("major only") << QByteArray("8") << 8 << 0;
        QTest::newRow("leading name") << QByteArray("SQLite 3.45") << 3 << 45;
        QTest::newRow("trailing full stop") << QByteArray("12.") << 12 << 0;
        QTest::newRow("letters after") << QByteArray("10.5a-beta") << 10 << 5;
        QTest::newRow("dash not a separator") << QByteArray("10-5") << 10 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("garbage") << QByteArray("n/a") << 0 << 0;
        QTest::newRow("only a full stop") << QByteArray(".") << 0 << 0;
        // Each part stops at 65535, the most 16 bits hold, so a large minor part cannot spill into
        // the major one.
        QTest::newRow("too large saturates")
            << QByteArray("99999999999999999999.123456789") << 65535 << 65535;
        // The length is passed because the literal would otherwise end at the NUL.
        QTest::newRow("embedded NUL") << QByteArray("4\0.7", 4) << 4 << 0;
        // The literal is split because "\xfe2" would be read as a single escape.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe"
                                                  "2.1")
                                    << 2 << 1;
    }
    void parses()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, major);
        QFETCH(int, minor);
        const quint32 number = versionNumber(text);
        QCOMPARE(int(number >> 16), major);
        QCOMPARE(int(number & 0xffff), minor);
    }
};

QTEST_APPLESS_MAIN(TestVersionNumber)
#include "tst_versionnumber.moc"
