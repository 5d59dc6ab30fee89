/*
 * Drives a SQL window through the widgets on its form, so the tests go the way of clicks and typed
 * text. Actions look a part up by name with part() and then set or click it; the readers take the
 * grid's model or the text of the log. connectedWindow() strings these steps together for tests
 * that need a data source.
 */
#include "tests/support/sqlwindowtest.h"

namespace SqlWindowTest {

Tf_sql *newWindow(Tf_mdi &frame)
{
    frame.NewSqlWindow();
    return qobject_cast<Tf_sql *>(frame.clientArea()->activeSubWindow());
}

void selectSource(Tf_sql *w, const QString &name)
{
    auto *sources = part<QComboBox>(w, "cb_datasources");
    sources->setCurrentIndex(sources->findText(name));
}

void click(Tf_sql *w, const char *button)
{
    part<QToolButton>(w, button)->click();
}

void run(Tf_sql *w, const QByteArray &text, bool openCursor)
{
    part<TPlusMemo>(w, "PlusMemo1")->setWholeText(text);
    click(w, openCursor ? "sb_open" : "sb_execute");
}

QAbstractItemModel *grid(Tf_sql *w)
{
    return part<QTableView>(w, "DBGrid1")->model();
}

QStringList logLines(const Tf_sql *w)
{
    return part<QPlainTextEdit>(w, "Memo1")->toPlainText().split(u'\n');
}

QString lastLogLine(const Tf_sql *w)
{
    QStringList lines = logLines(w);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines.value(lines.size() - 1);
}

// Tries the box's text as it stands and, where it ends in a full stop, also without it. For the
// log "a\nno table" and the box "no table." the second try matches: before is 10 - 8 - 1 = 1, a
// line break. A negative before means that the message is the whole log.
bool logEndsWith(const Tf_sql *w, const QString &box)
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

bool boxShows(const QString &box, const QString &message)
{
    return !message.isEmpty()
        && (box == message || (box.size() == message.size() + 1 && box.startsWith(message)));
}

Tf_sql *connectedWindow(Tf_mdi &frame, DialogScript &dialogs, const QString &source,
                        const QString &user, const QString &password)
{
    Tf_sql *w = newWindow(frame);
    selectSource(w, source);
    // The answer is scripted ahead of the click that brings up the login.
    answerLogin(dialogs, user, password);
    click(w, "sb_connect");
    return w;
}

ShownFrame::ShownFrame()
{
    frame.show();
}

} // namespace SqlWindowTest
