#include "odbcfixture.h"
#include "proberun.h"

#include <QTemporaryDir>
#include <QTest>

// The real program started without the ODBC driver manager, or without it and the installer:
// each missing library is reported once, then the frame and its first window come up as
// usual, and the program ends normally. The probe library reports what was shown.
class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void startsWithoutLibraries_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("driver manager")
            << QStringList{"libodbc.so.2"} << QStringList{"Nenactena libodbc.so.2"};
        QTest::newRow("driver manager and installer")
            << QStringList{"libodbc.so.2", "libodbcinst.so.2"}
            << QStringList{"Nenactena libodbcinst.so.2", "Nenactena libodbc.so.2"};
    }
    void startsWithoutLibraries()
    {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, boxes);
        OdbcFixture odbc;
        odbc.addSqlite(QStringLiteral("Payroll"), m_dir.filePath(QStringLiteral("payroll.db")));
        const ProbeRun::Result ran = ProbeRun::run(
            m_dir, {QStringLiteral("LD_LIBRARY_PATH=") + ProbeRun::nonLibraries(m_dir, missing)});
        QCOMPARE(ran.exitCode, 0);
        const QStringList &shown = ran.shown;
        QStringList expected;
        for (const QString &text : boxes)
            expected << QStringLiteral("box Warning|%1|frame-visible=0").arg(text);
        // With the driver manager gone there are no data sources to list.
        expected << QStringLiteral("frame Tarnix")
                 << QStringLiteral("menus File|Action|Wi&ndows|About")
                 << QStringLiteral("window ODBC - ");
        QCOMPARE(shown.mid(0, expected.size()), expected);
        QVERIFY2(!shown.join(u'\n').contains(QStringLiteral("source ")),
                 qPrintable(shown.join(u'\n')));
        QVERIFY(shown.contains(QStringLiteral("destroyed frame")));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
