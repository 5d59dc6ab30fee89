#pragma once

#include "sqlwindowtest.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QToolButton>

#include "plusmemo.h"

// Driving a SQL window as the user does, and reading what reached the user.
namespace FaultWindow {

using namespace SqlWindowTest;

inline void click(Tf_sql *w, const char *button)
{
    part<QToolButton>(w, button)->click();
}

inline QAbstractItemModel *grid(Tf_sql *w)
{
    return part<QTableView>(w, "DBGrid1")->model();
}

// Runs the text as the user does: into the editor, then "Open cursor" or "Execute".
inline void run(Tf_sql *w, const QByteArray &text, bool openCursor = true)
{
    part<TPlusMemo>(w, "PlusMemo1")->setWholeText(text);
    click(w, openCursor ? "sb_open" : "sb_execute");
}

// The last line of the log (the log ends with a line break after a whole line).
inline QString lastLogLine(const Tf_sql *w)
{
    QStringList lines = logLines(w);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines.value(lines.size() - 1);
}

// The texts of the message boxes shown, leaving out the other dialogs.
inline QStringList boxTexts(const DialogScript &dialogs)
{
    QStringList out;
    for (const DialogScript::Shown &s : dialogs.shown()) {
        if (s.className == QLatin1String("QMessageBox"))
            out << s.text;
    }
    return out;
}

// The error box shows the message whole, a full stop added where it ends without one.
inline bool boxShows(const QString &box, const QString &message)
{
    return !message.isEmpty()
        && (box == message || (box.size() == message.size() + 1 && box.startsWith(message)));
}

// The log ends with the message that the box showed, as lines of their own.
inline bool logEndsWith(const Tf_sql *w, const QString &box)
{
    QString log = part<QPlainTextEdit>(w, "Memo1")->toPlainText();
    if (log.endsWith(u'\n'))
        log.chop(1);
    for (const QString &message : {box, box.endsWith(u'.') ? box.chopped(1) : box}) {
        const qsizetype before = log.size() - message.size() - 1;
        if (!message.isEmpty() && log.endsWith(message) && (before < 0 || log.at(before) == u'\n'))
            return true;
    }
    return false;
}

inline Tf_sql *connectedWindow(Tf_mdi &frame, DialogScript &dialogs, const QString &source,
                               const QString &user = QStringLiteral("clerk"),
                               const QString &password = QString())
{
    Tf_sql *w = newWindow(frame);
    selectSource(w, source);
    answerLogin(dialogs, user, password);
    click(w, "sb_connect");
    return w;
}

} // namespace FaultWindow
