#include "sqllog.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace SqlLog {

namespace {

bool emptyOrEndsWithLineBreak(const QTextDocument &document)
{
    // The document always holds one closing paragraph separator of its own.
    const int count = document.characterCount();
    return count <= 1 || document.characterAt(count - 2) == QChar::ParagraphSeparator;
}

} // namespace

void AddText(QPlainTextEdit &log, const QString &text)
{
    QTextCursor end(log.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

void AddLine(QPlainTextEdit &log, const QString &S)
{
    if (emptyOrEndsWithLineBreak(*log.document()))
        AddText(log, S + u'\n');
    else
        AddText(log, u'\n' + S);
}

} // namespace SqlLog
