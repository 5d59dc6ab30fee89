/*
 * Logs in through the SQL window to SQLite, PostgreSQL, a missing driver file, an MS SQL address
 * and Oracle, then searches what was displayed for the passwords used. Each login row adds its
 * log, caption and boxes to one list that lives for the whole run. Qt Test runs the slots in
 * declaration order, so the final search must stay after the logins, while the server, fixture and
 * frame made in initTestCase() still exist.
 */
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/privateserver.h"
#include "tests/support/sqlwindowtest.h"

#include <QDirIterator>
#include <QLineEdit>

#include <memory>

using namespace SqlWindowTest;

namespace {

// The passwords of this test: each is searched for in everything that the user is shown
// here, and by passwords.sh in the test's output and in every file it wrote.
QString secret(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

// Logins of every kind, accepted, refused and failing, with passwords that must never be
// shown or written anywhere.
class TestPasswords : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<PrivateServer> m_server;
    std::unique_ptr<OdbcFixture> m_odbc;
    std::unique_ptr<Tf_mdi> m_frame;
    QStringList m_seen; // everything shown: logs, boxes, captions

    // Appends and never clears, so what earlier rows displayed is searched again for the password
    // of each later row.
    void collect(Tf_sql *w, const DialogScript &dialogs)
    {
        m_seen << part<QPlainTextEdit>(w, "Memo1")->toPlainText() << w->windowTitle();
        for (const DialogScript::Shown &s : dialogs.shown())
            m_seen << s.title << s.text << s.buttons.join(u'|');
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // An unset variable yields an empty string, and every text contains the empty string, so
        // the searches below would fail without a real finding.
        QVERIFY(!secret("TARNIX_SECRET").isEmpty() && !secret("TARNIX_SECRET_PG").isEmpty());
        m_server = std::make_unique<PrivateServer>(secret("TARNIX_SECRET_PG"));
        QVERIFY(m_server->start());
        m_odbc = std::make_unique<OdbcFixture>();
        m_odbc->addSqlite(QStringLiteral("Payroll"), m_files.filePath(QStringLiteral("pay.db")));
        m_odbc->addRaw(QStringLiteral("Ledger"), m_server->dataSource());
        m_odbc->addRaw(QStringLiteral("Gone"), "Driver = /nonexistent/libgone.so\n");
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
    }
    void cleanupTestCase()
    {
        // Teardown runs against the order of setup: the frame with its windows first, then the
        // data sources, and the server they point to last.
        m_frame.reset();
        m_odbc.reset();
        m_server.reset();
    }

    void login_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString pg = secret("TARNIX_SECRET_PG");
        const QString other = secret("TARNIX_SECRET");
        QTest::newRow("SQLite") << 0 << "Payroll" << other << true;
        QTest::newRow("PostgreSQL, right password") << 0 << "Ledger" << pg << true;
        // Uses the other secret as the wrong password, so the two variables must hold different
        // values or this login would be accepted.
        QTest::newRow("PostgreSQL, wrong password") << 0 << "Ledger" << other << false;
        QTest::newRow("driver gone") << 0 << "Gone" << other << false;
        QTest::newRow("MS SQL, no server there") << 1 << "127.0.0.1:1" << other << false;
        QTest::newRow("Oracle, no client") << 2 << "ORCL" << other << false;
    }
    void login()
    {
        QFETCH(int, kind);
        QFETCH(QString, target);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        DialogScript dialogs;
        Tf_sql *w = newWindow(*m_frame);
        if (kind == 0) {
            selectSource(w, target);
        } else {
            part<QComboBox>(w, "cb_typ")->setCurrentIndex(kind);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the test emits it by hand.
            emit part<QComboBox>(w, "cb_typ")->activated(kind);
            part<QLineEdit>(w, "e_database")->setText(target);
        }
        answerLogin(dialogs, QStringLiteral("tarnix"), password);
        click(w, "sb_connect");
        QCOMPARE(w->connected(), accepted);
        // Ties boxes to the outcome in both directions: an accepted login shows none, a refused
        // one shows at least one.
        QCOMPARE(boxTexts(dialogs).isEmpty(), accepted);
        if (accepted) {
            // The statement and the disconnect put more text into the log before collect() reads
            // it.
            run(w, "select 1");
            click(w, "sb_disconnect");
        }
        collect(w, dialogs);
        const QString all = m_seen.join(u'\n');
        // The failure text is fixed and holds no value, because the test's output is searched for
        // passwords too.
        QVERIFY2(!all.contains(password), "a password was shown");
    }

    void nothingShownOrWrittenHoldsAPassword()
    {
        QVERIFY(!m_seen.isEmpty());
        const QString all = m_seen.join(u'\n');
        const QByteArrayList secrets{secret("TARNIX_SECRET").toUtf8(),
                                     secret("TARNIX_SECRET_PG").toUtf8()};
        for (const QByteArray &s : secrets)
            QVERIFY(!all.contains(QString::fromUtf8(s)));
        // Every file under the temporary folder, while the test's own files still stand:
        // passwords.sh gives this run a folder of its own.
        QDirIterator files(QDir::tempPath(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        // Names the files that were really read; those that cannot be opened are skipped and stay
        // out of it.
        QStringList searched;
        while (files.hasNext()) {
            QFile f(files.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            for (const QByteArray &s : secrets)
                QVERIFY2(!bytes.contains(s), qPrintable(f.fileName()));
            searched << f.fileName();
        }
        // These two files must be among those read, otherwise a walk that found or opened nothing
        // would pass.
        QVERIFY2(searched.contains(m_odbc->userIniPath()), qPrintable(searched.join(u' ')));
        QVERIFY(searched.contains(m_files.filePath(QStringLiteral("pay.db"))));
    }
};

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
