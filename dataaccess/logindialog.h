#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "Database Login": the connection's alias, a user name and a masked password.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    LoginDialog(const QString &databaseName, const QString &userName, QWidget *parent = nullptr);
    ~LoginDialog() override;

    QString databaseName() const;
    QLineEdit *userNameEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

private:
    QLabel *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};
