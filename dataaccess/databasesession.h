#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TSDDatabase;
class TSDQuery;

// The one database session "Default": the connections and queries that exist, by name, and the
// user names of the first confirmed login to each connect target during this run.
class DatabaseSession
{
public:
    static DatabaseSession &instance();

    static QString name() { return QStringLiteral("Default"); }

    void add(TSDDatabase *database) { m_databases.append(database); }
    void remove(TSDDatabase *database) { m_databases.removeAll(database); }
    void add(TSDQuery *query) { m_queries.append(query); }
    void remove(TSDQuery *query) { m_queries.removeAll(query); }

    // The connection of that name (compared without regard to case), or null.
    TSDDatabase *findDatabase(const QString &name) const;
    // The queries bound to a connection name.
    QList<TSDQuery *> queriesOf(const QString &name) const;

    // The user name of the first login confirmed for the target (compared without regard to
    // case), or a null string.
    QString firstLogin(const QByteArray &target) const;
    void recordLogin(const QByteArray &target, const QString &user);

private:
    QList<TSDDatabase *> m_databases;
    QList<TSDQuery *> m_queries;
    QList<QPair<QString, QString>> m_logins;
};

bool sameName(const QString &a, const QString &b);
