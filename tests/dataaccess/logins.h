#pragma once

#include "dialogscript.h"
#include "logindialog.h"

#include <QLineEdit>

// What a login dialog showed when the test answered it.
struct SeenLogin
{
    QString database;
    QString user;
    bool passwordEmpty = false;
    bool focusInPassword = false;
};

// Answers the next login dialog with a user name and password (OK), or cancels it after
// typing them when ok is false.
inline void answerLogin(DialogScript &script, const QString &user, const QString &password,
                        SeenLogin *seen = nullptr, bool ok = true)
{
    script.answer([=](QDialog &d) {
        auto &login = dynamic_cast<LoginDialog &>(d);
        if (seen) {
            seen->database = login.databaseName();
            seen->user = login.userNameEdit()->text();
            seen->passwordEmpty = login.passwordEdit()->text().isEmpty();
            seen->focusInPassword = login.focusWidget() == login.passwordEdit();
        }
        login.userNameEdit()->setText(user);
        login.passwordEdit()->setText(password);
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}

inline QString pgPassword()
{
    return QString::fromUtf8(qgetenv("TARNIX_PG_PASSWORD"));
}

inline QString pgUser()
{
    return QString::fromUtf8(qgetenv("TARNIX_PG_USER"));
}

#include "sddatabase.h"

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
