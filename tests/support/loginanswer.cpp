/*
 * Fills in and closes the login dialog for a test. answerLogin only queues a lambda on the script;
 * when the dialog comes up, the lambda finds its parts by object name through loginPart.
 */
#include "tests/support/loginanswer.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

// Compares the class by name, which needs no header of the dialog. Another class gives null, but a
// missing part aborts the test program.
template <typename T> T *loginPart(QDialog &dialog, const char *name)
{
    if (!dialog.inherits("LoginDialog"))
        return nullptr;
    T *part = dialog.findChild<T *>(QLatin1String(name));
    if (!part)
        qFatal("the login dialog has no %s", name);
    return part;
}

} // namespace

QLineEdit *loginUserNameEdit(QDialog &dialog)
{
    return loginPart<QLineEdit>(dialog, "userNameEdit");
}

QLineEdit *loginPasswordEdit(QDialog &dialog)
{
    return loginPart<QLineEdit>(dialog, "passwordEdit");
}

void answerLogin(DialogScript &script, const QString &user, const QString &password,
                 SeenLogin *seen, bool ok)
{
    // Copies its arguments because it runs after answerLogin has returned; what seen points to
    // must live until then.
    script.answer([=](QDialog &d) {
        QLineEdit *userName = loginUserNameEdit(d);
        QLineEdit *passwordEdit = loginPasswordEdit(d);
        if (!userName)
            return int(QDialog::Rejected);
        // Read before the edits are overwritten below.
        if (seen) {
            seen->database = loginPart<QLabel>(d, "databaseName")->text();
            seen->user = userName->text();
            seen->passwordEmpty = passwordEdit->text().isEmpty();
            seen->focusInPassword = d.focusWidget() == passwordEdit;
        }
        userName->setText(user);
        passwordEdit->setText(password);
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
}
