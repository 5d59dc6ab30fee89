// What the administrator writes into odbc.ini: only what changed, in place, and nothing it
// cannot read back as written.
#include "odbc/odbc_comp.h"
#include "tests/odbcadmin/adminsteps.h"
#include "tests/odbcadmin/filewrites.h"
#include "tests/odbcadmin/fulldisk.h"
#include "tests/support/dialogscript.h"
#include "tests/support/odbcfixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace AdminSteps;

namespace {

// Hand-written, with comments and with the edited data source between two others.
const QByteArray handWritten = "; Written by hand: this comment stays\n"
                               "[Prvni]\n"
                               "Driver = SQLite3\n"
                               "Database = $DIR/prvni.db\n"
                               "\n"
                               "[Nova]\n"
                               "; the test database\n"
                               "Description = Nova databaze\n"
                               "Driver = SQLite3\n"
                               "Database = $DIR/nova.db\n"
                               "Timeout = 1000\n"
                               "SyncPragma = NORMAL\n"
                               "\n"
                               "[Posledni]\n"
                               "Driver = SQLite3\n"
                               "Database = $DIR/posledni.db\n";

// Gives five lines of 906 bytes as written, "Klic1" 5 + "=" 1 + 900. Each stays below the 999 the
// installer reads back, but together they exceed a 4096-byte page, so a small ini file on a full
// tmpfs cannot take them all.
QString longAttributes()
{
    QStringList lines;
    for (int i = 1; i <= 5; ++i)
        lines << QStringLiteral("Klic%1 = ").arg(i) + QString(900, QLatin1Char('x'));
    return lines.join('\n');
}

} // namespace

// Unlike the other test class, init() adds no user data source, so each test lays out the user ini
// itself. The environment is open during every test, and cleanup() closes it even when a test has
// failed.
class TestOdbcAdminWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_odbc = std::make_unique<BoundOdbc>();
        QVERIFY(m_odbc->mapped());
    }
    void cleanupTestCase() { m_odbc.reset(); }
    void init()
    {
        m_odbc->removeAll();
        m_odbc->addSqlite("Mzdy", m_odbc->dir() + "/mzdy.db", true);
        m_env.Open();
    }
    void cleanup() { m_env.Close(); }

    void configureWritesOnlyWhatChanged_data();
    void configureWritesOnlyWhatChanged();
    void configureSeesAnotherProgramsChange();
    void fullDiskPutsBackWhatStoodBefore_data();
    void fullDiskPutsBackWhatStoodBefore();

private:
    // Takes its own copy of the text, since replace() changes the string in place. The tables use
    // $DIR where the fixture's folder belongs.
    QString withDir(QString text) const { return text.replace("$DIR", m_odbc->dir()); }

    std::unique_ptr<BoundOdbc> m_odbc;
    TOdbcEnv m_env;
    QWidget m_parent;
};

void TestOdbcAdminWrites::configureWritesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("rewrites");
    QTest::addColumn<QStringList>("nova"); // the section's keys afterwards, in file order

    const QString shown = "Database = $DIR/nova.db\nTimeout = 1000\nSyncPragma = NORMAL";
    const QStringList before{"Description=Nova databaze", "Driver=SQLite3", "Database=$DIR/nova.db",
                             "Timeout=1000", "SyncPragma=NORMAL"};
    // The index is the position in before: 0 is Description, 3 is Timeout.
    auto replaced = [&](int at, const QString &line) {
        QStringList out = before;
        out[at] = line;
        return out;
    };
    // The typed text equals what the section already holds, so Configure must not write to the
    // file at all.
    QTest::newRow("nothing changed") << "Nova databaze" << shown << 0 << before;
    QTest::newRow("one value") << "Nova databaze"
                               << "Database = $DIR/nova.db\nTimeout = 2000\nSyncPragma = NORMAL"
                               << 1 << replaced(3, "Timeout=2000");
    // mid(0, 4) keeps the first four entries and so leaves out SyncPragma; deleting a line in the
    // editor removes its key.
    QTest::newRow("key removed") << "Nova databaze"
                                 << "Database = $DIR/nova.db\nTimeout = 1000" << 1
                                 << before.mid(0, 4);
    QTest::newRow("key added") << "Nova databaze" << shown + "\nStepAPI = 1" << 1
                               << before + QStringList{"StepAPI=1"};
    QTest::newRow("description changed")
        << "Zmenena" << shown << 1 << replaced(0, "Description=Zmenena");
    // An emptied description removes the key instead of leaving "Description=" behind.
    QTest::newRow("description emptied") << "" << shown << 1 << before.mid(1);
    // Each changed key costs one rewrite: Description, Timeout, SyncPragma, StepAPI and NoWCHAR
    // make 5, while Driver and Database are not touched. New keys go to the end of the section.
    QTest::newRow("five changes")
        << "Zmenena"
        << "Database = $DIR/nova.db\nTimeout = 2000\nSyncPragma = OFF\nStepAPI = 1\nNoWCHAR = 1"
        << 5 << QStringList{"Description=Zmenena",
                            "Driver=SQLite3",
                            "Database=$DIR/nova.db",
                            "Timeout=2000",
                            "SyncPragma=OFF",
                            "StepAPI=1",
                            "NoWCHAR=1"};
}

void TestOdbcAdminWrites::configureWritesOnlyWhatChanged()
{
    QFETCH(QString, description);
    QFETCH(QString, attributes);
    QFETCH(int, rewrites);
    QFETCH(QStringList, nova);
    const QString path = m_odbc->userIniPath();
    // Written directly and not through the fixture's helpers, so that the file has comments, blank
    // lines and spaces around "=" which could get lost.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(withDir(QString::fromLatin1(handWritten)).toUtf8());
    file.close();
    const QByteArray before = contents(path);

    // The watch starts after the file has been laid out and closed, so that this write is not
    // counted.
    FileWrites writes(path);
    QVERIFY(writes.ok());
    DialogScript dialogs;
    runAdministrator(m_env, m_parent, dialogs, [&](QDialog &admin) {
        select(page(admin, false), "Nova");
        dialogs.answer([&](QDialog &editor) {
            child<QLineEdit>(editor, "descriptionEdit")->setText(description);
            child<QPlainTextEdit>(editor, "attributesEdit")->setPlainText(withDir(attributes));
            return int(QDialog::Accepted);
        });
        click(admin, "configureButton");
    });
    QCOMPARE(boxTexts(dialogs), QStringList());
    QCOMPARE(writes.count(), rewrites);
    // Exact bytes are compared only when nothing was written. The other rows are compared through
    // entries(), whose expected lines have no comments, blank lines or spaces around "=".
    if (rewrites == 0)
        QCOMPARE(contents(path), before); // comments and spacing as they were
    // In place: every SQL window's list keeps its order.
    QCOMPARE(m_env.dataSources(), (QByteArrayList{"Prvni", "Nova", "Posledni", "Mzdy"}));
    // The neighbours before and after Nova are part of the expected lines, so a change that strays
    // into another section or moves Nova would fail.
    const QStringList expected
        = QStringList{"[Prvni]", "Driver=SQLite3", "Database=$DIR/prvni.db", "[Nova]"} + nova
        + QStringList{"[Posledni]", "Driver=SQLite3", "Database=$DIR/posledni.db"};
    QCOMPARE(entries(path), withDir(expected.join('\n')).split('\n'));
}

// The installer answers repeated readings from a cache that only its own writes empty.
void TestOdbcAdminWrites::configureSeesAnotherProgramsChange()
{
    const QString path = m_odbc->userIniPath();
    m_odbc->addRaw("Ucty", "Driver = SQLite3\nDatabase = /tmp/old.db\n");
    // Runs a whole administrator session and returns the attributes the editor showed and the
    // texts of the message boxes. An empty description cancels the editor, so such a call only
    // reads.
    auto configure = [&](const QString &description) {
        DialogScript dialogs;
        QString shown;
        runAdministrator(m_env, m_parent, dialogs, [&](QDialog &admin) {
            select(page(admin, false), "Ucty");
            dialogs.answer([&](QDialog &editor) {
                shown = child<QPlainTextEdit>(editor, "attributesEdit")->toPlainText();
                child<QLineEdit>(editor, "descriptionEdit")->setText(description);
                return int(description.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
            });
            click(admin, "configureButton");
        });
        return std::make_pair(shown, boxTexts(dialogs));
    };
    // This reading comes first on purpose: it gives the cache the old path, which the second
    // session must not show.
    QCOMPARE(configure({}).first, QStringLiteral("Database = /tmp/old.db"));

    // Another program moves the database while the administrator is not open.
    m_odbc->removeAll();
    m_odbc->addRaw("Ucty", "Driver = SQLite3\nDatabase = /tmp/moved.db\n");
    const auto [shown, boxes] = configure(QStringLiteral("Ucetnictvi"));
    QCOMPARE(shown, QStringLiteral("Database = /tmp/moved.db"));
    QCOMPARE(boxes, QStringList());
    // Description stands last because the section had none, and the moved path is still there
    // after the write.
    QCOMPARE(entries(path),
             (QStringList{"[Ucty]", "Driver=SQLite3", "Database=/tmp/moved.db",
                          "Description=Ucetnictvi"}));
}

void TestOdbcAdminWrites::fullDiskPutsBackWhatStoodBefore_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("add") << true;
    QTest::newRow("configure") << false;
}

void TestOdbcAdminWrites::fullDiskPutsBackWhatStoodBefore()
{
    QFETCH(bool, adding);
    // Both sources must be in the file before the disk is filled, as there is no room for them
    // afterwards. Posledni follows Ucty, so the checks also show that the order is kept.
    m_odbc->addSqlite("Ucty", m_odbc->dir() + "/ucty.db");
    m_odbc->addSqlite("Posledni", m_odbc->dir() + "/posledni.db");
    const QString path = m_odbc->userIniPath();
    const QStringList before = entries(path);

    FullDisk disk(m_odbc->dir());
    // Where the mount cannot be made, for example without root, the test is skipped and not
    // failed.
    if (!disk.ok())
        QSKIP(qPrintable(disk.error()));
    DialogScript dialogs;
    QStringList listed;
    runAdministrator(m_env, m_parent, dialogs, [&](QDialog &admin) {
        QTreeWidget *list = page(admin, false);
        if (adding) {
            dialogs.answer(fill({"SQLite3", "Nova", "d", longAttributes()}));
            click(admin, "addButton");
        } else {
            select(list, "Ucty");
            // Description and Database keep their values, so the long attributes are the only
            // change and the ones that run out of space.
            dialogs.answer(fill({"SQLite3", "Ucty", "SQLite test database",
                                 "Database = " + m_odbc->dir() + "/ucty.db\n" + longAttributes()}));
            click(admin, "configureButton");
        }
        listed = rows(page(admin, false));
    });
    const DialogScript::Shown &error = dialogs.shown().last();
    QCOMPARE(error.title, QStringLiteral("Tarnix"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    // The first part says that the written values were read again and did not match, the second
    // that the earlier content was restored.
    QVERIFY2(error.text.contains("reads back differently")
                 && error.text.contains("What stood before was put back"),
             qPrintable(error.text));
    // Compared before disk is destroyed, so this reads the ini on the full tmpfs and not the
    // original underneath.
    QCOMPARE(entries(path), before);
    QCOMPARE(listed,
             (QStringList{"Ucty | SQLite3 | SQLite test database",
                          "Posledni | SQLite3 | SQLite test database"}));
    QCOMPARE(m_env.dataSources(), (QByteArrayList{"Ucty", "Posledni", "Mzdy"}));
}

QTEST_MAIN(TestOdbcAdminWrites)
#include "tst_odbcadmin_writes.moc"
