#include "logindialog.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

LoginDialog::LoginDialog(const QString &databaseName, const QString &userName, QWidget *parent)
    : QDialog(parent), m_database(new QLabel(databaseName, this)),
      m_user(new QLineEdit(userName, this)), m_password(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("&OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Database Login"));
    setModal(true);

    m_user->setMaxLength(maxLength);
    m_password->setMaxLength(maxLength);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Database:"), m_database);
    form->addRow(QStringLiteral("&User Name:"), m_user);
    form->addRow(QStringLiteral("&Password:"), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    (userName.isEmpty() ? m_user : m_password)->setFocus();

    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

LoginDialog::~LoginDialog() = default;

QString LoginDialog::databaseName() const
{
    return m_database->text();
}

QByteArray LoginDialog::takePassword()
{
    // Once the edit lets go of its text, this copy is the only one, and is wiped in place.
    QString text = m_password->text();
    m_password->clear();
    QByteArray bytes = text.toLocal8Bit();
    text.fill(QChar(u'\0'));
    return bytes;
}
