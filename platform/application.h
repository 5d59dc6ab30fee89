#pragma once

#include "platform/guard.h"

#include <QApplication>
#include <QString>

namespace App {

void setTitle(const QString &title);
QString title();

// The application's error box text: the message, with a full stop appended when the message
// is not empty and its last character comes after "." in the character table.
QString errorBoxText(const QString &message);

// The application object: every event handler runs inside the guard.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace App
