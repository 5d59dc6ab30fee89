#include "dataaccess/clientconnection.h"
#include "platform/exception.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/sqlwindowtest.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace SqlWindowTest;

namespace {

const QString oracleMissing
    = QStringLiteral("Error loading library 'libclntsh.so, libclntsh.so.23.1, libclntsh.so.21.1, "
                     "libclntsh.so.19.1, libclntsh.so.18.1, libclntsh.so.12.1, libclntsh.so.11.1'");

// Registered with LD_LIBRARY_PATH naming a folder whose libodbc.so.2 is no library.
bool driverManagerMissing()
{
    return qEnvironmentVariableIntValue("TARNIX_NO_DRIVER_MANAGER") == 1;
}

// unixODBC keeps the driver list it read once, so each run registers FreeTDS one way only.
bool freeTdsRegistered()
{
    return qEnvironmentVariableIntValue("TARNIX_FREETDS_UNREGISTERED") != 1;
}

} // namespace

// Each client library missing, as the SQL window's user meets it: the driver manager, the
// FreeTDS driver and the Oracle client. This machine has no Oracle client at all.
class TestClientLibraries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<OdbcFixture> m_odbc;

    // The FreeTDS entry of the fixture's driver list points at a file that is gone, or is
    // left out altogether.
    void registerFreeTds(bool present)
    {
        QFile f(m_odbc->dir() + QStringLiteral("/odbcinst.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray out;
        bool inFreeTds = false;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith('['))
                inFreeTds = line.trimmed() == "[FreeTDS]";
            if (!inFreeTds)
                out += line + '\n';
        }
        f.close();
        if (present)
            out += "[FreeTDS]\nDriver = " + QFile::encodeName(m_files.path())
                + "/gone/libtdsodbc.so\n";
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(out);
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
        m_odbc->addSqlite(QStringLiteral("Payroll"), m_files.filePath(QStringLiteral("pay.db")));
        registerFreeTds(freeTdsRegistered());
    }
    void cleanupTestCase() { m_odbc.reset(); }

    void odbcLayerWithoutTheDriverManager()
    {
        if (!driverManagerMissing())
            QSKIP("needs the run without the driver manager");
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                connectOdbc("Payroll", "clerk", "sesame");
                QFAIL("connected without the driver manager");
            } catch (const Exception &e) {
                QCOMPARE(e.message(), QStringLiteral("Error loading library 'libodbc.so.2'"));
            }
        }
    }

    void connectWithoutTheLibrary_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString gone = m_files.filePath(QStringLiteral("gone/libtdsodbc.so"));
        if (driverManagerMissing()) {
            const QString noManager = QStringLiteral("Error loading library 'libodbc.so.2'");
            // With no driver manager there is no data source to pick.
            QTest::newRow("ODBC") << 0 << QStringLiteral("Name of remote database missing");
            QTest::newRow("MS SQL") << 1 << noManager;
        } else if (freeTdsRegistered()) {
            QTest::newRow("MS SQL, driver file gone")
                << 1 << QStringLiteral("Error loading library '%1'").arg(gone);
        } else {
            QTest::newRow("MS SQL, driver not registered")
                << 1 << QStringLiteral("Error loading library 'libtdsodbc.so'");
        }
        QTest::newRow("Oracle") << 2 << oracleMissing;
    }
    void connectWithoutTheLibrary()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        DialogScript dialogs;
        Tf_mdi frame;
        frame.show();
        // Without the driver manager the frame says so once, at its start.
        const QStringList atStart = boxTexts(dialogs);
        QCOMPARE(atStart,
                 driverManagerMissing() ? QStringList{"Nenactena libodbc.so.2"} : QStringList{});
        dialogs.clear();
        Tf_sql *w = newWindow(frame);
        if (kind == 0) {
            if (!driverManagerMissing())
                selectSource(w, QStringLiteral("Payroll"));
        } else {
            part<QComboBox>(w, "cb_typ")->setCurrentIndex(kind);
            emit part<QComboBox>(w, "cb_typ")->activated(kind);
            part<QLineEdit>(w, "e_database")->setText(QStringLiteral("db.example.invalid"));
        }
        // Twice: the second attempt binds afresh and fails the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            answerLogin(dialogs, QStringLiteral("clerk"), QStringLiteral("sesame"));
            click(w, "sb_connect");
            QVERIFY(!w->connected());
            const QStringList boxes = boxTexts(dialogs);
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxShows(boxes.first(), message), qPrintable(boxes.first()));
            QVERIFY(logEndsWith(w, boxes.first()));
            dialogs.clear();
        }
    }
};

QTEST_MAIN(TestClientLibraries)
#include "tst_clientlibraries.moc"
