#include "odbcfixture.h"
#include "odbcmapped.h"
#include "plusmemo.h"
#include "sqlwindowtest.h"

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
    std::unique_ptr<Tf_mdi> m_frame;
    Tf_sql *m_w = nullptr;
    DialogScript *m_dialogs = nullptr;

    TPlusMemo *editor() const { return part<TPlusMemo>(m_w, "PlusMemo1"); }
    QAbstractItemModel *grid() const { return part<QTableView>(m_w, "DBGrid1")->model(); }
    void run(const QByteArray &text, bool openCursor)
    {
        editor()->setWholeText(text);
        part<QToolButton>(m_w, openCursor ? "sb_open" : "sb_execute")->click();
    }
    QString lastLogLine() const
    {
        const QStringList lines = logLines(m_w);
        return lines.size() >= 2 ? lines.at(lines.size() - 2) : QString();
    }

private slots:
    void initTestCase()
    {
        KeepOdbcMapped();
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        m_odbc = std::make_unique<OdbcFixture>();
        const QString db = m_files.filePath(QStringLiteral("run.db"));
        QFile::remove(db);
        m_odbc->addSqlite(QStringLiteral("Payroll"), db);
        m_frame = std::make_unique<Tf_mdi>();
        m_frame->show();
        m_dialogs = new DialogScript;
        m_w = newWindow(*m_frame);
        selectSource(m_w, QStringLiteral("Payroll"));
        answerLogin(*m_dialogs, QStringLiteral("clerk"), QString());
        m_w->Connect();
        QVERIFY(m_w->connected());
        run("create table staff (id integer, name text)", false);
        run("insert into staff values (1, 'Ann'), (2, 'Bob')", false);
        m_dialogs->clear();
    }
    void cleanup()
    {
        delete m_dialogs;
        m_frame.reset();
        m_odbc.reset();
    }

    void openCursorFillsTheGrid()
    {
        // When "Ok" arrives, the history already holds the statement.
        int entriesAtOk = -1;
        connect(part<QPlainTextEdit>(m_w, "Memo1"), &QPlainTextEdit::textChanged, this, [&] {
            if (lastLogLine() == QLatin1String("Ok"))
                entriesAtOk = int(m_w->history().size());
        });
        const int before = int(m_w->history().size());
        run("select id, name from staff order by id", true);
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(entriesAtOk, before + 1);
        QCOMPARE(m_w->history().last(), QByteArray("select id, name from staff order by id"));
        QCOMPARE(grid()->columnCount(), 2);
        QCOMPARE(grid()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
        QCOMPARE(grid()->rowCount(), 2);
        QCOMPARE(grid()->index(1, 1).data().toString(), QStringLiteral("Bob"));
        // The same statement executed: nothing shows anywhere.
        run("select id, name from staff order by id", false);
        QCOMPARE(lastLogLine(), QStringLiteral("Ok"));
        QCOMPARE(grid()->rowCount(), 0);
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
        run("select id from staff", true);
        QCOMPARE(grid()->rowCount(), 2);
        const TSqlHistory history = m_w->history();
        part<QTabWidget>(m_w, "PageControl1")->setCurrentIndex(1);
        run(text, openCursor);
        const QString logged = lastLogLine();
        QVERIFY(logged != QLatin1String("Ok"));
        if (!message.isEmpty())
            QCOMPARE(logged, message);
        QCOMPARE(m_dialogs->texts().size(), 1);
        QVERIFY(m_dialogs->texts().first().startsWith(logged));
        QCOMPARE(m_w->history(), history);
        QCOMPARE(m_w->history().position(), history.position());
        QCOMPARE(grid()->rowCount(), 0);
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
        const auto lastLineInView = [log] {
            // The log ends with a line break: its last line is the block before the last.
            const QTextCursor line(log->document()->lastBlock().previous());
            return log->viewport()->rect().contains(log->cursorRect(line));
        };
        for (int i = 0; i < 40; ++i) {
            run("select 1", true);
            QVERIFY2(onGrid || lastLineInView(), qPrintable(QString::number(i)));
        }
        pages->setCurrentIndex(1);
        QVERIFY(lastLineInView());
        QVERIFY(bar->maximum() > 0);
        if (scrolledUp)
            bar->setValue(3);
        run("select * from nowhere", true);
        QCOMPARE(m_dialogs->texts().size(), 1);
        QVERIFY(m_dialogs->texts().first().startsWith(lastLogLine()));
        if (scrolledUp) {
            QCOMPARE(bar->value(), 3);
        } else {
            QCOMPARE(bar->value(), bar->maximum());
            QVERIFY(lastLineInView());
        }
    }

    void disconnectEmptiesTheGrid()
    {
        run("select id from staff", true);
        QCOMPARE(grid()->rowCount(), 2);
        m_w->Disconnect();
        QCOMPARE(grid()->rowCount(), 0);
        QCOMPARE(lastLogLine(), QStringLiteral("Disconnect"));
    }

    void historiesBelongToTheirWindowAndWorkDisconnected()
    {
        Tf_sql *first = m_w;
        const qsizetype before = first->history().size();
        run("select 'first'", true);
        m_w = newWindow(*m_frame);
        selectSource(m_w, QStringLiteral("Payroll"));
        answerLogin(*m_dialogs, QStringLiteral("clerk"), QString());
        m_w->Connect();
        run("select 'second'", false);
        Tf_sql *second = m_w;
        QCOMPARE(second->history(), (QByteArrayList{"select 'second'"}));
        QCOMPARE(first->history().size(), before + 1);
        // Stepping in the first window, now disconnected, leaves the second one alone.
        first->Disconnect();
        m_w = first;
        editor()->setWholeText("typed");
        part<QToolButton>(first, "sb_prev")->click();
        QCOMPARE(editor()->wholeText(), QByteArray("select 'first'"));
        QCOMPARE(first->history().position(), int(before));
        QCOMPARE(second->history().position(), 1);
        m_w = second;
        QCOMPARE(editor()->wholeText(), QByteArray("select 'second'"));
    }

    void historyWorkedSequence()
    {
        // A window of its own, so that the history starts empty.
        m_w = newWindow(*m_frame);
        selectSource(m_w, QStringLiteral("Payroll"));
        answerLogin(*m_dialogs, QStringLiteral("clerk"), QString());
        m_w->Connect();
        const QByteArray A = "select 1", B = "select 2", C = "select 3", B2 = "select 22",
                         D = "select 4";
        struct Step
        {
            QByteArray run; // empty: a click on the button below
            const char *button;
            QByteArrayList entries;
            int position;
            QByteArray editor;
        };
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
            if (number == 5) {
                // Typed text that never ran is replaced without a question.
                QTest::keyClicks(editor(), QStringLiteral(" typed"));
                QVERIFY(part<QToolButton>(m_w, "sb_undo")->isEnabled());
            }
            if (step.button)
                part<QToolButton>(m_w, step.button)->click();
            else
                run(step.run, number % 2 == 0);
            QVERIFY2(m_w->history() == step.entries, qPrintable(QString::number(number)));
            QVERIFY2(m_w->history().position() == step.position,
                     qPrintable(QString::number(number)));
            QVERIFY2(editor()->wholeText() == step.editor, qPrintable(QString::number(number)));
        }
        // A step replaces the whole text: nothing to undo or redo.
        QVERIFY(!part<QToolButton>(m_w, "sb_undo")->isEnabled());
        QVERIFY(!part<QToolButton>(m_w, "sb_redo")->isEnabled());
        QCOMPARE(m_dialogs->texts(), QStringList{QString()}); // the login only
    }
};

QTEST_MAIN(TestSqlRun)
#include "tst_sqlrun.moc"
