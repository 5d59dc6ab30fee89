#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;

// Every modal dialog of the program is shown through here, so that tests can answer it.
namespace Dialogs {

// Receives the dialog instead of its modal loop and returns what exec() would have returned.
using Handler = std::function<int(QDialog &)>;

// Installs a handler (tests); an empty one restores the real modal loop. Returns the old one.
Handler setHandler(Handler handler);

int exec(QDialog &dialog);

// The warning kind: title "Warning", warning icon, one OK button, centred on the screen.
void warning(const QString &text);

// The confirmation kind: title "Confirm", question icon, Yes, No and Cancel.
QMessageBox::StandardButton confirm(const QString &text);

// The application's error box: caption the application title, stop icon, one OK button.
void error(const QString &text);

} // namespace Dialogs
