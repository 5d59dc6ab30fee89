#pragma once

#include "dataaccess/sdquery.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QString>

// Runs the query's statement one way or the other; returns the failure's message or null.
inline QString run(TSDQuery &q, const QByteArray &sql, bool open)
{
    q.Close();
    q.setSQL(sql);
    try {
        open ? q.Open() : q.execSql();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}
