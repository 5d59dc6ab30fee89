// Placeholder until the database-access layer lands.
#include "exception.h"
#include "logindialog.h"
#include "resultmodel.h"
#include "sddatabase.h"
#include "sdquery.h"

#include <QLabel>
#include <QLineEdit>

// Holds only the settings that can be read back; there is no connection among them.
struct TSDDatabase::Private
{
    QString name;
    QByteArray target;
    // A database whose kind was never set reports stODBC.
    TSDServerType type = stODBC;
};
TSDDatabase::TSDDatabase(QObject *owner) : QObject(owner), d(new Private) { }
TSDDatabase::~TSDDatabase() = default;
QString TSDDatabase::DatabaseName() const
{
    return d->name;
}
void TSDDatabase::setDatabaseName(const QString &name)
{
    d->name = name;
}
QString TSDDatabase::SessionName() const
{
    return QStringLiteral("Default");
}
QByteArray TSDDatabase::RemoteDatabase() const
{
    return d->target;
}
void TSDDatabase::setRemoteDatabase(const QByteArray &t)
{
    d->target = t;
}
TSDServerType TSDDatabase::ServerType() const
{
    return d->type;
}
void TSDDatabase::setServerType(TSDServerType t)
{
    d->type = t;
}
bool TSDDatabase::LoginPrompt() const
{
    return true;
}
// The argument is dropped: LoginPrompt() answers true whatever is passed here, and
// KeepConnection() below behaves the same way.
void TSDDatabase::setLoginPrompt(bool) { }
bool TSDDatabase::KeepConnection() const
{
    return true;
}
void TSDDatabase::setKeepConnection(bool) { }
bool TSDDatabase::Connected() const
{
    return false;
}
// Switching on ends in the exception from Open(), switching off does nothing, and Connected() is
// false after either.
void TSDDatabase::setConnected(bool on)
{
    on ? Open() : Close();
}
void TSDDatabase::Open()
{
    throw Exception(QStringLiteral("Not built yet"));
}
void TSDDatabase::Close() { }
QString TSDDatabase::ServerVersion() const
{
    return {};
}
// 0 is also what versionNumber() gives for a text without digits.
quint32 TSDDatabase::ServerVersionNumber() const
{
    return 0;
}
quint32 TSDDatabase::ClientVersionNumber() const
{
    return 0;
}

// The model is a member here, so the pointer handed out by model() lives as long as the query and
// must not be deleted by its receiver.
struct TSDQuery::Private
{
    QString name;
    QByteArray sql;
    ResultModel model;
};
TSDQuery::TSDQuery(QObject *owner) : QObject(owner), d(new Private) { }
TSDQuery::~TSDQuery() = default;
QString TSDQuery::DatabaseName() const
{
    return d->name;
}
void TSDQuery::setDatabaseName(const QString &name)
{
    d->name = name;
}
QByteArray TSDQuery::SQL() const
{
    return d->sql;
}
// Nothing has to be closed before the change, since Open() never gets as far as a result.
void TSDQuery::setSQL(const QByteArray &text)
{
    d->sql = text;
}
bool TSDQuery::Active() const
{
    return false;
}
void TSDQuery::setActive(bool on)
{
    on ? Open() : Close();
}
void TSDQuery::Open()
{
    throw Exception(QStringLiteral("Not built yet"));
}
void TSDQuery::Close() { }
void TSDQuery::ExecSQL()
{
    throw Exception(QStringLiteral("Not built yet"));
}
ResultModel *TSDQuery::model() const
{
    return &d->model;
}

// An empty table: no rows, no columns, and canFetchMore() answers false, so a view has no cause to
// call fetchMore().
ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent) { }
ResultModel::~ResultModel() = default;
int ResultModel::rowCount(const QModelIndex &) const
{
    return 0;
}
int ResultModel::columnCount(const QModelIndex &) const
{
    return 0;
}
QVariant ResultModel::data(const QModelIndex &, int) const
{
    return {};
}
QVariant ResultModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}
// Enabled but without the selectable flag.
Qt::ItemFlags ResultModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled;
}
bool ResultModel::canFetchMore(const QModelIndex &) const
{
    return false;
}
void ResultModel::fetchMore(const QModelIndex &) { }

// The label and both fields get the dialog as parent, so Qt deletes them with it and the
// destructor has nothing to do. The database name is kept in the label alone, and databaseName()
// reads it back from there.
LoginDialog::LoginDialog(const QString &databaseName, const QString &userName, QWidget *parent)
    : QDialog(parent), m_database(new QLabel(databaseName, this)),
      m_user(new QLineEdit(userName, this)), m_password(new QLineEdit(this))
{ }
LoginDialog::~LoginDialog() = default;
QString LoginDialog::databaseName() const
{
    return m_database->text();
}

#include "clientconnection.h"

// Ignores its arguments and always throws, so a caller must expect the exception and never gets a
// null connection.
std::unique_ptr<ClientConnection> connectOdbc(const QByteArray &, const QByteArray &,
                                              const QByteArray &)
{
    throw Exception(QStringLiteral("Error loading library 'libodbc.so.2'"));
}
