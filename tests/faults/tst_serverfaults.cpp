/*
 * Takes the PostgreSQL server or a single backend away from a connected SQL window and checks that
 * the failure is reported once and that reconnecting works. Server and data sources last for the
 * whole run, while every test or data row gets a new frame with its own dialog script. Boxes
 * gather in that script until it is cleared, so the counts depend on clearing at the right
 * moments. A failed check inside a helper returns from the helper alone, which is why several
 * callers look at currentTestFailed() before they go on.
 */
#include "dataaccess/resultmodel.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/privateserver.h"
#include "tests/support/sqlwindowtest.h"

#include <QPointer>

#include <memory>

using namespace SqlWindowTest;

namespace {

// The private server is created with this password and the logins type it, so both sides have to
// share it.
const QString password = QStringLiteral("fault-test-pw");

} // namespace

// A PostgreSQL server that goes away under a connected window: stopped and started again,
// or the window's own backend ended by another session.
class TestServerFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrivateServer> m_server;
    std::unique_ptr<OdbcFixture> m_odbc;
    std::unique_ptr<ShownFrame> m_shown;

    // Returns the window even when the login failed, after printing the boxes as a hint; callers
    // check connected() themselves.
    Tf_sql *connected(const QString &source)
    {
        Tf_sql *w = connectedWindow(m_shown->frame, m_shown->dialogs, source,
                                    QStringLiteral("tarnix"), password);
        if (!w->connected())
            qWarning() << boxTexts(m_shown->dialogs);
        return w;
    }
    QString backendPid(Tf_sql *w)
    {
        run(w, "select pg_backend_pid()");
        // An empty grid has no cell here and gives an empty string, which terminate() rejects.
        return grid(w)->data(grid(w)->index(0, 0)).toString();
    }
    // Ends the window's backend from a session of another window, as an administrator would.
    void terminate(const QString &pid)
    {
        QVERIFY(!pid.isEmpty());
        Tf_sql *admin = connected(QStringLiteral("Ledger"));
        QVERIFY(admin->connected());
        run(admin, "select pg_terminate_backend(" + pid.toLatin1() + ")");
        // The function returns a boolean, seen here as 1. It says that the signal was sent to the
        // backend.
        QCOMPARE(grid(admin)->data(grid(admin)->index(0, 0)).toString(), QStringLiteral("1"));
        // Closing a connected window asks a question, so the answer must be queued before close().
        // The clear() after it keeps that question out of the next count in checkOneFailure().
        m_shown->dialogs.answerButton(QMessageBox::Yes);
        admin->close();
        m_shown->dialogs.clear();
    }
    // The failure reached the user once, in the box and in the log alike.
    void checkOneFailure(Tf_sql *w)
    {
        const QStringList boxes = boxTexts(m_shown->dialogs);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(logEndsWith(w, boxes.first()), qPrintable(boxes.first()));
        // Clearing lets the next call count from zero; without it a second failure would make two
        // boxes.
        m_shown->dialogs.clear();
    }
    // Disconnect and connect again bring the window back to work.
    void checkRecovers(Tf_sql *w)
    {
        click(w, "sb_disconnect");
        QVERIFY2(!w->connected(), qPrintable(boxTexts(m_shown->dialogs).join(u'|')));
        answerLogin(m_shown->dialogs, QStringLiteral("tarnix"), password);
        click(w, "sb_connect");
        QVERIFY2(w->connected(), qPrintable(boxTexts(m_shown->dialogs).join(u'|')));
        // The sum gives a value that no earlier statement produced, so 42 in the grid cannot be
        // left over from before the failure.
        run(w, "select 41 + 1");
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QCOMPARE(grid(w)->data(grid(w)->index(0, 0)).toString(), QStringLiteral("42"));
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_server = std::make_unique<PrivateServer>(password);
        QVERIFY(m_server->start());
        m_odbc = std::make_unique<OdbcFixture>();
        const QByteArray keys = m_server->dataSource();
        // Both sources reach the same server with the same keys and differ just in how rows are
        // fetched.
        m_odbc->addRaw(QStringLiteral("Ledger"), keys);
        // A cursor that streams its rows a hundred at a time.
        m_odbc->addRaw(QStringLiteral("Stream"), keys + "UseDeclareFetch = 1\nFetch = 100\n");
    }
    void cleanupTestCase()
    {
        m_odbc.reset();
        m_server.reset();
    }
    void init() { m_shown = std::make_unique<ShownFrame>(); }
    void cleanup() { m_shown.reset(); }

    void serverStoppedAndStartedAgain()
    {
        Tf_sql *w = connected(QStringLiteral("Ledger"));
        QVERIFY(w->connected());
        run(w, "select 1");
        // A second window, which the user closes while the server is down.
        QPointer<Tf_sql> other = connected(QStringLiteral("Stream"));
        QVERIFY(other->connected());
        // At 100 rows a fetch, 100000 rows leave the cursor unfinished when the server halts.
        run(other, "select g from generate_series(1, 100000) g");
        m_shown->dialogs.clear();
        QVERIFY(m_server->halt());
        m_shown->dialogs.answerButton(QMessageBox::Yes);
        QVERIFY(other->close());
        // A deferred deletion waits for the event loop, which does not run inside a test function,
        // so it is delivered here before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(other.isNull());
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList{"Disconnect ?"});
        m_shown->dialogs.clear();
        run(w, "select 2");
        checkOneFailure(w);
        QVERIFY(!QTest::currentTestFailed());
        // With false the statement takes the execute path instead of opening a cursor, as the rows
        // of backendTerminated_data() name them.
        run(w, "select 3", false);
        checkOneFailure(w);
        QVERIFY(!QTest::currentTestFailed());
        // Of the three statements run in this window just the first succeeded, and one history
        // entry is expected.
        QCOMPARE(w->history().size(), 1);
        // Connecting while the server is down fails with a message, and leaves no connection.
        click(w, "sb_disconnect");
        QVERIFY(!w->connected());
        // Drops whatever the disconnect showed, so that the count after the login covers the login
        // alone.
        m_shown->dialogs.clear();
        answerLogin(m_shown->dialogs, QStringLiteral("tarnix"), password);
        click(w, "sb_connect");
        QVERIFY(!w->connected());
        checkOneFailure(w);
        // Resumed before the next check can return, so a failure in the login step does not leave
        // the server down for later tests.
        QVERIFY(m_server->resume());
        QVERIFY(!QTest::currentTestFailed());
        checkRecovers(w);
    }

    void backendTerminated_data()
    {
        QTest::addColumn<bool>("openCursor");
        QTest::newRow("open cursor") << true;
        QTest::newRow("execute") << false;
    }
    void backendTerminated()
    {
        QFETCH(bool, openCursor);
        Tf_sql *w = connected(QStringLiteral("Ledger"));
        QVERIFY(w->connected());
        terminate(backendPid(w));
        QVERIFY(!QTest::currentTestFailed());
        run(w, "select 1", openCursor);
        checkOneFailure(w);
        checkRecovers(w);
    }

    void backendTerminatedWhileFetching()
    {
        Tf_sql *w = connected(QStringLiteral("Stream"));
        QVERIFY(w->connected());
        // Read before the long select starts, since another statement in this window would replace
        // its cursor.
        const QString pid = backendPid(w);
        run(w, "select g from generate_series(1, 1000000) g");
        QAbstractItemModel *model = grid(w);
        const int first = model->rowCount();
        // Rows must still be outstanding here, or ending the backend would have nothing to
        // interrupt.
        QVERIFY(first > 0 && model->canFetchMore({}));
        terminate(pid);
        QVERIFY(!QTest::currentTestFailed());
        // The grid asks for more; the failure arrives after the request, as a message.
        for (int i = 0; i < 20 && model->canFetchMore({}); ++i)
            model->fetchMore({});
        // Delivers the queued message. The loop above is bounded, so a model that keeps offering
        // more rows fails the next check instead of hanging the test.
        QCoreApplication::processEvents();
        QVERIFY(!model->canFetchMore({}));
        QVERIFY(model->rowCount() >= first);
        // Rows fetched before the failure must survive it. The series starts at 1, so with 500
        // rows, for example, index 499 holds 500.
        QCOMPARE(model->data(model->index(first - 1, 0)).toInt(), first);
        checkOneFailure(w);
        checkRecovers(w);
    }

    void longErrorMessageOfTheServer()
    {
        Tf_sql *w = connected(QStringLiteral("Ledger"));
        QVERIFY(w->connected());
        m_shown->dialogs.clear();
        // 13 + 10000 + 4 = 10017 bytes, well beyond what the driver passes on.
        const QByteArray text = QByteArray("long message ") + QByteArray(10000, 'z') + " end";
        run(w, "do $$ begin raise exception '" + text + "'; end $$", false);
        const QStringList boxes = boxTexts(m_shown->dialogs);
        QCOMPARE(boxes.size(), 1);
        // psqlodbc cuts a message at about 4 KB; what it gives arrives whole.
        const QString given = QString::fromLatin1(text.left(4000));
        // The first 4000 characters are the 13 of the prefix and 3987 times z. The box may hold
        // more around them, hence contains() and not equality.
        QVERIFY2(boxes.first().contains(given), qPrintable(boxes.first().left(200)));
        QVERIFY(logEndsWith(w, boxes.first()));
    }

    void tenMillionRows()
    {
        Tf_sql *w = connected(QStringLiteral("Stream"));
        QVERIFY(w->connected());
        run(w, "select g, 'row ' || g from generate_series(1, 10000000) g");
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QAbstractItemModel *model = grid(w);
        QCOMPARE(model->rowCount(), ResultModel::blockRows);
        QVERIFY(model->canFetchMore({}));
        model->fetchMore({});
        // Indexes start at 0, so 1999 is the row with g = 2000. It is present only if the first
        // block and the one just fetched reach that far.
        QCOMPARE(model->data(model->index(1999, 1)).toString(), QStringLiteral("row 2000"));
        // A new statement closes the cursor long before its end, and the server goes on.
        run(w, "select count(*) from generate_series(1, 10000000)");
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        // The same model object serves the new statement, so the pointer taken earlier stays
        // usable and now shows the single count row.
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("10000000"));
        click(w, "sb_disconnect");
        // Disconnecting must also empty the grid.
        QCOMPARE(model->rowCount(), 0);
    }
};

QTEST_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
