#pragma once

#include "tests/support/dialogscript.h"

#include <QString>

class QDialog;
class QLineEdit;

// The data-access layer's login dialog as a test answers it, through the names that its form
// gives its parts.

// What a login dialog showed when the test answered it.
struct SeenLogin
{
    QString database;
    QString user;
    bool passwordEmpty = false;
    bool focusInPassword = false;
};

// The dialog's user-name and password edits; null when the dialog is no login dialog.
QLineEdit *loginUserNameEdit(QDialog &dialog);
QLineEdit *loginPasswordEdit(QDialog &dialog);

// Answers the next dialog, a login dialog, by typing the user name and password and choosing
// OK, or Cancel when ok is false. A dialog of another kind in its place is cancelled.
void answerLogin(DialogScript &script, const QString &user, const QString &password,
                 SeenLogin *seen = nullptr, bool ok = true);
