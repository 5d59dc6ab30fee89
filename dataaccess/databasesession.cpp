/*
 * Keeps lists of connections, queries and confirmed logins, searched from the front with case
 * ignored. Queries meet their connection by name alone, and the pointers are not owned: nothing
 * here deletes them.
 */
#include "dataaccess/databasesession.h"

#include "dataaccess/sddatabase.h"
#include "dataaccess/sdquery.h"

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

DatabaseSession &DatabaseSession::instance()
{
    static DatabaseSession session;
    return session;
}

TSDDatabase *DatabaseSession::findDatabase(const QString &name) const
{
    // An empty name finds nothing, even if a connection's own name is empty.
    if (name.isEmpty())
        return nullptr;
    for (TSDDatabase *db : m_databases)
        if (sameName(db->DatabaseName(), name))
            return db;
    return nullptr;
}

QList<TSDQuery *> DatabaseSession::queriesOf(const QString &name) const
{
    QList<TSDQuery *> out;
    if (name.isEmpty())
        return out;
    for (TSDQuery *q : m_queries)
        if (sameName(q->DatabaseName(), name))
            out << q;
    return out;
}

QString DatabaseSession::firstLogin(const QByteArray &target) const
{
    const QString key = QString::fromLocal8Bit(target);
    for (const auto &[t, user] : m_logins)
        if (sameName(t, key))
            return user;
    return {};
}

void DatabaseSession::recordLogin(const QByteArray &target, const QString &user)
{
    // A null user is stored as an empty string, since null from firstLogin means no login yet;
    // later logins leave the first in place.
    if (firstLogin(target).isNull())
        m_logins.append(
            {QString::fromLocal8Bit(target), user.isNull() ? QStringLiteral("") : user});
}
