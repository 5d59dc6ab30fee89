#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Database Login": the connection's alias, a user name and a masked password.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    // Room for the long user names and passwords of hosted databases.
    static constexpr int maxLength = 255;

    LoginDialog(const QString &databaseName, const QString &userName, QWidget *parent = nullptr);
    ~LoginDialog() override;

    QString databaseName() const;
    QLineEdit *userNameEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The password typed, as bytes for the logon call; the edit is emptied.
    QByteArray takePassword();

private:
    QLabel *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
