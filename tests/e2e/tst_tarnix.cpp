/*
 * Runs the program against ODBC data sources that an OdbcFixture holds, then compares the lines it
 * reported about its windows, and its exit code, with what is expected. The fixture has to be
 * filled before ProbeRun::run, and both tests keep their database files in the shared m_dir.
 */
#include "tests/support/odbcfixture.h"
#include "tests/support/proberun.h"

#include <QTemporaryDir>
#include <QTest>

// The real program, started as a user would start it, watched by the probe library.
class TestTarnix : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void listsTheDataSourcesInTheFirstWindow()
    {
        OdbcFixture odbc;
        odbc.addSqlite(QStringLiteral("Payroll"), m_dir.filePath(QStringLiteral("payroll.db")));
        odbc.addSqlite(QStringLiteral("Stock"), m_dir.filePath(QStringLiteral("stock.db")), true);
        const ProbeRun::Result ran = ProbeRun::run(m_dir);
        QCOMPARE(ran.shown,
                 (QStringList{"frame Tarnix", "menus File|Action|Wi&ndows|About", "window ODBC - ",
                              "source Payroll", "source Stock", "destroyed first", "destroyed new",
                              "destroyed frame"}));
        QCOMPARE(ran.exitCode, 0);
    }

    void startsWithoutTheInstallerLibrary()
    {
        OdbcFixture odbc;
        odbc.addSqlite(QStringLiteral("Payroll"), m_dir.filePath(QStringLiteral("payroll.db")));
        // The loader searches LD_LIBRARY_PATH before the system's own folders, so the folder named
        // here takes precedence over an installed library.
        const QString libs = ProbeRun::nonLibraries(m_dir, {QStringLiteral("libodbcinst.so.2")});
        const ProbeRun::Result ran
            = ProbeRun::run(m_dir, {QStringLiteral("LD_LIBRARY_PATH=") + libs});
        const QStringList &shown = ran.shown;
        QVERIFY2(shown.contains(
                     QStringLiteral("box Warning|Nenactena libodbcinst.so.2|frame-visible=0")),
                 qPrintable(shown.join(u'\n')));
        // A missing line gives -1, so asking for more than zero demands both that the frame was
        // reported and that something came before it.
        const int frameLine = int(shown.indexOf(QStringLiteral("frame Tarnix")));
        QVERIFY2(frameLine > 0, qPrintable(shown.join(u'\n')));
        QCOMPARE(shown.at(frameLine + 2), QStringLiteral("window ODBC - "));
        QCOMPARE(ran.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestTarnix)
#include "tst_tarnix.moc"
