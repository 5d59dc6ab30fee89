/*
 * Opens a database twice against a driver manager that lacks the entry points, and checks that
 * each attempt ends in the load error and leaves the database unconnected. The second attempt
 * shows that a failed load is reported again rather than remembered as done.
 */
#include "dataaccess/sddatabase.h"
#include "platform/exception.h"
#include "tests/dataaccess/logins.h"

#include <QTest>

// Runs with a driver manager on the library path that lacks the entry points.
class TestOdbcLoading : public QObject
{
    Q_OBJECT

private slots:
    void incompleteDriverManagerIsNotLoaded()
    {
        TSDDatabase db;
        db.setDatabaseName(QStringLiteral("5"));
        db.setRemoteDatabase("AnySource");
        for (int attempt = 0; attempt < 2; ++attempt) {
            DialogScript script;
            answerLogin(script, QStringLiteral("u"), QStringLiteral("p"));
            try {
                db.Open();
                QFAIL("opened without a driver manager");
            } catch (const Exception &e) {
                QCOMPARE(e.message(), QStringLiteral("Error loading library 'libodbc.so.2'"));
            }
            QVERIFY(!db.Connected());
        }
    }
};

QTEST_MAIN(TestOdbcLoading)
#include "tst_odbcloading.moc"
