/*
 * Shows the connection's name and collects a user name and password. Both buttons just close the
 * dialog with accept or reject; the caller then reads the fields through userName and
 * takePassword.
 */
#include "dataaccess/logindialog.h"

#include "platform/dialogs.h"
#include "platform/text.h"
#include "ui_logindialog.h"

LoginDialog::LoginDialog(const QString &databaseName, const QString &userName, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LoginDialog>())
{
    ui->setupUi(this);
    ui->databaseName->setText(databaseName);
    ui->userNameEdit->setText(userName);
    connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    (userName.isEmpty() ? ui->userNameEdit : ui->passwordEdit)->setFocus();
    adjustSize();
    Dialogs::centreOnScreen(*this);
}

LoginDialog::~LoginDialog() = default;

QString LoginDialog::databaseName() const
{
    return ui->databaseName->text();
}

QString LoginDialog::userName() const
{
    return ui->userNameEdit->text();
}

QByteArray LoginDialog::takePassword()
{
    // Once the edit lets go of its text, this copy is the only one, and is wiped in place.
    QString text = ui->passwordEdit->text();
    // Until something is typed again, a second call returns an empty array.
    ui->passwordEdit->clear();
    // The bytes must be made before the wipe destroys the text they come from.
    QByteArray bytes = text.toLocal8Bit();
    Text::wipe(text);
    return bytes;
}
