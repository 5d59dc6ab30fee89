#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class LoginDialog;
}

// "Database Login": the connection's alias, a user name and a masked password. The focus
// starts in the password when a user name is offered, else in the user name.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    LoginDialog(const QString &databaseName, const QString &userName, QWidget *parent = nullptr);
    ~LoginDialog() override;

    QString databaseName() const;
    QString userName() const; // as typed
    // The password typed, as bytes for the logon call, which the caller wipes after use. The
    // edit is emptied, and no other copy is left behind.
    QByteArray takePassword();

private:
    std::unique_ptr<Ui::LoginDialog> ui;
};
