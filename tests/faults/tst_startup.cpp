#include "odbcfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program started without the ODBC driver manager, or without it and the installer:
// each missing library is reported once, then the frame and its first window come up as
// usual, and the program ends normally. The probe library reports what was shown.
class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Files of the libraries' names that are no libraries, found before the system's own.
    QString fakeLibraries(const QStringList &names)
    {
        const QString libs = m_dir.filePath(names.join(u'-'));
        QDir().mkpath(libs);
        for (const QString &name : names) {
            QFile fake(libs + u'/' + name);
            if (fake.open(QIODevice::WriteOnly))
                fake.write("not a library\n");
        }
        return libs;
    }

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
        const QString out = m_dir.filePath(QStringLiteral("probe.txt"));
        QFile::remove(out);
        QProcess tarnix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TARNIX_PROBE));
        env.insert(QStringLiteral("TARNIX_PROBE_OUT"), out);
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), fakeLibraries(missing));
#if defined(__SANITIZE_ADDRESS__)
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                       + QStringLiteral(":verify_asan_link_order=0"));
#endif
        tarnix.setProcessEnvironment(env);
        tarnix.start(QStringLiteral(TARNIX_BINARY), {});
        QVERIFY(tarnix.waitForFinished(120000));
        QCOMPARE(tarnix.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tarnix.exitCode(), 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList shown = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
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
