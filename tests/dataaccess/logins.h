#pragma once

#include "tests/support/dialogscript.h"
#include "tests/support/loginanswer.h"

inline QString pgPassword()
{
    return QString::fromUtf8(qgetenv("TARNIX_PG_PASSWORD"));
}

inline QString pgUser()
{
    return QString::fromUtf8(qgetenv("TARNIX_PG_USER"));
}

#include "dataaccess/sddatabase.h"

#include <memory>

// A connection named `name` opened on the data source with the test server's credentials.
inline std::unique_ptr<TSDDatabase> openDatabase(const QString &name, const QByteArray &target)
{
    auto db = std::make_unique<TSDDatabase>();
    db->setDatabaseName(name);
    db->setRemoteDatabase(target);
    DialogScript script;
    answerLogin(script, pgUser(), pgPassword());
    db->Open();
    return db;
}
