#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class ClientConnection;
class TSDQuery;

enum TSDServerType { stODBC = 0, stSQLServer = 1, stOracle = 2 };

// A connection of the session "Default", in which its DatabaseName stands once.
// Every failure is thrown as Exception with the text the user is shown.
class TSDDatabase : public QObject
{
    Q_OBJECT

public:
    explicit TSDDatabase(QObject *owner = nullptr);
    ~TSDDatabase() override; // closes an open connection

    QString DatabaseName() const;
    // Throws "Duplicate database name '%s'" when another connection of the session has it.
    void setDatabaseName(const QString &name);
    QString SessionName() const;

    QByteArray RemoteDatabase() const;
    // The same text changes nothing; a change while open throws
    // "Cannot perform this operation on an open database".
    void setRemoteDatabase(const QByteArray &target);
    TSDServerType ServerType() const;
    void setServerType(TSDServerType type); // refused while open like RemoteDatabase

    bool LoginPrompt() const;
    void setLoginPrompt(bool on);
    bool KeepConnection() const;
    void setKeepConnection(bool on);

    bool Connected() const;
    void setConnected(bool on);
    void Open();  // empty target, login, logon; throws on every failure and stays closed
    void Close(); // closes the connection's queries first; a closed connection does nothing

    // Read from the server at the first request after the open, so that a failure of the
    // read is no failure of the open; held until the close. Empty or 0 while closed.
    QString serverVersion() const;       // the version text
    quint32 serverVersionNumber() const; // major in the high 16 bits, minor in the low
    quint32 clientVersionNumber() const;

    // The user name that the next login dialog offers: the one of the last confirmed login.
    QString userName() const;

private:
    friend class TSDQuery;
    QByteArray login(); // the password typed, or throws when the dialog is cancelled
    ClientConnection *connection() const;

    struct Private;
    std::unique_ptr<Private> d;
};
