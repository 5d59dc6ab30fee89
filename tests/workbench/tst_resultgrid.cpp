/*
 * Drives the result grid of a connected SQL window with real key presses and scroll bar moves,
 * then checks the model's rows, the current cell, the clipboard, the dialogs and the painted
 * pixels. One ODBC fixture with its data sources lasts for the whole run, while init() makes a
 * fresh frame for each test and cleanup() destroys it. A test takes a window from connected(),
 * gives it a query with run() and reaches the grid through view(). The grid's model reads its
 * result in blocks of 1000 rows, which most expected row counts here rest on.
 */
#include "dataaccess/resultmodel.h"
#include "tests/support/odbcfixture.h"
#include "tests/support/odbcmapped.h"
#include "tests/support/sqlwindowtest.h"
#include "workbench/resultgrid.h"

#include <QClipboard>
#include <QScrollBar>

#include <memory>

using namespace SqlWindowTest;

// QSKIP returns from the function it stands in, so this has to be used in the test body itself,
// and before connected(): the Stream source is registered only when a server is available.
#define SKIP_WITHOUT_SERVER(source)                                                                \
    if ((source) != QLatin1String("Lite") && !OdbcFixture::postgresAvailable())                    \
    QSKIP("no PostgreSQL server (run through ctest)")

// The result grid of a connected SQL window: its keys pressed on the real view, and its painting.
class TestResultGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<OdbcFixture> m_odbc;
    // Made anew for every test and data row, so boxes recorded in one never count in the next.
    std::unique_ptr<ShownFrame> m_shown;

    // Any source name but Lite gets the PostgreSQL login. The window is returned even when
    // connecting failed, so a test that depends on the connection checks connected() itself.
    Tf_sql *connected(const QString &source)
    {
        const bool pg = source != QLatin1String("Lite");
        Tf_sql *w = pg ? connectedWindow(m_shown->frame, m_shown->dialogs, source,
                                         QString::fromLatin1(OdbcFixture::postgresUser()),
                                         QString::fromLatin1(OdbcFixture::postgresPassword()))
                       : connectedWindow(m_shown->frame, m_shown->dialogs, source);
        // Printed before the boxes are cleared below, as the reason for a failed connection would
        // be lost with them.
        if (!w->connected())
            qWarning() << boxTexts(m_shown->dialogs);
        // Later checks of boxTexts() then see only what the test itself caused.
        m_shown->dialogs.clear();
        return w;
    }
    static QTableView *view(Tf_sql *w) { return part<QTableView>(w, "DBGrid1"); }
    // The numbers 1 to n in a column x, with a second column y.
    static QByteArray numbers(const QString &source, int n, const QByteArray &y = "x * 2")
    {
        // y is pasted into the select list as SQL, so it can be any expression over x, even one
        // that fails at a certain row.
        return OdbcFixture::numbersQuery(source == QLatin1String("Lite"), n, "x, " + y + " as y");
    }
    static void sources()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("SQLite") << "Lite";
        QTest::newRow("PostgreSQL, streaming") << "Stream";
    }

private slots:
    void initTestCase()
    {
        keepOdbcMapped();
        // Frames come and go between tests; closing the last window would otherwise ask the
        // application to quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_odbc = std::make_unique<OdbcFixture>();
        m_odbc->addSqlite(QStringLiteral("Lite"), m_odbc->dir() + QStringLiteral("/keys.db"));
        // With UseDeclareFetch the driver reads through a server cursor, here 100 rows at a time,
        // so late rows are computed only when the reading reaches them.
        if (OdbcFixture::postgresAvailable())
            m_odbc->addPostgres(QStringLiteral("Stream"), "UseDeclareFetch = 1\nFetch = 100\n");
    }
    void cleanupTestCase() { m_odbc.reset(); }
    void init() { m_shown = std::make_unique<ShownFrame>(); }
    void cleanup() { m_shown.reset(); }

    void endGoesToTheLastRowOfTheResult_data() { sources(); }
    void endGoesToTheLastRowOfTheResult()
    {
        QFETCH(QString, source);
        SKIP_WITHOUT_SERVER(source);
        Tf_sql *w = connected(source);
        QVERIFY(w->connected());
        run(w, numbers(source, 5500));
        QTableView *grid = view(w);
        QAbstractItemModel *model = grid->model();
        // Only the first block is loaded after the run, so Ctrl+End has to read the rest before it
        // can find the last row.
        QCOMPARE(model->rowCount(), 1000);
        grid->setFocus();
        // Starts in column 1 because both keys are expected to change the row and keep the column.
        grid->setCurrentIndex(model->index(10, 1));

        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(model->rowCount(), 5500);
        QVERIFY(!model->canFetchMore({}));
        const QModelIndex last = grid->currentIndex();
        QCOMPARE(last.row(), 5499);
        QCOMPARE(last.column(), 1);
        // Row index 5499 holds x = 5500 and y = x * 2 = 11000; another value would mean rows were
        // lost or read twice.
        QCOMPARE(last.data().toInt(), 11000);
        // The move replaces the selection with the one cell and does not extend it from row 10.
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{last});
        QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());

        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex(), model->index(0, 1));
        QCOMPARE(grid->selectionModel()->selectedIndexes(), QModelIndexList{model->index(0, 1)});
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QCOMPARE(lastLogLine(w), QStringLiteral("Ok"));
    }

    void scrollingToTheBottomReadsOneBlock()
    {
        Tf_sql *w = connected(QStringLiteral("Lite"));
        run(w, numbers(QStringLiteral("Lite"), 5500));
        QTableView *grid = view(w);
        QScrollBar *bar = grid->verticalScrollBar();
        // The maximum is taken while 1000 rows are loaded. The rows that arrive raise it, so the
        // bar is no longer at the bottom and no second block follows.
        bar->setValue(bar->maximum());
        QCOMPARE(grid->model()->rowCount(), 2000);
        QVERIFY(grid->model()->canFetchMore({}));
    }

    // The wait cursor shows while the grid reads rows, by scrolling and by Ctrl+End, and goes
    // when the reading ends.
    void readingShowsTheWaitCursor()
    {
        Tf_sql *w = connected(QStringLiteral("Lite"));
        run(w, numbers(QStringLiteral("Lite"), 5500));
        QVERIFY(!QGuiApplication::overrideCursor());
        QTableView *grid = view(w);
        QList<int> shapes; // the override cursor's shape at each block inserted, -1 for none
        // Connected after the run, so the first block is not counted. The slot runs during the
        // insertion, the only moment to see the cursor, as it is gone again once the reading
        // returns.
        connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [&shapes] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            shapes << (cursor ? int(cursor->shape()) : -1);
        });
        QScrollBar *bar = grid->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCOMPARE(shapes, QList<int>{Qt::WaitCursor});
        QVERIFY(!QGuiApplication::overrideCursor());

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->model()->rowCount(), 5500);
        // One block came by scrolling, to 2000 rows; the key adds those to 3000, 4000, 5000 and
        // the last 500 rows, which makes five.
        QCOMPARE(shapes, QList<int>(5, Qt::WaitCursor));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void failureOnTheWayKeepsTheRowsRead()
    {
        SKIP_WITHOUT_SERVER(QStringLiteral("Stream"));
        Tf_sql *w = connected(QStringLiteral("Stream"));
        QVERIFY(w->connected());
        // The server meets the division by zero only when the streaming cursor gets there.
        run(w, numbers(QStringLiteral("Stream"), 6000, "1 / (4500 - x)"));
        QTableView *grid = view(w);
        QAbstractItemModel *model = grid->model();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const QStringList boxes = boxTexts(m_shown->dialogs);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("division by zero")),
                 qPrintable(boxes.first()));
        QVERIFY(logEndsWith(w, boxes.first()));
        QVERIFY(!QGuiApplication::overrideCursor());
        const int rows = model->rowCount();
        // The row with x = 4500 divides by zero, so at most 4499 rows can arrive. A failing fetch
        // may take some good rows before it along, so the lower bound is just the four full
        // blocks.
        QVERIFY2(rows >= 4000 && rows < 4500, qPrintable(QString::number(rows)));
        // The failure ends the result; otherwise the next key would try the same fetch and show
        // the box again.
        QVERIFY(!model->canFetchMore({}));
        QCOMPARE(grid->currentIndex().row(), rows - 1);
        // Column x counts from 1, so its last value equals the row count only if the rows kept
        // have no gap.
        QCOMPARE(grid->currentIndex().sibling(rows - 1, 0).data().toInt(), rows);

        // Once shown, the failure stays behind: the keys go on over the rows read.
        m_shown->dialogs.clear();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QCOMPARE(grid->currentIndex().row(), rows - 1);
        QCOMPARE(model->rowCount(), rows);
    }

    void copyTakesTheWholeValue_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("whole");
        // Both text rows expect this value. In SQLite, 500000 zero bytes give 1000000 hex digits,
        // each turned into an x; the END shows that the tail was not cut off.
        const QString text = QString(1000000, u'x') + QStringLiteral("END");
        QTest::newRow("SQLite, text") << "Lite"
                                      << QByteArray("replace(hex(zeroblob(500000)), '0', 'x') "
                                                    "|| 'END'")
                                      << text;
        // A blob is copied as hex digits, two for each byte, so 10000 zero bytes become 20000
        // zeros.
        QTest::newRow("SQLite, blob")
            << "Lite" << QByteArray("zeroblob(10000)") << QString(20000, u'0');
        QTest::newRow("PostgreSQL, text")
            << "Stream" << QByteArray("repeat('x', 1000000) || 'END'") << text;
    }
    void copyTakesTheWholeValue()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, value);
        QFETCH(QString, whole);
        SKIP_WITHOUT_SERVER(source);
        Tf_sql *w = connected(source);
        QVERIFY(w->connected());
        run(w, "select 'short' as a, " + value + " as b");
        QTableView *grid = view(w);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        // Emptied so that a key press that copies nothing cannot pass on text left by an earlier
        // row.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("short"));
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
    }

    void paintsLongValuesAsTheyWouldShowWhole_data()
    {
        QTest::addColumn<int>("width");
        // A height of 0 leaves the row at its default height.
        QTest::addColumn<int>("height");
        QTest::newRow("narrow, one line") << 60 << 0;
        QTest::newRow("wide, one line") << 700 << 0;
        QTest::newRow("three lines") << 150 << 60;
    }
    // Shows one model in two views, one prepared by setupResultGrid() and one plain QTableView,
    // and compares their pixels. The plain view is the reference for how the whole value looks.
    void paintsLongValuesAsTheyWouldShowWhole()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        Tf_sql *w = connected(QStringLiteral("Lite"));
        QVERIFY(w->connected());
        // Narrow and wide letters, words that wrap, and lines of their own.
        run(w,
            "select replace(hex(zeroblob(3000)), '0', 'i') as a, "
            "replace(hex(zeroblob(3000)), '0', 'W') as b, "
            "replace(hex(zeroblob(3000)), '00', 'ab. ') as c, "
            "replace(hex(zeroblob(3000)), '00', 'line' || char(10)) as d, "
            "replace(hex(zeroblob(3000)), '0', '.') as e, "
            "replace(hex(zeroblob(3000)), '0', '|') as f");
        // A failed query could leave two empty views that compare equal, so the run and its column
        // count are checked first.
        QCOMPARE(boxTexts(m_shown->dialogs), QStringList());
        QAbstractItemModel *model = view(w)->model();
        QCOMPARE(model->columnCount(), 6);
        // Both views are local and borrow the window's model, so they are gone before cleanup()
        // destroys the frame.
        QTableView shown, reference;
        setupResultGrid(shown);
        for (QTableView *v : {&shown, &reference}) {
            v->setModel(model);
            v->setFocusPolicy(Qt::NoFocus); // no current cell drawn in one of them only
            v->resize(1000, 300);
            for (int c = 0; c < 6; ++c)
                v->setColumnWidth(c, width);
            if (height)
                v->setRowHeight(0, height);
            v->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(QTest::qWaitForWindowExposed(&reference));
        QCOMPARE(shown.viewport()->grab().toImage(), reference.viewport()->grab().toImage());
    }
};

QTEST_MAIN(TestResultGrid)
#include "tst_resultgrid.moc"
