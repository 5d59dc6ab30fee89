#include "tests/support/odbcfixture.h"
#include "tests/support/proberun.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The real program started without the ODBC driver manager, or without it and the installer:
// each missing library is reported once, then the frame and its first window come up as
// usual, and the program ends normally. And a run leaves the user's home as it found it.
// The probe library reports what was shown.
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

    void leavesTheHomeFolderAsItWas()
    {
        QTemporaryDir home;
        for (const char *name : {".profile", ".config/editor.conf", ".local/share/notes.txt"}) {
            const QString path = home.filePath(QLatin1String(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        const QStringList before = tree(home.path());
        OdbcFixture odbc;
        odbc.addSqlite(QStringLiteral("Payroll"), m_dir.filePath(QStringLiteral("payroll.db")));
        // Empty XDG folders stand for their defaults under the home folder.
        const ProbeRun::Result ran = ProbeRun::run(
            m_dir,
            {QStringLiteral("HOME=") + home.path(), QStringLiteral("XDG_CONFIG_HOME="),
             QStringLiteral("XDG_CACHE_HOME="), QStringLiteral("XDG_DATA_HOME="),
             QStringLiteral("XDG_STATE_HOME="), QStringLiteral("TARNIX_PROBE_FILE_DIALOG=1")});
        QCOMPARE(ran.exitCode, 0);
        QVERIFY2(ran.shown.contains(QStringLiteral("file dialog Open")),
                 qPrintable(ran.shown.join(u'\n')));
        QCOMPARE(tree(home.path()), before);
    }

private:
    // Every file and folder under the root with its size and time of last change.
    static QStringList tree(const QString &root)
    {
        QStringList entries;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << QStringLiteral("%1 %2 %3")
                           .arg(info.filePath().mid(root.size()))
                           .arg(info.isDir() ? -1 : info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
