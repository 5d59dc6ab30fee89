// Opens a result of many rows into the grid's model and compares it with a bare ODBC loop:
// the model read to its end, and Ctrl+End pressed on a grid showing it. The bare loop and the
// two ways through the model take turns, each round in another order, and the medians are
// printed. Last, a grid showing 20 rows of 1 MB values is painted.
//   bench_dataaccess [--rows N] [--rounds N] [--first-only] [--only bare,model,view]
//                    [--no-populate] DATA_SOURCE...
// The user name and password come from TARNIX_PG_USER and TARNIX_PG_PASSWORD.
#include "dataaccess/odbc/odbcapi.h"
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "workbench/resultgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The figures of one data source. The vectors gain one time per round; the memory fields keep the
// highest value seen.
struct Figures
{
    double firstMs = 0;
    std::vector<double> modelMs;
    std::vector<double> bareMs;
    std::vector<double> viewMs;
    qint64 rows = 0;
    // Counted by bareFetch alone; report derives the memory budget from it.
    qint64 textBytes = 0;
    qint64 modelBytes = 0;
    qint64 rssGrowth = 0;
    double repaintMs = 0;     // the grid's default column widths
    double repaintWideMs = 0; // the long values' column 1000 pixels wide
};

// Takes a copy because it sorts. An even count averages the two middle values, so 4, 1, 3, 2 gives
// 2.5; an empty vector gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Reads this process's own resident size, which the kernel gives in kB: 2048 kB becomes 2048 *
// 1024 = 2097152 bytes. The result is 0 when the file can't be opened.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

void exec(TSDDatabase &db, const QByteArray &sql)
{
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL(sql);
    q.execSql();
}

void populate(TSDDatabase &db, qint64 rows, bool sqlite)
{
    const QByteArray n = QByteArray::number(rows);
    try {
        // On a first run there is no table to drop, so a failure here is ignored; one in the
        // statements below leaves the function.
        exec(db, "drop table bench");
    } catch (const Exception &) { }
    exec(db, "create table bench (id integer, name text, value real, stamp timestamp, note text)");
    if (sqlite)
        exec(db,
             "insert into bench with recursive c(x) as (select 1 union all select x + 1 "
             "from c where x < "
                 + n
                 + ") select x, 'name ' || x, x * 0.5, "
                   "datetime(1700000000 + x, 'unixepoch'), 'a note for row number ' || x from c");
    else
        exec(db,
             "insert into bench select x, 'name ' || x, x * 0.5, timestamp '2024-01-01' + "
             "x * interval '1 second', 'a note for row number ' || x "
             "from generate_series(1, "
                 + n + ") x");
}

// bareFetch binds these five columns by position, with a width for each, so a column added or
// moved here has to be changed there as well.
const QByteArray select = "select id, name, value, stamp, note from bench";

// The same result through the driver manager directly: bound arrays of 1000 rows, every
// column as text. The lengths are added up, and nothing is kept. Not inlined, so that a
// profiler can count it apart.
[[gnu::noinline]] void bareFetch(OdbcClient::Statement &st, Figures &f)
{
    const OdbcClient::Api &a = OdbcClient::api();
    const SQLULEN rowsetSize = 1000;
    // Bytes per value, with room for the terminating zero: 24 holds 23 characters of an id. A
    // longer value would be cut.
    const SQLLEN widths[5] = {24, 256, 40, 48, 256};
    // SQLBindCol keeps addresses into these buffers, so they must not be resized while rows are
    // fetched. They end with this function, so bareLoop makes a new statement for each run.
    std::vector<std::vector<char>> data(5);
    std::vector<std::vector<SQLLEN>> lengths(5);
    SQLULEN fetched = 0;
    QElapsedTimer t;
    t.start();
    st.check(a.SQLExecDirect(st.handle(), (SQLCHAR *)select.data(), SQL_NTS), "SQLExecDirect");
    a.SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)rowsetSize, 0);
    a.SQLSetStmtAttr(st.handle(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (int c = 0; c < 5; ++c) {
        data[c].resize(size_t(widths[c]) * rowsetSize);
        lengths[c].resize(rowsetSize);
        a.SQLBindCol(st.handle(), SQLUSMALLINT(c + 1), SQL_C_CHAR, data[c].data(), widths[c],
                     lengths[c].data());
    }
    SQLRETURN rc;
    f.textBytes = 0;
    qint64 rows = 0;
    while ((rc = a.SQLFetch(st.handle())) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        // The last rowset may be short: 2500 rows come as 1000, 1000 and 500. The loops stop at
        // fetched because later entries are not part of this rowset. A null's length is negative
        // and counts as 0.
        rows += qint64(fetched);
        for (int c = 0; c < 5; ++c)
            for (SQLULEN r = 0; r < fetched; ++r)
                f.textBytes += qMax<SQLLEN>(lengths[c][r], 0);
    }
    f.bareMs.push_back(double(t.nsecsElapsed()) / 1e6);
    f.rows = rows;
}

// The bare loop on a connection of its own, made before the clock starts.
void bareLoop(TSDDatabase &db, Figures &f)
{
    const OdbcClient::Api &a = OdbcClient::api();
    SQLHDBC dbc = SQL_NULL_HDBC;
    a.SQLAllocHandle(SQL_HANDLE_DBC, OdbcClient::environment(), &dbc);
    const QByteArray user = qgetenv("TARNIX_PG_USER"), password = qgetenv("TARNIX_PG_PASSWORD");
    const QByteArray dsn = db.RemoteDatabase();
    OdbcClient::check(a.SQLConnect(dbc, (SQLCHAR *)dsn.data(), SQL_NTS, (SQLCHAR *)user.data(),
                                   SQL_NTS, (SQLCHAR *)password.data(), SQL_NTS),
                      SQL_HANDLE_DBC, dbc, "SQLConnect");
    {
        // The inner block ends the statement before its connection is closed and freed.
        OdbcClient::Statement st(dbc);
        bareFetch(st, f);
    }
    a.SQLDisconnect(dbc);
    a.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

// Checks a run's row count against the bare loop's.
void checkRows(const char *what, int rows, const Figures &f)
{
    // f.rows is 0 until a bare loop has run, and then nothing is compared. A difference doesn't
    // stop the run.
    if (f.rows && rows != f.rows)
        std::printf("  row counts differ: %s %d, bare loop %lld\n", what, rows, (long long)f.rows);
}

// Resident growth and the model's own count, taken while the whole result is held.
void noteMemory(Figures &f, const ResultModel &m, qint64 rssBefore)
{
    f.modelBytes = qMax(f.modelBytes, m.byteSize());
    f.rssGrowth = qMax(f.rssGrowth, residentBytes() - rssBefore);
}

// Times the query without a grid. The clock isn't restarted after Open, so the time for the whole
// result includes that for the first rows.
void throughModel(TSDDatabase &db, Figures &f, bool firstOnly)
{
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL(select);
    const qint64 rssBefore = residentBytes();
    QElapsedTimer t;
    t.start();
    q.Open();
    f.firstMs = qMax(f.firstMs, double(t.nsecsElapsed()) / 1e6);
    if (firstOnly)
        return;
    ResultModel *m = q.model();
    m->fetchAll();
    f.modelMs.push_back(double(t.nsecsElapsed()) / 1e6);
    noteMemory(f, *m, rssBefore);
    checkRows("model", m->rowCount(), f);
}

// Ctrl+End on a grid that shows the first rows, as the user presses it.
void throughView(TSDDatabase &db, Figures &f)
{
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL(select);
    // Declared after q, so that the view is destroyed before the query whose model it shows.
    QTableView view;
    view.resize(800, 600);
    view.setModel(q.model());
    setupResultGrid(view);
    view.show();
    const qint64 rssBefore = residentBytes();
    QElapsedTimer t;
    t.start();
    q.Open();
    QCoreApplication::processEvents();
    view.setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    // sendEvent returns when the grid has handled the key, and repaint paints at once where update
    // would only queue it, so both fall inside the clock.
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint();
    f.viewMs.push_back(double(t.nsecsElapsed()) / 1e6);
    noteMemory(f, *q.model(), rssBefore);
    // Row indexes start at 0, so the last of 1000000 rows is 999999. With no current row the index
    // is -1, which gives 0.
    checkRows("view", view.currentIndex().row() + 1, f);
}

// Paints a grid whose 20 visible rows hold 1 MB each.
void repaintLongValues(TSDDatabase &db, Figures &f, bool sqlite)
{
    try {
        exec(db, "drop table longs");
    } catch (const Exception &) { }
    exec(db, "create table longs (id integer, v text)");
    // Both build the value in the database, so the statement stays short. 500000 zero bytes in hex
    // are 1000000 zeros, each replaced by an x.
    const QByteArray mb
        = sqlite ? "replace(hex(zeroblob(500000)), '0', 'x')" : "repeat('x', 1000000)";
    for (int i = 1; i <= 20; ++i)
        exec(db, "insert into longs values (" + QByteArray::number(i) + ", " + mb + ")");
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL("select id, v from longs order by id");
    // Opened before the view is sized, since rowHeight(0) needs a row to measure.
    q.Open();
    QTableView view;
    view.setModel(q.model());
    setupResultGrid(view);
    // High enough for the header and 20 rows, so that each repaint has to draw all the long
    // values.
    view.resize(1200, view.horizontalHeader()->height() + 20 * view.rowHeight(0) + 4);
    view.show();
    QCoreApplication::processEvents();
    // Eleven is odd, so the median is a real measurement, the sixth in order, and one slow first
    // paint hardly moves it.
    const auto paint = [&view] {
        std::vector<double> paints;
        for (int i = 0; i < 11; ++i) {
            QElapsedTimer t;
            t.start();
            view.viewport()->repaint();
            paints.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        return median(paints);
    };
    f.repaintMs = paint();
    view.horizontalHeader()->resizeSection(1, 1000);
    f.repaintWideMs = paint();
    // A result still open on the table could block the drop.
    q.Close();
    exec(db, "drop table longs");
}

void report(const QByteArray &dsn, const Figures &f, bool firstOnly)
{
    const double mb = 1024.0 * 1024.0;
    std::printf("%s: %lld rows\n", dsn.constData(), (long long)f.rows);
    std::printf("  first rows        %9.1f ms   (goal 50 ms: %.2f of it)\n", f.firstMs,
                f.firstMs / 50.0);
    if (firstOnly)
        return;
    const double bare = median(f.bareMs);
    std::printf("  medians of %zu rounds:\n", f.bareMs.size());
    std::printf("  fetch all, bare   %9.1f ms\n", bare);
    if (!f.modelMs.empty())
        std::printf("  fetch all, model  %9.1f ms   ratio %.3f (goal 1.15)\n", median(f.modelMs),
                    median(f.modelMs) / bare);
    if (!f.viewMs.empty())
        std::printf("  Ctrl+End, grid    %9.1f ms   ratio %.3f (goal 1.15)\n", median(f.viewMs),
                    median(f.viewMs) / bare);
    // With 100 MB of text the budget is 1.3 * 100 + 40 = 170 MB.
    const double budget = 1.3 * double(f.textBytes) + 40 * mb;
    std::printf("  result text       %9.1f MB\n", double(f.textBytes) / mb);
    std::printf("  model holds       %9.1f MB   (resident growth %.1f MB)\n",
                double(f.modelBytes) / mb, double(f.rssGrowth) / mb);
    // Judges the larger of the two, so memory that the model doesn't count itself still shows.
    std::printf("  memory vs 1.3 x text + 40 MB = %.1f MB: ratio %.3f\n", budget / mb,
                double(qMax(f.modelBytes, f.rssGrowth)) / budget);
    if (f.repaintMs > 0) {
        std::printf("  repaint, 20 rows of 1 MB %6.2f ms   (goal 16 ms)\n", f.repaintMs);
        std::printf("    their column 1000 px   %6.2f ms\n", f.repaintWideMs);
    }
}

// One round runs each way once, the order turned by the round's number.
void runRounds(TSDDatabase &db, Figures &f, int rounds, const QString &only)
{
    // An empty option gives an empty list, which means every way. If no name matches, ways stays
    // empty and the modulo below is never reached.
    const QStringList picked = only.split(u',', Qt::SkipEmptyParts);
    const auto wanted = [&picked](const char *way) {
        return picked.isEmpty() || picked.contains(QLatin1String(way));
    };
    std::vector<std::function<void()>> ways;
    if (wanted("bare"))
        ways.push_back([&] { bareLoop(db, f); });
    if (wanted("model"))
        ways.push_back([&] { throughModel(db, f, false); });
    if (wanted("view"))
        ways.push_back([&] { throughView(db, f); });
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < ways.size(); ++i) {
            // With three ways, round 0 runs bare, model, view; round 1 model, view, bare; round 2
            // view, bare, model. Over three rounds each goes first once, so none always profits
            // from warm caches.
            ways[(i + size_t(round)) % ways.size()]();
            malloc_trim(0); // what one way freed does not count for the next
        }
    }
}

} // namespace

// Takes the options out of the arguments and treats each one left as a data source. The first
// exception ends the whole run with exit code 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qint64 rows = 1000000;
    int rounds = 3;
    QString only;
    bool firstOnly = false;
    bool populateTables = true;
    // Removes the option together with its value, so that neither is taken for a data source. An
    // absent option gives an empty string and the default stays.
    const auto option = [&args](const QString &name) {
        QString value;
        if (const qsizetype i = args.indexOf(name); i >= 0 && i + 1 < args.size()) {
            value = args.at(i + 1);
            args.remove(i, 2);
        }
        return value;
    };
    if (const QString n = option(QStringLiteral("--rows")); !n.isEmpty())
        rows = n.toLongLong();
    // toInt gives 0 for text that isn't a number, which qMax raises to one round.
    if (const QString n = option(QStringLiteral("--rounds")); !n.isEmpty())
        rounds = qMax(1, n.toInt());
    only = option(QStringLiteral("--only"));
    firstOnly = args.removeAll(QStringLiteral("--first-only")) > 0;
    populateTables = args.removeAll(QStringLiteral("--no-populate")) == 0;
    // Answers the login dialog in place of a user. It has to be set before Open, which may ask for
    // the login.
    Dialogs::setHandler([](QDialog &d) {
        // The login dialog's edits, by the names its form gives them.
        auto edit
            = [&d](const char *name) { return d.findChild<QLineEdit *>(QLatin1String(name)); };
        edit("userNameEdit")->setText(QString::fromUtf8(qgetenv("TARNIX_PG_USER")));
        edit("passwordEdit")->setText(QString::fromUtf8(qgetenv("TARNIX_PG_PASSWORD")));
        return int(QDialog::Accepted);
    });
    try {
        int name = 1;
        for (const QString &dsn : args) {
            TSDDatabase db;
            // Each database gets its own name, 1, 2 and so on, which is all that the queries are
            // given to find it.
            db.setDatabaseName(QString::number(name++));
            db.setRemoteDatabase(dsn.toUtf8());
            db.Open();
            const bool sqlite = db.serverVersion().startsWith(QLatin1String("SQLite"));
            // Without populating, a table bench with the same columns has to be there already.
            if (populateTables)
                populate(db, rows, sqlite);
            Figures f;
            if (firstOnly) {
                throughModel(db, f, true);
                // Nothing counts the rows here, so the report shows the number asked for.
                f.rows = rows;
            } else {
                runRounds(db, f, rounds, only);
                if (only.isEmpty())
                    repaintLongValues(db, f, sqlite);
            }
            report(dsn.toUtf8(), f, firstOnly);
            std::fflush(stdout);
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
