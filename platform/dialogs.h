#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QFileDialog;
class QWidget;

// Every modal dialog of the program is shown through here, so that tests can answer it.
namespace Dialogs {

// Receives the dialog instead of its modal loop and returns what exec() would have returned.
using Handler = std::function<int(QDialog &)>;

// Installs a handler (tests); an empty one restores the real modal loop. Returns the old one.
Handler setHandler(Handler handler);

int exec(QDialog &dialog);

// Moves the window, at its present size, to the middle of the primary screen's work area.
void centreOnScreen(QWidget &window);

// A file dialog for one showing, Qt's own on every desktop. What Qt's file dialog keeps among
// the user's settings when it goes (its history, last folder and view) stays with this process.
std::unique_ptr<QFileDialog> newFileDialog(QWidget *parent);

// The warning kind: title "Warning", warning icon, one OK button, centred on the screen.
void warning(const QString &text);

// The confirmation kind: title "Confirm", question icon, Yes, No and Cancel.
QMessageBox::StandardButton confirm(const QString &text);

// The application's error box: caption the application title, stop icon, one OK button.
void error(const QString &text);

} // namespace Dialogs
