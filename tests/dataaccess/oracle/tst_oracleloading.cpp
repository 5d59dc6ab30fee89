#include "dataaccess/clientconnection.h"
#include "platform/exception.h"

#include <QTest>

// Run once with no client library on the search path, once with one that lacks an entry
// point; the expected message comes with the test's registration.
class TestOracleLoading : public QObject
{
    Q_OBJECT

private slots:
    void loadingMessage()
    {
        const QString expected = qEnvironmentVariable("TARNIX_EXPECTED_LOAD_ERROR");
        QVERIFY(!expected.isEmpty());
        // Each attempt binds afresh: a client installed later is found by the next logon.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                connectOracle("ORCL", "scott", "tiger");
                QFAIL("the logon went ahead without a client library");
            } catch (const Exception &e) {
                QCOMPARE(e.message(), expected);
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestOracleLoading)
#include "tst_oracleloading.moc"
