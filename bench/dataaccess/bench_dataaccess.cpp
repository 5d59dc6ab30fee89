// Opens a result of many rows into the grid's model and compares it with a bare ODBC loop.
//   bench_dataaccess [--rows N] [--first-only] DATA_SOURCE...
// The user name and password come from TARNIX_PG_USER and TARNIX_PG_PASSWORD.
#include "dialogs.h"
#include "exception.h"
#include "odbcapi.h"
#include "resultmodel.h"
#include "sddatabase.h"
#include "sdquery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    double firstMs = 0;
    double modelMs = 0;
    double bareMs = 0;
    qint64 rows = 0;
    qint64 textBytes = 0;
    qint64 modelBytes = 0;
    qint64 rssGrowth = 0;
};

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
    q.ExecSQL();
}

void populate(TSDDatabase &db, qint64 rows, bool sqlite)
{
    const QByteArray n = QByteArray::number(rows);
    try {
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

const QByteArray select = "select id, name, value, stamp, note from bench";

// The same result through the driver manager directly: bound arrays of 1000 rows.
void bareLoop(TSDDatabase &db, Figures &f)
{
    const Odbc::Api &a = Odbc::api();
    SQLHDBC dbc = SQL_NULL_HDBC;
    a.SQLAllocHandle(SQL_HANDLE_DBC, Odbc::environment(), &dbc);
    const QByteArray user = qgetenv("TARNIX_PG_USER"), password = qgetenv("TARNIX_PG_PASSWORD");
    const QByteArray dsn = db.RemoteDatabase();
    QElapsedTimer t;
    Odbc::check(a.SQLConnect(dbc, (SQLCHAR *)dsn.data(), SQL_NTS, (SQLCHAR *)user.data(), SQL_NTS,
                             (SQLCHAR *)password.data(), SQL_NTS),
                SQL_HANDLE_DBC, dbc, "SQLConnect");
    {
        Odbc::Statement st(dbc);
        const SQLULEN rowsetSize = 1000;
        const SQLLEN widths[5] = {24, 256, 40, 48, 256};
        std::vector<std::vector<char>> data(5);
        std::vector<std::vector<SQLLEN>> lengths(5);
        SQLULEN fetched = 0;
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
            rows += qint64(fetched);
            for (int c = 0; c < 5; ++c)
                for (SQLULEN r = 0; r < fetched; ++r)
                    f.textBytes += qMax<SQLLEN>(lengths[c][r], 0);
        }
        f.bareMs = double(t.nsecsElapsed()) / 1e6;
        f.rows = rows;
    }
    a.SQLDisconnect(dbc);
    a.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

void throughModel(TSDDatabase &db, Figures &f, bool firstOnly)
{
    TSDQuery q;
    q.setDatabaseName(db.DatabaseName());
    q.setSQL(select);
    const qint64 rssBefore = residentBytes();
    QElapsedTimer t;
    t.start();
    q.Open();
    f.firstMs = double(t.nsecsElapsed()) / 1e6;
    if (firstOnly)
        return;
    ResultModel *m = q.model();
    while (m->canFetchMore())
        m->fetchMore();
    f.modelMs = double(t.nsecsElapsed()) / 1e6;
    f.modelBytes = m->byteSize();
    f.rssGrowth = residentBytes() - rssBefore;
    if (m->rowCount() != f.rows && f.rows)
        std::printf("  row counts differ: model %d, bare loop %lld\n", m->rowCount(),
                    (long long)f.rows);
}

void report(const QByteArray &dsn, const Figures &f, bool firstOnly)
{
    const double mb = 1024.0 * 1024.0;
    std::printf("%s: %lld rows\n", dsn.constData(), (long long)f.rows);
    std::printf("  first rows        %9.1f ms   (goal 50 ms: %.2f of it)\n", f.firstMs,
                f.firstMs / 50.0);
    if (firstOnly)
        return;
    std::printf("  fetch all, model  %9.1f ms\n", f.modelMs);
    std::printf("  fetch all, bare   %9.1f ms   ratio %.3f (goal 1.15)\n", f.bareMs,
                f.modelMs / f.bareMs);
    const double budget = 1.5 * double(f.textBytes) + 40 * mb;
    std::printf("  result text       %9.1f MB\n", double(f.textBytes) / mb);
    std::printf("  model holds       %9.1f MB   (resident growth %.1f MB)\n",
                double(f.modelBytes) / mb, double(f.rssGrowth) / mb);
    std::printf("  memory vs budget 1.5 x text + 40 MB = %.1f MB: ratio %.3f\n", budget / mb,
                double(qMax(f.modelBytes, f.rssGrowth)) / budget);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    qint64 rows = 1000000;
    bool firstOnly = false;
    bool populateTables = true;
    if (const qsizetype i = args.indexOf(QStringLiteral("--rows")); i >= 0 && i + 1 < args.size()) {
        rows = args.at(i + 1).toLongLong();
        args.remove(i, 2);
    }
    firstOnly = args.removeAll(QStringLiteral("--first-only")) > 0;
    populateTables = args.removeAll(QStringLiteral("--no-populate")) == 0;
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
            db.setDatabaseName(QString::number(name++));
            db.setRemoteDatabase(dsn.toUtf8());
            db.Open();
            const bool sqlite = db.ServerVersion().startsWith(QLatin1String("SQLite"));
            if (populateTables)
                populate(db, rows, sqlite);
            Figures f;
            if (!firstOnly)
                bareLoop(db, f);
            throughModel(db, f, firstOnly);
            if (firstOnly)
                f.rows = rows;
            report(dsn.toUtf8(), f, firstOnly);
            std::fflush(stdout);
        }
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
