/*
 * Manages one named connection to a database server: Open() logs on with the connect function for
 * the server type, and Close() drops the connection. The connection pointer alone tells whether
 * the database is open, and name, target and type can be changed only while it is null. The object
 * registers with the DatabaseSession, which also serves to find duplicate names, the queries to
 * close and a first user name to offer. Version details are read on demand and dropped with the
 * connection.
 */
#include "dataaccess/sddatabase.h"

#include "dataaccess/clientconnection.h"
#include "dataaccess/databasesession.h"
#include "dataaccess/logindialog.h"
#include "dataaccess/sdquery.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "platform/waitcursor.h"

#include <optional>

namespace {

Exception openDatabaseRefusal()
{
    return Exception(QStringLiteral("Cannot perform this operation on an open database"));
}

} // namespace

struct TSDDatabase::Private
{
    QString name;
    QByteArray target;
    TSDServerType type = stODBC;
    bool loginPrompt = true;
    bool keepConnection = true;
    QString userName; // remembered from the last confirmed login
    std::unique_ptr<ClientConnection> connection;
    std::optional<VersionInfo> version; // read at the first request after the open

    // Reads the version once per connection. If the read throws, version stays unset and the next
    // request tries again. While closed, a shared default value is returned.
    const VersionInfo &versionInfo()
    {
        static const VersionInfo closed;
        if (!connection)
            return closed;
        if (!version) {
            WaitCursor wait;
            version = connection->version();
        }
        return *version;
    }
};

TSDDatabase::TSDDatabase(QObject *owner) : QObject(owner), d(new Private)
{
    DatabaseSession::instance().add(this);
}

TSDDatabase::~TSDDatabase()
{
    // Closing comes before the removal, as Close() asks the session for the queries of this
    // database.
    Close();
    DatabaseSession::instance().remove(this);
}

QString TSDDatabase::DatabaseName() const
{
    return d->name;
}

void TSDDatabase::setDatabaseName(const QString &name)
{
    if (name == d->name)
        return;
    // Close() finds the queries by this name, so it must not change while the connection is open.
    if (Connected())
        throw openDatabaseRefusal();
    TSDDatabase *other = DatabaseSession::instance().findDatabase(name);
    // A hit on this object itself is no duplicate.
    if (other && other != this)
        throw Exception(QStringLiteral("Duplicate database name '%1'").arg(name));
    d->name = name;
}

QString TSDDatabase::SessionName() const
{
    return DatabaseSession::name();
}

QByteArray TSDDatabase::RemoteDatabase() const
{
    return d->target;
}

void TSDDatabase::setRemoteDatabase(const QByteArray &target)
{
    if (target == d->target)
        return;
    if (Connected())
        throw openDatabaseRefusal();
    d->target = target;
}

TSDServerType TSDDatabase::ServerType() const
{
    return d->type;
}

void TSDDatabase::setServerType(TSDServerType type)
{
    if (type == d->type)
        return;
    if (Connected())
        throw openDatabaseRefusal();
    d->type = type;
}

bool TSDDatabase::LoginPrompt() const
{
    return d->loginPrompt;
}

void TSDDatabase::setLoginPrompt(bool on)
{
    d->loginPrompt = on;
}

bool TSDDatabase::KeepConnection() const
{
    return d->keepConnection;
}

void TSDDatabase::setKeepConnection(bool on)
{
    d->keepConnection = on;
}

bool TSDDatabase::Connected() const
{
    return d->connection != nullptr;
}

void TSDDatabase::setConnected(bool on)
{
    on ? Open() : Close();
}

QString TSDDatabase::userName() const
{
    return d->userName;
}

void TSDDatabase::Open()
{
    if (Connected())
        return;
    if (d->target.isEmpty())
        throw Exception(QStringLiteral("Name of remote database missing"));
    Text::Secret password; // zeroed however the logon ends
    // Without the prompt the password stays empty and the user name is whatever the last confirmed
    // login left.
    if (d->loginPrompt)
        password.bytes = login();
    // Read after login(), which may have changed the name. The wait cursor also starts after it,
    // so that it does not cover the dialog.
    const QByteArray user = d->userName.toLocal8Bit();
    WaitCursor wait;
    std::unique_ptr<ClientConnection> connection;
    switch (d->type) {
    case stSQLServer: connection = connectSqlServer(d->target, user, password.bytes); break;
    case stOracle: connection = connectOracle(d->target, user, password.bytes); break;
    default: connection = connectOdbc(d->target, user, password.bytes); break;
    }
    // Stored as the last step: if the login or the logon throws, the database is still closed.
    d->connection = std::move(connection);
}

QByteArray TSDDatabase::login()
{
    DatabaseSession &session = DatabaseSession::instance();
    // A name confirmed earlier on this object takes precedence over the one the session holds for
    // the target.
    if (d->userName.isEmpty())
        d->userName = session.firstLogin(d->target);
    LoginDialog dialog(d->name, d->userName);
    if (Dialogs::exec(dialog) != QDialog::Accepted)
        throw Exception(QStringLiteral("Cannot connect to database '%1'").arg(d->name));
    // The name is remembered before the logon is tried, so it is offered again even if the server
    // refuses it.
    d->userName = dialog.userName();
    session.recordLogin(d->target, d->userName);
    return dialog.takePassword();
}

void TSDDatabase::Close()
{
    if (!Connected())
        return;
    // The queries are closed while the connection still exists.
    for (TSDQuery *query : DatabaseSession::instance().queriesOf(d->name))
        query->Close();
    d->connection.reset();
    // The next open may reach another server, so its version must be read anew.
    d->version.reset();
}

QString TSDDatabase::serverVersion() const
{
    return d->versionInfo().text;
}

quint32 TSDDatabase::serverVersionNumber() const
{
    return d->versionInfo().server;
}

quint32 TSDDatabase::clientVersionNumber() const
{
    return d->versionInfo().client;
}

// The pointer is borrowed: null while closed, and invalid after Close().
ClientConnection *TSDDatabase::connection() const
{
    return d->connection.get();
}
