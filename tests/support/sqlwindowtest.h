#pragma once

#include "editor/plusmemo.h"
#include "tests/support/dialogscript.h"
#include "tests/support/loginanswer.h"
#include "workbench/mdi.h"
#include "workbench/sql.h"

// The window's parts, for part<T>().
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Driving a SQL window of the real frame as the user does, by the names its form gives its
// parts, and reading what reached the user.
namespace SqlWindowTest {

template <typename T> T *part(const Tf_sql *w, const char *name)
{
    T *found = w ? w->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no %s", name);
    return found;
}

// File > New: the new window, which is the active one.
Tf_sql *newWindow(Tf_mdi &frame);
void selectSource(Tf_sql *w, const QString &name);
void click(Tf_sql *w, const char *button);
// Runs the text as the user does: into the editor, then "Open cursor" or "Execute".
void run(Tf_sql *w, const QByteArray &text, bool openCursor = true);
QAbstractItemModel *grid(Tf_sql *w);

QStringList logLines(const Tf_sql *w);
// The last line of the log that holds text (the log ends with a line break after a whole line).
QString lastLogLine(const Tf_sql *w);
// The log ends with the message that the box showed, as lines of their own.
bool logEndsWith(const Tf_sql *w, const QString &box);
// The error box shows the message whole, a full stop added where it ends without one.
bool boxShows(const QString &box, const QString &message);

// A new window connected to the data source, its login answered with the user and password.
Tf_sql *connectedWindow(Tf_mdi &frame, DialogScript &dialogs, const QString &source,
                        const QString &user = QStringLiteral("clerk"),
                        const QString &password = QString());

// The frame of one test function, shown, and the script that answers the dialogs shown
// meanwhile; the script goes first.
struct ShownFrame
{
    ShownFrame();

    Tf_mdi frame;
    DialogScript dialogs;
};

} // namespace SqlWindowTest
