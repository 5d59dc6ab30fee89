#include "dataaccess/sddatabase.h"
#include "platform/application.h"
#include "tests/dataaccess/oracle/fakeoci/fakeocicontrol.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"

#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace SqlWindowTest;

namespace {

// The stand-in Oracle client library on LD_LIBRARY_PATH, which the window's connection loads.
const FakeOci &oci()
{
    return fakeOciControl();
}

} // namespace

// Connecting, disconnecting and the data-source administrator of a SQL window, on real data
// sources: SQLite through its driver and PostgreSQL through psqlodbc; the Oracle kind against
// the stand-in client library.
class TestSqlConnect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    // Kept for the whole run, while its list of sources is emptied and refilled by writeSources()
    // before each test.
    std::unique_ptr<OdbcFixture> m_odbc;
    // Replaced for each test. Window pointers obtained from one frame must not be carried over to
    // the next.
    std::unique_ptr<Tf_mdi> m_frame;

    // The names given, then (with extras) a broken one and the PostgreSQL one.
    void writeSources(const QStringList &names, bool extras = true)
    {
        // Emptying first makes the list exactly what the arguments ask for, also after a test that
        // appended a source of its own.
        m_odbc->removeAll();
        for (const QString &name : names)
            m_odbc->addSqlite(name, m_files.filePath(name.toLower() + QStringLiteral(".db")));
        // Without extras the list holds the given names alone, which odbcConfigReselects() needs
        // because it compares the whole combo box.
        if (!extras)
            return;
        // SQLite creates a missing database file but not a missing folder, so this source can be
        // selected and then fails when it is opened.
        m_odbc->addRaw(QStringLiteral("Broken"),
                       "Driver = SQLite3\nDatabase = /nonexistent/folder/broken.db\n");
        if (OdbcFixture::postgresAvailable())
            m_odbc->addPostgres(QStringLiteral("Ledger"));
    }

    // The login is queued before Connect(), which would otherwise open a dialog with no answer
    // waiting. Success is not checked here; callers test connected() themselves.
    Tf_sql *connectedWindow(DialogScript &dialogs, const QString &source)
    {
        Tf_sql *w = newWindow(*m_frame);
        selectSource(w, source);
        answerLogin(dialogs, QStringLiteral("clerk"), QStringLiteral("sesame"));
        w->Connect();
        return w;
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        // The frame is destroyed after each test. With Qt's default, closing the last window could
        // ask the application to quit in the middle of the run.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
    }
    void cleanupTestCase() { m_odbc.reset(); }
    void init()
    {
        // Payroll comes first on purpose: odbcConfigReselects() looks for it at index 0 to
        // recognise a list that was not reread.
        writeSources(
            {QStringLiteral("Payroll"), QStringLiteral("Stock"), QStringLiteral("Archive")});
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
    }
    // Qt Test calls this after a failed test as well, so a window left connected does not reach
    // the next one.
    void cleanup() { m_frame.reset(); }

    void connectLogsTheVersionBlock_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("emptyLineAfterConnect");
        // "before" holds the lines expected ahead of the block, and the flag tells whether an
        // empty line follows "Connect". An empty log gives "Connect", "", version; typed text
        // gives "typed", "Connect", version.
        QTest::newRow("SQLite, empty log") << "Payroll"
                                           << "" << QStringList{} << true;
        // "Connect" starts a new line; the empty line only ends it.
        QTest::newRow("SQLite, after typed text") << "Payroll"
                                                  << "typed" << QStringList{"typed"} << false;
        if (OdbcFixture::postgresAvailable())
            QTest::newRow("PostgreSQL") << "Ledger"
                                        << "" << QStringList{} << true;
    }
    void connectLogsTheVersionBlock()
    {
        QFETCH(QString, source);
        QFETCH(QString, typed);
        QFETCH(QStringList, before);
        QFETCH(bool, emptyLineAfterConnect);
        Tf_sql *w = newWindow(*m_frame);
        // The text is set without a line break at its end, so the connect itself has to start the
        // new line.
        part<QPlainTextEdit>(w, "Memo1")->setPlainText(typed);
        selectSource(w, source);
        DialogScript dialogs;
        SeenLogin shown;
        // The PostgreSQL login is used for the SQLite rows too, which connect with it just as
        // well; one path serves both drivers.
        answerLogin(dialogs, QString::fromUtf8(OdbcFixture::postgresUser()),
                    QString::fromUtf8(OdbcFixture::postgresPassword()), &shown);
        part<QToolButton>(w, "sb_connect")->click();
        auto *db = part<TSDDatabase>(w, "SDDatabase1");
        QVERIFY2(w->connected(), qPrintable(dialogs.texts().join(u'|')));
        QCOMPARE(shown.database, db->DatabaseName()); // the alias, not the data source
        QCOMPARE(w->windowTitle(), "ODBC - " + source);
        const QString version = db->serverVersion();
        QVERIFY(version.contains(QStringLiteral(" Release ")));
        // The major number sits in the upper 16 bits and the minor in the lower 16, both printed
        // in decimal without padding: 0x0013000A gives "19.10".
        auto numbers
            = [](quint32 n) { return QStringLiteral("%1.%2").arg(n >> 16).arg(n & 0xFFFF); };
        // The last, empty entry stands for the line break that ends the log, not for a line of its
        // own.
        QStringList block{"Connect",
                          "",
                          version,
                          "Server " + numbers(db->serverVersionNumber()),
                          "Client " + numbers(db->clientVersionNumber()),
                          ""};
        // Index 1 is the empty line right after "Connect"; the closing one at the end of the block
        // stays.
        if (!emptyLineAfterConnect)
            block.removeAt(1);
        QCOMPARE(logLines(w), before + block);
        QVERIFY(part<QToolButton>(w, "sb_open")->isEnabled());
        // The kind of database is locked while the window is connected.
        QVERIFY(!part<QComboBox>(w, "cb_typ")->isEnabled());
    }

    void failedConnects_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message"); // %1: the alias
        // One box means the error came before any login was asked for; two mean the login was
        // shown first and the error followed.
        QTest::addColumn<int>("boxes");       // the login dialog included
        QTest::newRow("ODBC, nothing selected")
            << 0 << "" << false << "Name of remote database missing" << 1;
        QTest::newRow("MS SQL, no server name")
            << 1 << "" << false << "Name of remote database missing" << 1;
        // An empty message tells the test to take the expected text from the log, since the
        // wording belongs to the driver.
        QTest::newRow("database file cannot be opened") << 0 << "Broken" << false << "" << 2;
        QTest::newRow("login cancelled")
            << 0 << "Payroll" << true << "Cannot connect to database '%1'" << 2;
    }
    void failedConnects()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        QFETCH(int, boxes);
        Tf_sql *w = newWindow(*m_frame);
        // Setting the index in code does not send activated(), which Qt keeps for a choice made by
        // the user. It is emitted by hand so that the window reacts as it would to a click.
        if (kind != 0) {
            part<QComboBox>(w, "cb_typ")->setCurrentIndex(kind);
            emit part<QComboBox>(w, "cb_typ")->activated(kind);
        }
        if (!source.isEmpty())
            selectSource(w, source);
        DialogScript dialogs;
        // The last argument is false for the cancelled row, which closes the login without
        // accepting it. In the rows that expect one box this answer stays unused.
        answerLogin(dialogs, QStringLiteral("clerk"), QStringLiteral("sesame"), nullptr, !cancel);
        part<QToolButton>(w, "sb_connect")->click();
        const QString alias = part<TSDDatabase>(w, "SDDatabase1")->DatabaseName();
        // No message given: the driver's own, whatever its wording.
        const QString expected = message.isEmpty() ? logLines(w).first() : message.arg(alias);
        // Needed for the driver's own message: there the expected text comes from the log, so an
        // empty log would otherwise be compared with itself.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(dialogs.shown().size(), boxes);
        QCOMPARE(dialogs.shown().last().text, App::errorBoxText(expected));
        // The error is the whole log; no "Connect" line is written for a failed attempt.
        QCOMPARE(logLines(w), (QStringList{expected, ""}));
        QVERIFY(!w->connected());
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - "));
        // A failed attempt leaves the window ready for another one.
        QVERIFY(part<QToolButton>(w, "sb_connect")->isEnabled());
    }

    // The logon has succeeded when the version is read: a failure of that read is shown,
    // not logged, and leaves the window connected.
    void versionReadFailsAfterTheLogon_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("version text") << "ServerVersion";
        QTest::newRow("release number") << "ServerRelease";
    }
    void versionReadFailsAfterTheLogon()
    {
        QFETCH(QString, call);
        oci().reset();
        const QString message = QStringLiteral("ORA-03113: end-of-file on communication channel");
        oci().fail(call.toUtf8().constData(), message.toUtf8().constData(), 0);
        Tf_sql *w = newWindow(*m_frame);
        // Index 2 is the Oracle kind. Its target is typed into e_database instead of being picked
        // from the list of data sources.
        part<QComboBox>(w, "cb_typ")->setCurrentIndex(2);
        emit part<QComboBox>(w, "cb_typ")->activated(2);
        part<QLineEdit>(w, "e_database")->setText(QStringLiteral("ORCL"));
        DialogScript dialogs;
        answerLogin(dialogs, QStringLiteral("scott"), QStringLiteral("tiger"));
        part<QToolButton>(w, "sb_connect")->click();
        QCOMPARE(dialogs.shown().size(), 2); // the login and the error box
        QCOMPARE(dialogs.shown().last().text, App::errorBoxText(message));
        QVERIFY(w->connected());
        QCOMPARE(w->windowTitle(), QStringLiteral("Oracle - ORCL"));
        QVERIFY(part<QToolButton>(w, "sb_disconnect")->isEnabled());
        QVERIFY(part<QToolButton>(w, "sb_execute")->isEnabled());
        // "Connect" and its empty line are there, but no version lines and no error text; the
        // final entry is again the closing line break.
        QCOMPARE(logLines(w), (QStringList{"Connect", "", ""}));

        // The next open reads the version afresh.
        part<QToolButton>(w, "sb_disconnect")->click();
        QVERIFY(!w->connected());
        // Takes away the failure set above. Without this the second connect would meet the same
        // error and log no version.
        oci().reset();
        answerLogin(dialogs, QStringLiteral("scott"), QStringLiteral("tiger"));
        part<QToolButton>(w, "sb_connect")->click();
        QVERIFY(w->connected());
        const QStringList lines = logLines(w);
        // The second block starts at index 3, so its version text is at 5 and its server number at
        // 6. Index 4, between "Connect" and the version, is not compared.
        QCOMPARE(lines.mid(0, 4), (QStringList{"Connect", "", "Disconnect", "Connect"}));
        QVERIFY2(lines.at(5).startsWith(QLatin1String("Oracle Database")), qPrintable(lines.at(5)));
        QCOMPARE(lines.at(6), QStringLiteral("Server 19.0"));
        QCOMPARE(dialogs.shown().size(), 3); // only the second login
    }

    void wrongPasswordIsTheServersMessage()
    {
        // The SQLite sources accept the logins used in this class, so a refused password needs a
        // real server.
        if (!OdbcFixture::postgresAvailable())
            QSKIP("no PostgreSQL server");
        Tf_sql *w = newWindow(*m_frame);
        selectSource(w, QStringLiteral("Ledger"));
        DialogScript dialogs;
        const QString user = QString::fromUtf8(OdbcFixture::postgresUser());
        answerLogin(dialogs, user, QStringLiteral("not-the-password"));
        part<QToolButton>(w, "sb_connect")->click();
        QVERIFY(!w->connected());
        const QString logged = logLines(w).first();
        QVERIFY(!logged.isEmpty());
        QCOMPARE(dialogs.shown().last().icon, QMessageBox::Critical);
        // Only the first 20 characters are compared, so the box may differ from the log further
        // on. A shorter log line is compared whole, and the check above rules out an empty one.
        QVERIFY(dialogs.shown().last().text.startsWith(logged.left(20)));
        // No box and no log line carries the password.
        for (const auto &shown : dialogs.shown())
            QVERIFY(!shown.text.contains(QStringLiteral("not-the-password")));
        QVERIFY(!logLines(w).join(u'\n').contains(QStringLiteral("not-the-password")));
        // The next login offers the same user name.
        SeenLogin next;
        // The empty user and password are not used to log in: the final false cancels the dialog,
        // and the SeenLogin keeps what it offered.
        answerLogin(dialogs, QString(), QString(), &next, false);
        w->findChild<QToolButton *>(QStringLiteral("sb_connect"))->click();
        QCOMPARE(next.user, user);
    }

    void secondWindowIsOfferedTheFirstLoginsUser()
    {
        // A target that no other test logs in to: the session remembers logins for the run.
        DialogScript dialogs;
        // connectedWindow() logs in as "clerk", the name expected in the second window's dialog
        // below.
        QVERIFY(connectedWindow(dialogs, QStringLiteral("Archive"))->connected());
        Tf_sql *second = newWindow(*m_frame);
        SeenLogin offered;
        answerLogin(dialogs, QString(), QString(), &offered, false);
        selectSource(second, QStringLiteral("Archive"));
        second->findChild<QToolButton *>(QStringLiteral("sb_connect"))->click();
        QCOMPARE(offered.user, QStringLiteral("clerk"));
        // The user is carried over from the first window, but the database shown is the second
        // window's own alias.
        QCOMPARE(offered.database, part<TSDDatabase>(second, "SDDatabase1")->DatabaseName());
    }

    void disconnectAndConnectElsewhere()
    {
        DialogScript dialogs;
        Tf_sql *w = connectedWindow(dialogs, QStringLiteral("Payroll"));
        QVERIFY(w->connected());
        part<QToolButton>(w, "sb_disconnect")->click();
        QVERIFY(!w->connected());
        // The log ends with a line break, so the last entry is empty and the newest line is the
        // one before it.
        QCOMPARE(logLines(w).at(logLines(w).size() - 2), QStringLiteral("Disconnect"));
        // The title keeps the source after a disconnect and changes with the next connect.
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - Payroll"));
        QVERIFY(part<QToolButton>(w, "sb_connect")->isEnabled());
        QVERIFY(!part<QToolButton>(w, "sb_openddl")->isEnabled());
        selectSource(w, QStringLiteral("Stock"));
        answerLogin(dialogs, QStringLiteral("clerk"), QString());
        w->Connect();
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - Stock"));
        // count() matches whole lines, so "Disconnect" is not counted as a "Connect".
        QCOMPARE(logLines(w).count(QStringLiteral("Connect")), 2);
        QVERIFY(!logLines(w).join(u'\n').contains(QStringLiteral("sesame")));
    }

    // The name has to travel as bytes from the ini file through the combo box to the connection.
    // Decoding it as UTF-8 and encoding it again would replace the byte E9, and the name would no
    // longer match its section.
    void nameInAnotherEncodingConnectsExactly()
    {
        const QByteArray name("Caf\xe9"); // Latin-1, not valid UTF-8
        // Written straight to the file because addSqlite() takes a QString, which could not carry
        // this byte through UTF-8.
        QFile ini(m_odbc->userIniPath());
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[" + name + "]\nDriver = SQLite3\nDatabase = "
                  + QFile::encodeName(m_files.filePath(QStringLiteral("cafe.db"))) + "\n\n");
        // Closing flushes the section to disk before the new frame reads it.
        ini.close();
        // Reset first so that the old frame is gone before the new one is built; the assignment
        // alone would have both alive for a moment.
        m_frame.reset();
        m_frame = std::make_unique<Tf_mdi>(); // reads the list afresh
        m_frame->show();
        Tf_sql *w = newWindow(*m_frame);
        auto *sources = part<QComboBox>(w, "cb_datasources");
        // The item's data holds the raw name, so the search goes by bytes and not by the displayed
        // text. findData() gives -1 if nothing matches, which the next check catches.
        sources->setCurrentIndex(sources->findData(name));
        QVERIFY(sources->currentIndex() >= 0);
        QCOMPARE(w->GetRemoteDatabase(), name);
        DialogScript dialogs;
        answerLogin(dialogs, QStringLiteral("clerk"), QString());
        w->Connect();
        QVERIFY2(w->connected(), qPrintable(dialogs.texts().join(u'|')));
        QCOMPARE(part<TSDDatabase>(w, "SDDatabase1")->RemoteDatabase(), name);
    }

    // The former selection is looked up by name, regardless of capitals and position. If it is
    // gone the first entry is taken, and an empty list or no former selection leaves nothing
    // selected.
    void odbcConfigReselects_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::newRow("kept, moved") << "Payroll" << QStringList{"Alpha", "Payroll"} << "Payroll";
        QTest::newRow("other capitals")
            << "Payroll" << QStringList{"Alpha", "PAYROLL"} << "PAYROLL";
        QTest::newRow("removed") << "Payroll" << QStringList{"Alpha", "Beta"} << "Alpha";
        QTest::newRow("none left") << "Payroll" << QStringList{} << "";
        QTest::newRow("none selected before") << "" << QStringList{"Alpha", "Payroll"} << "";
    }
    void odbcConfigReselects()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, after);
        QFETCH(QString, selected);
        Tf_sql *w = newWindow(*m_frame);
        // A second window open at the same time shows whether the new list reaches beyond the
        // window whose button was clicked.
        Tf_sql *other = newWindow(*m_frame);
        if (!before.isEmpty())
            selectSource(w, before);
        w->AddLog(QStringLiteral("kept"));
        DialogScript dialogs;
        // The administrator's changes, made while its dialog is open.
        dialogs.answer([&](QDialog &) {
            // The sources change although the dialog ends as Rejected, so the window has to reread
            // the list whatever the result.
            writeSources(after, false);
            return int(QDialog::Rejected);
        });
        part<QToolButton>(w, "sb_config")->click();
        auto *sources = part<QComboBox>(w, "cb_datasources");
        QStringList items;
        for (int i = 0; i < sources->count(); ++i)
            items << sources->itemText(i);
        QCOMPARE(dialogs.shown().size(), 1);
        QVERIFY(dialogs.shown().first().className.endsWith(QLatin1String("OdbcAdminDialog")));
        QCOMPARE(items, after);
        QCOMPARE(sources->currentText(), selected);
        // An empty currentText() could also come from a selected entry without text, so the index
        // is checked too.
        QCOMPARE(sources->currentIndex() < 0, selected.isEmpty());
        // Reselecting a source does not connect, and the title names a source only after a
        // connect.
        QCOMPARE(w->windowTitle(), QStringLiteral("ODBC - "));
        QCOMPARE(logLines(w), (QStringList{"kept", ""}));
        // The lists in "after" start with "Alpha" or are empty, so "Payroll" at index 0 proves
        // that this window kept its old list.
        QCOMPARE(part<QComboBox>(other, "cb_datasources")->itemText(0), QStringLiteral("Payroll"));
    }
};

QTEST_MAIN(TestSqlConnect)
#include "tst_sqlconnect.moc"
