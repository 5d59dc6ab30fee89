#include "workbench/sqllog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace SqlLog {

namespace {

bool emptyOrEndsWithLineBreak(const QTextDocument &document)
{
    // The document always holds one closing paragraph separator of its own. A line separator
    // in the text breaks the line just as well.
    const int count = document.characterCount();
    if (count <= 1)
        return true;
    const QChar last = document.characterAt(count - 2);
    return last == QChar::ParagraphSeparator || last == QChar::LineSeparator;
}

} // namespace

void addText(QPlainTextEdit &log, const QString &text)
{
    // A reader at the end follows what arrives; one who scrolled up keeps the place.
    QScrollBar *bar = log.verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor end(log.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (following)
        bar->setValue(bar->maximum());
}

void addLine(QPlainTextEdit &log, const QString &S)
{
    if (emptyOrEndsWithLineBreak(*log.document()))
        addText(log, S + u'\n');
    else
        addText(log, u'\n' + S);
}

} // namespace SqlLog
