#include "odbcfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program, started as a user would start it, watched by the probe library.
class TestTarnix : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QStringList run(const QStringList &extraEnvironment, int *exitCode)
    {
        const QString out = m_dir.filePath(QStringLiteral("probe.txt"));
        QFile::remove(out);
        QProcess tarnix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TARNIX_PROBE));
        env.insert(QStringLiteral("TARNIX_PROBE_OUT"), out);
#if defined(__SANITIZE_ADDRESS__)
        // The probe is preloaded ahead of the sanitizer's runtime, which it would refuse.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":verify_asan_link_order=0"));
#endif
        for (const QString &pair : extraEnvironment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        tarnix.setProcessEnvironment(env);
        tarnix.start(QStringLiteral(TARNIX_BINARY), {});
        if (!tarnix.waitForFinished(60000)) {
            tarnix.kill();
            tarnix.waitForFinished();
            qWarning() << "tarnix did not end" << tarnix.readAllStandardError();
        }
        *exitCode = tarnix.exitStatus() == QProcess::NormalExit ? tarnix.exitCode() : -1;
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void listsTheDataSourcesInTheFirstWindow()
    {
        OdbcFixture odbc;
        odbc.addSqlite(QStringLiteral("Payroll"), m_dir.filePath(QStringLiteral("payroll.db")));
        odbc.addSqlite(QStringLiteral("Stock"), m_dir.filePath(QStringLiteral("stock.db")), true);
        int exitCode = 0;
        const QStringList shown = run({}, &exitCode);
        QCOMPARE(shown,
                 (QStringList{"frame Tarnix", "menus File|Action|Wi&ndows|About", "window ODBC - ",
                              "source Payroll", "source Stock", "destroyed first", "destroyed new",
                              "destroyed frame"}));
        QCOMPARE(exitCode, 0);
    }

    void startsWithoutTheInstallerLibrary()
    {
        OdbcFixture odbc;
        odbc.addSqlite(QStringLiteral("Payroll"), m_dir.filePath(QStringLiteral("payroll.db")));
        // A file of the library's name that is no library, found before the system's own.
        const QString libs = m_dir.filePath(QStringLiteral("libs"));
        QVERIFY(QDir().mkpath(libs));
        QFile fake(libs + QStringLiteral("/libodbcinst.so.2"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not a library\n");
        fake.close();
        int exitCode = 0;
        const QStringList shown = run({QStringLiteral("LD_LIBRARY_PATH=") + libs}, &exitCode);
        QVERIFY2(shown.contains(
                     QStringLiteral("box Warning|Nenactena libodbcinst.so.2|frame-visible=0")),
                 qPrintable(shown.join(u'\n')));
        const int frameLine = int(shown.indexOf(QStringLiteral("frame Tarnix")));
        QVERIFY2(frameLine > 0, qPrintable(shown.join(u'\n')));
        QCOMPARE(shown.at(frameLine + 2), QStringLiteral("window ODBC - "));
        QCOMPARE(exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestTarnix)
#include "tst_tarnix.moc"
