/*
 * Runs one SQL text on a connection that is looked up by name, either as a result set whose rows
 * go into a model or as a statement without one. Both ways check the text first, then find and
 * open the connection, and only then send the statement, so a refused text never causes a logon. A
 * new text or a different database name closes the query first, so rows never stay in the model
 * under a text or name they did not come from.
 */
#include "dataaccess/sdquery.h"

#include "dataaccess/clientconnection.h"
#include "dataaccess/databasesession.h"
#include "dataaccess/parameterscan.h"
#include "dataaccess/resultmodel.h"
#include "dataaccess/sddatabase.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "platform/waitcursor.h"

namespace {

// Refuses, before anything runs, a text that the server is not to see.
void checkStatement(const QByteArray &sql)
{
    if (Text::isBlank(sql))
        throw Exception(QStringLiteral("No SQL statement available"));
    const QByteArray marker = firstParameterMarker(sql);
    if (!marker.isEmpty())
        throw Exception(
            QStringLiteral("No value for parameter '%1'").arg(QString::fromLocal8Bit(marker)));
}

} // namespace

struct TSDQuery::Private
{
    QString name;
    QByteArray sql;
    ResultModel model;
    bool active = false;
};

TSDQuery::TSDQuery(QObject *owner) : QObject(owner), d(new Private)
{
    DatabaseSession::instance().add(this);
    connect(&d->model, &ResultModel::fetchFailed, this, &TSDQuery::fetchFailed);
}

TSDQuery::~TSDQuery()
{
    DatabaseSession::instance().remove(this);
}

QString TSDQuery::DatabaseName() const
{
    return d->name;
}

void TSDQuery::setDatabaseName(const QString &name)
{
    // Setting the same name again keeps an open result; only a real change costs the rows.
    if (name == d->name)
        return;
    Close();
    d->name = name;
}

QByteArray TSDQuery::SQL() const
{
    return d->sql;
}

void TSDQuery::setSQL(const QByteArray &text)
{
    Close();
    d->sql = text;
}

bool TSDQuery::Active() const
{
    return d->active;
}

void TSDQuery::setActive(bool on)
{
    on ? Open() : Close();
}

ClientConnection &TSDQuery::connection() const
{
    // Looked up anew on each run, as no pointer to the database is kept between runs.
    TSDDatabase *db = DatabaseSession::instance().findDatabase(d->name);
    if (!db)
        throw Exception(QStringLiteral("Unknown database '%1'").arg(d->name));
    db->Open(); // an open connection stays as it is
    return *db->connection();
}

void TSDQuery::Open()
{
    if (d->active)
        return;
    checkStatement(d->sql);
    ClientConnection &c = connection();
    WaitCursor wait;
    d->model.open(c.openCursor(d->sql));
    // Set last, so that an exception from any step above leaves the query closed.
    d->active = true;
}

void TSDQuery::Close()
{
    d->model.clear();
    d->active = false;
}

void TSDQuery::execSql()
{
    // Comes before the check, so an open result is gone even when the text is then refused.
    Close();
    checkStatement(d->sql);
    ClientConnection &c = connection();
    WaitCursor wait;
    c.execute(d->sql);
}

ResultModel *TSDQuery::model() const
{
    return &d->model;
}
