/*
 * Runs statements in a SQL window connected to a new SQLite database and checks the grid, the log,
 * the dialogs and the history. init() builds sources, frame and window, connects and fills the
 * table staff, then forgets the dialogs seen so far; the tests start from there. Statements go
 * through run(), whose last argument chooses between Open cursor, which fills the grid, and
 * Execute, which does not. The window under test is m_w, and tests with two windows switch it to
 * redirect editor() and run().
 */
#include "editor/plusmemo.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"

#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

using namespace SqlWindowTest;

// Running statements and stepping through the history, in a window connected to SQLite.
class TestSqlRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<OdbcFixture> m_odbc;
    // Holds the frame together with the script that answers its dialogs, so both are new for each
    // test.
    std::unique_ptr<ShownFrame> m_shown;
    // Set anew by init(); it refers to a window of m_shown's frame and must not be used once
    // cleanup() has run.
    Tf_sql *m_w = nullptr;

    // Looked up through m_w at each call, so assigning another window to m_w changes which editor
    // is meant.
    TPlusMemo *editor() const { return part<TPlusMemo>(m_w, "PlusMemo1"); }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        m_odbc = std::make_unique<OdbcFixture>();
        const QString db = m_files.filePath(QStringLiteral("run.db"));
        // The folder lasts for the whole class. A file left by the previous test would already
        // contain staff, and the create statement below would fail.
        QFile::remove(db);
        m_odbc->addSqlite(QStringLiteral("Payroll"), db);
        m_shown = std::make_unique<ShownFrame>();
        m_w = newWindow(m_shown->frame);
        selectSource(m_w, QStringLiteral("Payroll"));
        answerLogin(m_shown->dialogs, QStringLiteral("clerk"), QString());
        m_w->Connect();
        QVERIFY(m_w->connected());
        // These two statements enter the history as well, so tests using this window count from
        // its size at their start and not from zero.
        run(m_w, "create table staff (id integer, name text)", false);
        run(m_w, "insert into staff values (1, 'Ann'), (2, 'Bob')", false);
        // Drops the login recorded above; the tests compare the boxes they cause themselves.
        m_shown->dialogs.clear();
    }
    void cleanup()
    {
        // The frame goes first, while the data source its window is connected to still exists.
        m_shown.reset();
        m_odbc.reset();
    }

    void openCursorFillsTheGrid()
    {
        // When "Ok" arrives, the history already holds the statement.
        int entriesAtOk = -1;
        connect(part<QPlainTextEdit>(m_w, "Memo1"), &QPlainTextEdit::textChanged, this, [&] {
            if (lastLogLine(m_w) == QLatin1String("Ok"))
                entriesAtOk = int(m_w->history().size());
        });
        const int before = int(m_w->history().size());
        run(m_w, "select id, name from staff order by id", true);
        QCOMPARE(m_shown->dialogs.texts(), QStringList());
        QCOMPARE(entriesAtOk, before + 1);
        QCOMPARE(m_w->history().last(), QByteArray("select id, name from staff order by id"));
        QCOMPARE(grid(m_w)->columnCount(), 2);
        QCOMPARE(grid(m_w)->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
        QCOMPARE(grid(m_w)->rowCount(), 2);
        QCOMPARE(grid(m_w)->index(1, 1).data().toString(), QStringLiteral("Bob"));
        // The same statement executed: nothing shows anywhere.
        run(m_w, "select id, name from staff order by id", false);
        QCOMPARE(lastLogLine(m_w), QStringLiteral("Ok"));
        QCOMPARE(grid(m_w)->rowCount(), 0);
        // The repeated statement is a second entry, although its text equals the one before it.
        QCOMPARE(m_w->history().size(), before + 2);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("openCursor");
        QTest::addColumn<QString>("message"); // empty: the driver's own
        QTest::newRow("empty, Open cursor") << QByteArray() << true << "No SQL statement available";
        QTest::newRow("empty, Execute") << QByteArray() << false << "No SQL statement available";
        QTest::newRow("syntax error") << QByteArray("selec 1") << true << "";
        QTest::newRow("missing table") << QByteArray("select * from nowhere") << false << "";
    }
    void failures()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, openCursor);
        QFETCH(QString, message);
        // Fills the grid first, so that the empty grid checked at the end is the work of the
        // failed run.
        run(m_w, "select id from staff", true);
        QCOMPARE(grid(m_w)->rowCount(), 2);
        // A copy taken after the successful run; the failed statement must change neither its
        // entries nor its position.
        const TSqlHistory history = m_w->history();
        part<QTabWidget>(m_w, "PageControl1")->setCurrentIndex(1);
        run(m_w, text, openCursor);
        const QString logged = lastLogLine(m_w);
        // Guards the row with the driver's own message, where nothing else fixes the wording of
        // the log line.
        QVERIFY(logged != QLatin1String("Ok"));
        if (!message.isEmpty())
            QCOMPARE(logged, message);
        QCOMPARE(m_shown->dialogs.texts().size(), 1);
        QVERIFY(m_shown->dialogs.texts().first().startsWith(logged));
        QCOMPARE(m_w->history(), history);
        QCOMPARE(m_w->history().position(), history.position());
        QCOMPARE(grid(m_w)->rowCount(), 0);
        QCOMPARE(part<QTabWidget>(m_w, "PageControl1")->currentIndex(), 1); // page kept
        QVERIFY(m_w->connected());
    }

    // A user on the Result page sees each "Ok" and each error arrive; one who scrolled up to
    // read older lines keeps the place.
    void logShowsWhatArrives_data()
    {
        QTest::addColumn<bool>("scrolledUp");
        QTest::addColumn<bool>("onGrid"); // the runs on the Grid page, the Result page after
        QTest::newRow("at the end") << false << false;
        QTest::newRow("scrolled up") << true << false;
        QTest::newRow("Result page opened after the runs") << false << true;
    }
    void logShowsWhatArrives()
    {
        QFETCH(bool, scrolledUp);
        QFETCH(bool, onGrid);
        auto *pages = part<QTabWidget>(m_w, "PageControl1");
        pages->setCurrentIndex(onGrid ? 0 : 1);
        auto *log = part<QPlainTextEdit>(m_w, "Memo1");
        QScrollBar *bar = log->verticalScrollBar();
        // The cursor's rectangle is in viewport coordinates, so the line counts as seen only when
        // it lies wholly inside.
        const auto lastLineInView = [log] {
            // The log ends with a line break: its last line is the block before the last.
            const QTextCursor line(log->document()->lastBlock().previous());
            return log->viewport()->rect().contains(log->cursorRect(line));
        };
        // Forty runs make the log longer than its view; the check on the bar's maximum below
        // confirms it.
        for (int i = 0; i < 40; ++i) {
            run(m_w, "select 1", true);
            // On the Grid page the log is hidden, so its view is judged only after the switch to
            // the Result page.
            QVERIFY2(onGrid || lastLineInView(), qPrintable(QString::number(i)));
        }
        pages->setCurrentIndex(1);
        QVERIFY(lastLineInView());
        QVERIFY(bar->maximum() > 0);
        // A place near the top, away from the end. The bar limits values to its maximum, so
        // finding 3 again later also shows that the log was long enough.
        if (scrolledUp)
            bar->setValue(3);
        run(m_w, "select * from nowhere", true);
        // One box in total: the forty successful runs showed none.
        QCOMPARE(m_shown->dialogs.texts().size(), 1);
        QVERIFY(m_shown->dialogs.texts().first().startsWith(lastLogLine(m_w)));
        if (scrolledUp) {
            QCOMPARE(bar->value(), 3);
        } else {
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(lastLineInView());
        }
    }

    void disconnectEmptiesTheGrid()
    {
        run(m_w, "select id from staff", true);
        QCOMPARE(grid(m_w)->rowCount(), 2);
        m_w->Disconnect();
        QCOMPARE(grid(m_w)->rowCount(), 0);
        QCOMPARE(lastLogLine(m_w), QStringLiteral("Disconnect"));
    }

    void historiesBelongToTheirWindowAndWorkDisconnected()
    {
        Tf_sql *first = m_w;
        // Also the index the next statement will get: with two entries from init(), 'first' lands
        // at index 2 and the position moves to 3.
        const qsizetype before = first->history().size();
        run(m_w, "select 'first'", true);
        m_w = newWindow(m_shown->frame);
        selectSource(m_w, QStringLiteral("Payroll"));
        answerLogin(m_shown->dialogs, QStringLiteral("clerk"), QString());
        m_w->Connect();
        run(m_w, "select 'second'", false);
        Tf_sql *second = m_w;
        QCOMPARE(second->history(), (QByteArrayList{"select 'second'"}));
        QCOMPARE(first->history().size(), before + 1);
        // Stepping in the first window, now disconnected, leaves the second one alone.
        first->Disconnect();
        m_w = first;
        editor()->setWholeText("typed");
        part<QToolButton>(first, "sb_prev")->click();
        QCOMPARE(editor()->wholeText(), QByteArray("select 'first'"));
        // One step back from one past the end stands on 'first' itself.
        QCOMPARE(first->history().position(), int(before));
        // The second window still stands one past its single entry.
        QCOMPARE(second->history().position(), 1);
        m_w = second;
        QCOMPARE(editor()->wholeText(), QByteArray("select 'second'"));
    }

    void historyWorkedSequence()
    {
        // A window of its own, so that the history starts empty.
        m_w = newWindow(m_shown->frame);
        selectSource(m_w, QStringLiteral("Payroll"));
        answerLogin(m_shown->dialogs, QStringLiteral("clerk"), QString());
        m_w->Connect();
        const QByteArray A = "select 1", B = "select 2", C = "select 3", B2 = "select 22",
                         D = "select 4";
        // One action and the state expected after it. The position is an index into entries, while
        // the editor shows the text last run or stepped to, so after a run the two may not agree.
        struct Step
        {
            QByteArray run; // empty: a click on the button below
            const char *button;
            QByteArrayList entries;
            int position;
            QByteArray editor;
        };
        // B2 runs while the position is 1, on B. It is added at index 3 but the position moves
        // only to 2, so the next step back shows B and the one after it C. Next stops at the last
        // entry, index 3; running D from there adds it at index 4 and moves onto it.
        const Step steps[] = {
            {A, nullptr, {A}, 1, A},
            {B, nullptr, {A, B}, 2, B},
            {C, nullptr, {A, B, C}, 3, C},
            {{}, "sb_next", {A, B, C}, 3, C},
            {{}, "sb_prev", {A, B, C}, 2, C},
            {{}, "sb_prev", {A, B, C}, 1, B},
            {{}, "sb_prev", {A, B, C}, 0, A},
            {{}, "sb_prev", {A, B, C}, 0, A},
            {{}, "sb_next", {A, B, C}, 1, B},
            {B2, nullptr, {A, B, C, B2}, 2, B2},
            {{}, "sb_prev", {A, B, C, B2}, 1, B},
            {{}, "sb_next", {A, B, C, B2}, 2, C},
            {{}, "sb_next", {A, B, C, B2}, 3, B2},
            {{}, "sb_next", {A, B, C, B2}, 3, B2},
            {D, nullptr, {A, B, C, B2, D}, 4, D},
            {{}, "sb_prev", {A, B, C, B2, D}, 3, B2},
        };
        int number = 0;
        for (const Step &step : steps) {
            ++number;
            // The fifth step goes back from past the end to C, the text already in the editor.
            // Only the typed addition makes it visible that the step replaced the text.
            if (number == 5) {
                // Typed text that never ran is replaced without a question.
                QTest::keyClicks(editor(), QStringLiteral(" typed"));
                QVERIFY(part<QToolButton>(m_w, "sb_undo")->isEnabled());
            }
            if (step.button)
                part<QToolButton>(m_w, step.button)->click();
            else
                run(m_w, step.run, number % 2 == 0);
            // Even steps open a cursor and odd ones execute: B and B2 take the first way, A, C and
            // D the second, and the history moves alike for both.
            QVERIFY2(m_w->history() == step.entries, qPrintable(QString::number(number)));
            QVERIFY2(m_w->history().position() == step.position,
                     qPrintable(QString::number(number)));
            QVERIFY2(editor()->wholeText() == step.editor, qPrintable(QString::number(number)));
        }
        // A step replaces the whole text: nothing to undo or redo.
        QVERIFY(!part<QToolButton>(m_w, "sb_undo")->isEnabled());
        QVERIFY(!part<QToolButton>(m_w, "sb_redo")->isEnabled());
        // The login dialog is recorded with an empty text, so one empty string means that no
        // message box or question appeared.
        QCOMPARE(m_shown->dialogs.texts(), QStringList{QString()}); // the login only
    }
};

QTEST_MAIN(TestSqlRun)
#include "tst_sqlrun.moc"
